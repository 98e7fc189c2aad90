#pragma once

#include "Platform/AddressBook.h"

#include <QLibrary>
#include <QStringList>

#include <memory>
#include <mutex>

// The address book of the QuorlinEds module, loaded on the first call. Without the module contacts are not
// available.
class LoadedAddressBook : public AddressBook {
public:
    static QStringList defaultModulePaths();

    explicit LoadedAddressBook(QStringList modulePaths = defaultModulePaths());
    ~LoadedAddressBook() override;

    Result<QList<AddressBookContact>, PlatformError> contactsWithPhoneNumbers() override;

private:
    const QStringList m_paths;
    std::mutex m_mutex;
    bool m_tried = false;
    QLibrary m_library;
    std::unique_ptr<AddressBook> m_book;
};
