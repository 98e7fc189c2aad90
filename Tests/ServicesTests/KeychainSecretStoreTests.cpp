/*
 * Exercises KeychainSecretStore and the KeychainManager above it against a private Secret Service,
 * and then without one. The fixture skips its tests when no such service runs; otherwise both
 * objects reach the same items, the manager under its own service name and the store under a name
 * given per call. The items live in the keyring and not in the fixture, so tests remove what they
 * saved. The unavailable case needs another bus address, so a parent test runs the child test in a
 * separate process, chosen by its role.
 */
#include "HaldenCore/Services/KeychainManager.h"
#include "Platform/Linux/KeychainSecretStore.h"

#include "Support/ChildTestRun.h"
#include "Support/SecretServiceSession.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QtConcurrent>

#include "RawSecretItem.h"

namespace {

class KeychainSecretStoreTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, so the bodies can use store and keychain
    // without a null check. Child processes skip as well, because a role is set there.
    void SetUp() override {
        if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
        SecretServiceSession& session = SecretServiceSession::shared();
        if (!session.isRunning()) GTEST_SKIP() << "no private Secret Service: " << session.problem().toStdString();
        store = std::make_shared<KeychainSecretStore>(10000);
        keychain = std::make_unique<KeychainManager>(store);
    }

    // Shared with the manager, which reports failures as false or nullopt; tests go to the store
    // directly for the error itself or for another service name.
    std::shared_ptr<KeychainSecretStore> store;
    std::unique_ptr<KeychainManager> keychain;
};

TEST_F(KeychainSecretStoreTest, SavesReplacesReadsAndDeletesByAccount) {
    const QString account = QStringLiteral("tasks.apiToken");
    EXPECT_EQ(keychain->getKey(account), std::nullopt);
    EXPECT_TRUE(keychain->deleteKey(account)) << "deleting a missing item succeeds";

    EXPECT_TRUE(keychain->saveKey(QStringLiteral("first"), account));
    EXPECT_TRUE(keychain->saveKey(QStringLiteral("sécond ✓"), account));
    EXPECT_EQ(keychain->getKey(account), std::optional<QString>(QStringLiteral("sécond ✓")));

    EXPECT_TRUE(keychain->saveKey(QString(), QStringLiteral("empty.secret")));
    // An empty secret is a stored value: the optional holds an empty string, whereas a missing
    // account gives nullopt.
    EXPECT_EQ(keychain->getKey(QStringLiteral("empty.secret")), std::optional<QString>(QString()));

    EXPECT_TRUE(keychain->deleteKey(account));
    EXPECT_EQ(keychain->getKey(account), std::nullopt);
    EXPECT_TRUE(keychain->deleteKey(QStringLiteral("empty.secret")));
}

TEST_F(KeychainSecretStoreTest, ListsEveryAccountOfItsServiceOnly) {
    const QString other = QStringLiteral("com.example.other-service");
    ASSERT_TRUE(store->write(other, QStringLiteral("tasks.apiToken"), QStringLiteral("foreign")));
    EXPECT_TRUE(keychain->allProviderIds().isEmpty());

    ASSERT_TRUE(keychain->saveKey(QStringLiteral("t"), QStringLiteral("tasks.apiToken")));
    ASSERT_TRUE(keychain->saveKey(QStringLiteral("k"), QStringLiteral("5F0C8D2E-provider")));
    QStringList ids = keychain->allProviderIds();
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("5F0C8D2E-provider"), QStringLiteral("tasks.apiToken")}));

    // The other service's item with the same account is neither changed nor deleted.
    ASSERT_TRUE(keychain->deleteKey(QStringLiteral("tasks.apiToken")));
    // The result has two layers: the outer one holds an error if the call failed, the inner
    // optional tells whether an item was found. The * unwraps the outer one.
    EXPECT_EQ(*store->read(other, QStringLiteral("tasks.apiToken")), std::optional<QString>(QStringLiteral("foreign")));
    EXPECT_EQ(keychain->allProviderIds(), QStringList{QStringLiteral("5F0C8D2E-provider")});

    keychain->deleteKey(QStringLiteral("5F0C8D2E-provider"));
    store->remove(other, QStringLiteral("tasks.apiToken"));
}

TEST_F(KeychainSecretStoreTest, AnItemThatIsNotUtf8TextReadsAsNone) {
    // Written behind the store's back as raw bytes.
    ASSERT_TRUE(storeRawKeychainItem(KeychainManager::serviceName, QStringLiteral("binary.item"),
                                     QByteArray("\xff\xfe\x80 not text", 13)));
    ASSERT_TRUE(keychain->allProviderIds().contains(QStringLiteral("binary.item")));

    // The byte 0xff cannot occur in UTF-8, so the store returns an error and no text, and the
    // manager turns that into nullopt. Listing and deleting still work, so an unreadable item can
    // be found and removed.
    EXPECT_FALSE(store->read(KeychainManager::serviceName, QStringLiteral("binary.item")).has_value());
    EXPECT_EQ(keychain->getKey(QStringLiteral("binary.item")), std::nullopt);
    EXPECT_TRUE(keychain->deleteKey(QStringLiteral("binary.item")));
}

TEST_F(KeychainSecretStoreTest, AnswersCallersOnOtherThreads) {
    auto future = QtConcurrent::run([this] {
        const bool saved = keychain->saveKey(QStringLiteral("from a worker"), QStringLiteral("worker.account"));
        return saved ? keychain->getKey(QStringLiteral("worker.account")) : std::nullopt;
    });
    // result() blocks this thread until the worker is done, so the calls have to finish without
    // the test thread running an event loop; it also keeps the captured fixture alive long enough.
    EXPECT_EQ(future.result(), std::optional<QString>(QStringLiteral("from a worker")));
    keychain->deleteKey(QStringLiteral("worker.account"));
}

// A session bus without a Secret Service (the usual headless case): every call reports the store unavailable,
// nothing falls back to files, and no keyring is started on demand.
TEST(KeychainSecretStoreChild, ReportsUnavailableWithoutSecretService) {
    if (ChildTestRun::role() != QStringLiteral("no-secret-service")) GTEST_SKIP() << "runs as a child process";
    KeychainSecretStore store(5000);
    const auto read = store.read(KeychainManager::serviceName, QStringLiteral("a"));
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, PlatformError::Kind::notAvailable);
    EXPECT_EQ(store.write(KeychainManager::serviceName, QStringLiteral("a"), QStringLiteral("s")).error().kind,
              PlatformError::Kind::notAvailable);
    EXPECT_EQ(store.remove(KeychainManager::serviceName, QStringLiteral("a")).error().kind, PlatformError::Kind::notAvailable);
    EXPECT_EQ(store.accounts(KeychainManager::serviceName).error().kind, PlatformError::Kind::notAvailable);
    EXPECT_TRUE(read.error().description().startsWith(QStringLiteral("The secret store is not available on this system.")));

    // The manager passes no error kinds on: the same condition shows up as false and nullopt, with
    // isAvailable() to tell it from a missing item.
    KeychainManager keychain(std::make_shared<KeychainSecretStore>(5000));
    EXPECT_FALSE(keychain.isAvailable());
    EXPECT_FALSE(keychain.saveKey(QStringLiteral("s"), QStringLiteral("a")));
    EXPECT_EQ(keychain.getKey(QStringLiteral("a")), std::nullopt);
}

TEST(KeychainSecretStoreUnavailable, WithoutSecretServiceEveryCallSaysUnavailable) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    const QStringList cases = {QStringLiteral("bus without a Secret Service"), QStringLiteral("no session bus")};
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        QProcessEnvironment env;
        QProcess bus;
        if (name == cases[0]) {
            // --nofork keeps the daemon as the direct child that terminate() reaches, and
            // --print-address=1 writes its address to standard output, where the next lines read
            // it.
            bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
            if (!bus.waitForReadyRead(5000)) GTEST_SKIP() << "dbus-daemon did not start";
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(bus.readLine()).trimmed());
        } else {
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/quorlin-bus"));
        }
        QProcess child;
        ChildTestRun::start(child, QStringLiteral("KeychainSecretStoreChild.*"), QStringLiteral("no-secret-service"), env);
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // An exit code of 0 is also what a skipped test or a filter without a match gives, so the
        // summary line has to prove that the test ran.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        if (bus.state() == QProcess::Running) {
            QProcess ask;
            // NameHasOwner is answered by the bus daemon itself, so asking does not start a
            // keyring; calling org.freedesktop.secrets directly could.
            ask.start(QStringLiteral("dbus-send"),
                      {QStringLiteral("--bus=") + env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
                       QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                       QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.freedesktop.secrets")});
            ask.waitForFinished(5000);
            EXPECT_TRUE(ask.readAllStandardOutput().contains("boolean false")) << "no keyring was started on demand";
            bus.terminate();
            bus.waitForFinished(5000);
        }
    }
}

} // namespace
