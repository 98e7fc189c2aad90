#pragma once

#include "Platform/AddressBook.h"

#include <QMutex>
#include <QSemaphore>

#include <atomic>
#include <optional>

// An address book in memory: answers its contacts, or the error it is given; can hold a read until released.
class FakeAddressBook : public AddressBook {
public:
    Result<QList<AddressBookContact>, PlatformError> contactsWithPhoneNumbers() override {
        ++reads;
        if (holdReads) gate.acquire();
        QMutexLocker lock(&mutex);
        if (error) return failure(*error);
        return contacts;
    }
    void set(QList<AddressBookContact> list) {
        QMutexLocker lock(&mutex);
        contacts = std::move(list);
    }
    void fail(PlatformError e) {
        QMutexLocker lock(&mutex);
        error = std::move(e);
    }

    QMutex mutex;
    QList<AddressBookContact> contacts;
    std::optional<PlatformError> error;
    std::atomic<int> reads = 0;
    std::atomic<bool> holdReads = false;
    QSemaphore gate;
};
