// The address book and calendars of Evolution Data Server come from a module loaded on first use; the tests of
// the address book and of the calendars read the real server through it.
#include "Platform/Linux/LoadedAddressBook.h"
#include "Platform/Linux/LoadedCalendarStore.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

TEST(LoadedEdsModule, WithoutItsModuleContactsAreNotAvailableAndNoCalendarIsReached) {
    const QStringList missing{QStringLiteral("/nonexistent/libQuorlinEds.so")};
    const auto contacts = LoadedAddressBook(missing).contactsWithPhoneNumbers();
    ASSERT_FALSE(contacts);
    EXPECT_EQ(contacts.error().kind, PlatformError::Kind::notAvailable);
    EXPECT_EQ(contacts.error().feature, AddressBook::featureName);

    LoadedCalendarStore store(missing);
    bool changed = false;
    store.setChangeHandler([&] { changed = true; });
    std::optional<CalendarSnapshot> answer;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    store.fetch(now, now.addDays(1), [&](CalendarSnapshot snapshot) { answer = std::move(snapshot); });
    ASSERT_TRUE(answer) << "a fetch without the module never answered";
    EXPECT_FALSE(answer->reachable);
    EXPECT_TRUE(answer->calendars.isEmpty());
    EXPECT_FALSE(changed);
}

TEST(LoadedEdsModule, TheBuiltModuleIsFoundWhereTheApplicationLooks) {
    QStringList found;
    for (const QString& path : LoadedAddressBook::defaultModulePaths())
        if (QFileInfo::exists(path)) found.append(path);
    EXPECT_FALSE(found.isEmpty()) << LoadedAddressBook::defaultModulePaths().join(u' ').toStdString();
}
