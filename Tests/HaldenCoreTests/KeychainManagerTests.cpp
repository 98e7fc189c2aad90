/*
 * Checks KeychainManager against an in-memory store that the test shares with it, so entries can
 * be planted and inspected behind the manager's back. One test follows a key through saving,
 * overwriting, listing and deletion; the other makes the store unavailable and expects plain none,
 * false or empty answers.
 */
#include "HaldenCore/Services/KeychainManager.h"

#include "Support/FakeSecretStore.h"

#include <gtest/gtest.h>

namespace {

TEST(KeychainManager, StoresByAccountUnderItsOwnServiceOnly) {
    auto store = std::make_shared<FakeSecretStore>();
    // Same account name under another service: it must stay invisible to getKey and survive
    // deleteKey, which the last check confirms.
    store->items.insert({"other.service", "tasks.apiToken"}, "foreign");
    KeychainManager keychain(store);

    EXPECT_FALSE(keychain.getKey("tasks.apiToken"));
    // Deleting a key that is not there counts as success.
    EXPECT_TRUE(keychain.deleteKey("tasks.apiToken"));
    EXPECT_TRUE(keychain.saveKey("one", "tasks.apiToken"));
    EXPECT_TRUE(keychain.saveKey("two", "tasks.apiToken"));
    EXPECT_EQ(keychain.getKey("tasks.apiToken"), std::optional<QString>("two"));
    EXPECT_TRUE(keychain.saveKey("", "github.pat"));
    // A saved empty string is a value and differs from none.
    EXPECT_EQ(keychain.getKey("github.pat"), std::optional<QString>(""));
    QStringList ids = keychain.allProviderIds();
    // Sorted first, so the test does not depend on the order in which the store lists accounts.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"github.pat", "tasks.apiToken"}));
    EXPECT_TRUE(keychain.deleteKey("tasks.apiToken"));
    EXPECT_FALSE(keychain.getKey("tasks.apiToken"));
    EXPECT_EQ(store->items.value({"other.service", "tasks.apiToken"}), "foreign");
}

TEST(KeychainManager, UnavailableStoreFoldsIntoNoneAndFalse) {
    auto store = std::make_shared<FakeSecretStore>();
    store->unavailable = true;
    KeychainManager keychain(store);
    EXPECT_FALSE(keychain.isAvailable());
    EXPECT_FALSE(keychain.saveKey("x", "a"));
    EXPECT_FALSE(keychain.getKey("a"));
    EXPECT_FALSE(keychain.deleteKey("a"));
    EXPECT_TRUE(keychain.allProviderIds().isEmpty());
    KeychainManager none(nullptr);
    EXPECT_FALSE(none.isAvailable());
}

} // namespace
