#include "Platform/Linux/LoadedAddressBook.h"

#include "Platform/Linux/ModuleLoading.h"

QStringList LoadedAddressBook::defaultModulePaths() {
    return ModuleLoading::paths(QStringLiteral("libQuorlinEds.so"), QStringLiteral(QUORLIN_EDS_MODULE));
}

LoadedAddressBook::LoadedAddressBook(QStringList modulePaths) : m_paths(std::move(modulePaths)) {}

LoadedAddressBook::~LoadedAddressBook() { m_book.reset(); } // before the module holding its code could go

Result<QList<AddressBookContact>, PlatformError> LoadedAddressBook::contactsWithPhoneNumbers() {
    std::lock_guard lock(m_mutex);
    if (!m_tried) {
        m_tried = true;
        m_book = ModuleLoading::make<AddressBook>(m_library, m_paths, "quorlinCreateAddressBook");
    }
    if (!m_book) return failure(PlatformError::notAvailable(featureName, QStringLiteral("The address-book module is missing.")));
    return m_book->contactsWithPhoneNumbers();
}
