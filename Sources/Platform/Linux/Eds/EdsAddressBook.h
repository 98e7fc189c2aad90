#pragma once

#include "Platform/AddressBook.h"

// The address book of Evolution Data Server (what GNOME Contacts and Evolution keep), over the session bus:
// every enabled address-book source, its contacts that have a TEL field, their given and family names and numbers.
// Each call works on a main context of its own on the calling thread.
class EdsAddressBook : public AddressBook {
public:
    // How long a book may take to come online.
    explicit EdsAddressBook(unsigned connectTimeoutSeconds = 15) : m_connectTimeout(connectTimeoutSeconds) {}
    Result<QList<AddressBookContact>, PlatformError> contactsWithPhoneNumbers() override;

private:
    unsigned m_connectTimeout;
};
