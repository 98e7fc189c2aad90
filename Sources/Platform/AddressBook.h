#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

// One person of the desktop's address book, with the phone numbers as they were typed, in the contact's order.
struct AddressBookContact {
    QString givenName;
    QString familyName;
    QStringList phoneNumbers;
    bool operator==(const AddressBookContact&) const = default;
};

// The desktop's address book. Blocking: call it from a worker thread.
class AddressBook {
public:
    virtual ~AddressBook() = default;
    // The contacts that have a phone number, from every enabled address book, book by book. Fails with
    // `notAvailable` ("Contacts") when no address-book service answers, `permissionDenied` when access is refused,
    // `failed` when a book cannot be read.
    virtual Result<QList<AddressBookContact>, PlatformError> contactsWithPhoneNumbers() = 0;

    static inline const QString featureName = QStringLiteral("Contacts");
};
