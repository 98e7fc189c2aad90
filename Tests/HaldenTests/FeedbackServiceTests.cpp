/*
 * Checks how FeedbackService ties a token to the origin of the configured host, keeps both as one
 * credential in the keyring and hands the kit a client only while the two match. Most tests share
 * a fixture with a scripted keyring and a list of the clients given to the kit. Saves and starts
 * finish later through the event loop, so the helpers wait for them, while apply() is checked
 * right after it returns. The last tests use the real kit against local servers, and a real Secret
 * Service in a child process.
 */
#include "Halden/Feedback/FeedbackService.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Sections/FeedbackConfig.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "Platform/Linux/KeychainSecretStore.h"
#include "Support/ChildTestRun.h"
#include "Support/FakeFeedbackServer.h"
#include "Support/FakeSecretStore.h"
#include "Support/SecretServiceSession.h"
#include "VododoziZer/Controller.h"

#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using VododoziZer::FeedbackClient;
using Save = FeedbackService::SaveResult;

namespace {

const QString keyringService = KeychainManager::serviceName;
// A literal, not FeedbackConfig::credentialKey(): if the account name changed, credentials already
// stored would no longer be found, and the tests that seed this account would fail.
const QString credentialKey = QStringLiteral("feedback.credential");

// A fake keyring that can hold reads back, fail deletions or writes, and tells which accounts were read.
class ScriptedSecretStore : public FakeSecretStore {
public:
    // Records the account before it waits, so a test can tell that a read has begun while it is
    // still held. The inner scope releases the mutex before the wait; otherwise readList() would
    // block for as long as the read is held.
    Result<std::optional<QString>, PlatformError> read(const QString& s, const QString& account) override {
        {
            QMutexLocker lock(&mutex);
            readAccounts.append(account);
        }
        while (holdReads) QThread::msleep(2);
        return FakeSecretStore::read(s, account);
    }
    // Fails before the base class is reached, so the stored items stay as they were.
    Result<void, PlatformError> write(const QString& s, const QString& account, const QString& secret) override {
        if (failWrites) return std::unexpected(PlatformError::notAvailable(QStringLiteral("The keyring")));
        return FakeSecretStore::write(s, account, secret);
    }
    // As with write(), a refused removal leaves the old item in place.
    Result<void, PlatformError> remove(const QString& s, const QString& account) override {
        if (failRemovals) return std::unexpected(PlatformError::notAvailable(QStringLiteral("The keyring")));
        return FakeSecretStore::remove(s, account);
    }
    // Returns a copy taken under the lock, because a read may append from another thread.
    QStringList readList() {
        QMutexLocker lock(&mutex);
        return readAccounts;
    }

    // Atomic because the waiting read polls it while the test thread clears it. The two flags
    // below are changed only between finished saves.
    std::atomic<bool> holdReads = false;
    bool failWrites = false;
    bool failRemovals = false;
    QMutex mutex;
    QStringList readAccounts;
};

// The service gets plain pointers to config and keychain, and its kit hook appends to configured.
// It is declared last so that it is destroyed before all of them.
struct FeedbackServiceTest : ::testing::Test {
    QTemporaryDir folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<ScriptedSecretStore> store = std::make_shared<ScriptedSecretStore>();
    KeychainManager keychain{store};
    QList<std::optional<QUrl>> configured; // the base URL of each client handed to the kit
    std::unique_ptr<FeedbackService> service;

    // The service is created but not started, so it has read nothing from the keyring until a test
    // starts it or saves a token.
    void SetUp() override { service = make(); }

    std::unique_ptr<FeedbackService> make() {
        FeedbackService::Environment environment;
        environment.config = &config;
        environment.keychain = &keychain;
        environment.configureKit = [this](std::optional<FeedbackClient> client) {
            // A call without a client is recorded as nullopt, so configured.last() tells what the
            // kit holds now and the size tells how often it was configured.
            configured.append(client ? std::optional(client->baseURL()) : std::nullopt);
        };
        return std::make_unique<FeedbackService>(environment);
    }
    void setHost(const QString& host) {
        config.updateConfig([&](HaldenConfig& c) { c.feedback.baseURL = host; });
    }
    // Puts the item straight into the map, past write() and failWrites. A service that is already
    // running is not told of it.
    void storeCredential(const QString& origin, const QString& token) {
        store->items.insert({keyringService, credentialKey}, FeedbackConfig::Credential{origin, token}.keychainValue());
    }
    // Turns the callback into a return value by running the event loop. A timeout fails the test
    // and yields keyringFailed, so a test that expects keyringFailed still fails through the
    // EXPECT_TRUE.
    Save save(const QString& token, FeedbackService* on = nullptr) {
        std::optional<Save> result;
        (on ? on : service.get())->saveToken(token, [&](Save r) { result = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10'000));
        return result.value_or(Save::keyringFailed);
    }
    bool startAndSettle(FeedbackService& s) {
        // Counted before start(), so a configure call made during start() is not missed. The wait
        // also ends when there is no usable credential, since the kit is then configured without a
        // client.
        const qsizetype before = configured.size();
        s.start();
        return QTest::qWaitFor([&] { return configured.size() > before; }, 10'000);
    }
};

} // namespace

TEST_F(FeedbackServiceTest, SavingATokenDependsOnTheHost) {
    struct Case {
        const char* host;
        Save result;
        const char* handler; // after a save, or none
    };
    const Case cases[] = {
        {"", Save::noHost, nullptr},
        {"ftp://fb.example.com", Save::noHost, nullptr},
        {"file:///tmp/feedback", Save::noHost, nullptr},
        {"https://", Save::noHost, nullptr},
        {"http://fb.example.com", Save::insecureHost, nullptr},
        {"http://10.0.0.5:8080", Save::insecureHost, nullptr},
        {"HTTPS://FB.Example.COM", Save::saved, "https://fb.example.com/api/feedback"},
        {"  https://fb.example.com/team/ \n", Save::saved, "https://fb.example.com/team/api/feedback"},
        {"https://fb.example.com/team", Save::saved, "https://fb.example.com/team/api/feedback"},
        {"http://127.0.0.1:8080", Save::saved, "http://127.0.0.1:8080/api/feedback"},
        {"http://localhost:3000", Save::saved, "http://localhost:3000/api/feedback"},
        {"http://[::1]:9000", Save::saved, "http://[::1]:9000/api/feedback"},
    };
    // Gives the refused cases something to lose. They come first in the table, so each of them
    // must leave this old credential in place.
    storeCredential(QStringLiteral("https://old.example.com:443"), QStringLiteral("old"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        setHost(QString::fromUtf8(c.host));
        // Both values are taken after the host changes and before the save, so a difference can
        // only come from the refused save.
        const auto origin = service->tokenOrigin();
        const int writes = store->writes;
        EXPECT_EQ(save(QStringLiteral("t0k3n")), c.result);
        if (c.result != Save::saved) {
            EXPECT_EQ(store->writes, writes) << "the keyring is not touched";
            EXPECT_EQ(service->tokenOrigin(), origin);
            EXPECT_TRUE(store->items.contains({keyringService, credentialKey})) << "the earlier credential stays";
            continue;
        }
        ASSERT_TRUE(service->handlerURL().has_value());
        EXPECT_EQ(service->handlerURL()->toString(), QString::fromUtf8(c.handler));
        EXPECT_TRUE(service->isAvailable());
        EXPECT_EQ(configured.last(), service->handlerURL()) << "a save reconfigures the kit";
    }
}

TEST_F(FeedbackServiceTest, ATokenBelongsToItsOrigin) {
    setHost(QStringLiteral("HTTPS://Example.COM"));
    ASSERT_EQ(save(QStringLiteral("t")), Save::saved);
    // Scheme and host are lowercased and the default port is written out, which makes differently
    // spelled hosts comparable as plain strings.
    EXPECT_EQ(service->tokenOrigin(), QStringLiteral("https://example.com:443"));
    struct Step {
        const char* host;
        bool available;
    };
    // Port 443 written out is the same origin as no port. A different port, scheme or host name
    // each makes the tool unavailable. The last step returns to the first origin and is available
    // again without another save.
    for (const Step& step : {Step{"https://example.com:443/", true}, Step{"https://example.com:8443", false},
                             Step{"http://example.com", false}, Step{"https://other.example.com", false},
                             Step{"https://example.com", true}}) {
        SCOPED_TRACE(step.host);
        setHost(QString::fromUtf8(step.host));
        service->apply(false);
        EXPECT_EQ(service->isAvailable(), step.available);
        // Several refused steps follow each other, so this looks at what the kit holds and not at
        // the number of calls.
        EXPECT_EQ(configured.last().has_value(), step.available);
    }
    EXPECT_TRUE(store->items.contains({keyringService, credentialKey})) << "changing the host never deletes the token";
}

TEST_F(FeedbackServiceTest, ForcedAndUnforcedApply) {
    setHost(QStringLiteral("https://fb.example.com"));
    storeCredential(QStringLiteral("https://fb.example.com:443"), QStringLiteral("t"));
    // Attached before the start, so the change from unavailable to available is the one signal
    // counted.
    QSignalSpy availability(service.get(), &FeedbackService::availabilityChanged);
    ASSERT_TRUE(startAndSettle(*service));
    EXPECT_TRUE(service->isAvailable());
    EXPECT_EQ(availability.size(), 1);
    const qsizetype calls = configured.size();
    service->apply(false);
    EXPECT_EQ(configured.size(), calls) << "an unchanged handler leaves the kit alone";
    service->apply(true);
    EXPECT_EQ(configured.size(), calls + 1) << "a forced apply reconfigures it anyway";
    // Only the path changes. The origin still matches the token, so the tool stays available
    // without a signal, but the handler URL differs and even an unforced apply must reconfigure
    // the kit.
    setHost(QStringLiteral("https://fb.example.com/other"));
    service->apply(false);
    EXPECT_EQ(configured.size(), calls + 2);
    EXPECT_EQ(configured.last()->path(), QStringLiteral("/other/api/feedback"));
    EXPECT_EQ(availability.size(), 1) << "still available";
}

TEST_F(FeedbackServiceTest, KeyringFailuresLeaveTheToolUnavailable) {
    setHost(QStringLiteral("https://fb.example.com"));
    ASSERT_EQ(save(QStringLiteral("first")), Save::saved);
    ASSERT_TRUE(service->isAvailable());

    // A save deletes the old credential before it writes the new one. When the deletion fails,
    // "first" stays in the keyring, yet the service drops the origin it knew and takes the client
    // away from the kit.
    store->failRemovals = true;
    EXPECT_EQ(save(QStringLiteral("second")), Save::keyringFailed);
    EXPECT_EQ(service->tokenOrigin(), std::nullopt);
    EXPECT_FALSE(service->isAvailable());
    EXPECT_EQ(configured.last(), std::nullopt) << "the kit holds no client";
    EXPECT_TRUE(store->items.value({keyringService, credentialKey}).contains(QStringLiteral("first"))) << "read again at the next start";

    store->failRemovals = false;
    // Now the deletion succeeds and the write fails, so neither the old nor the new token is left.
    store->failWrites = true;
    EXPECT_EQ(save(QStringLiteral("third")), Save::keyringFailed);
    EXPECT_FALSE(store->items.contains({keyringService, credentialKey})) << "deleted, then the store failed";
    EXPECT_FALSE(service->isAvailable());
}

TEST_F(FeedbackServiceTest, LegacyAccountsAreDeletedOnSaveAndNeverRead) {
    setHost(QStringLiteral("https://fb.example.com"));
    store->items.insert({keyringService, QStringLiteral("feedback.token")}, QStringLiteral("legacy"));
    // This origin matches the host, so a service that still read these two accounts would have a
    // usable token and become available after the start.
    store->items.insert({keyringService, QStringLiteral("feedback.token.origin")}, QStringLiteral("https://fb.example.com:443"));
    ASSERT_TRUE(startAndSettle(*service));
    EXPECT_FALSE(service->isAvailable());
    ASSERT_EQ(save(QStringLiteral("new")), Save::saved);
    EXPECT_FALSE(store->items.contains({keyringService, QStringLiteral("feedback.token")}));
    EXPECT_FALSE(store->items.contains({keyringService, QStringLiteral("feedback.token.origin")}));
    // Covers the reads of both the start and the save, since the list is never cleared.
    for (const QString& account : store->readList()) EXPECT_EQ(account, credentialKey);
}

TEST_F(FeedbackServiceTest, ASlowStartOvertakenByASavePublishesNothing) {
    storeCredential(QStringLiteral("https://old.example.com:443"), QStringLiteral("old"));
    setHost(QStringLiteral("https://new.example.com"));
    // Must be set before start(), or the read could finish before the save is asked.
    store->holdReads = true;
    service->start();
    // Waits until the read has entered the store, so the save that follows really overtakes a
    // start in progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->readList().isEmpty(); }, 10'000));
    // The save is asked while the start's read waits; the keyring answers both in turn.
    std::optional<Save> saved;
    service->saveToken(QStringLiteral("new"), [&](Save r) { saved = r; });
    // Counted while both requests are still unanswered. Exactly one more call is then allowed: a
    // second would mean that the start had published the old credential too.
    const qsizetype calls = configured.size();
    store->holdReads = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 10'000));
    EXPECT_EQ(*saved, Save::saved);
    EXPECT_EQ(service->tokenOrigin(), QStringLiteral("https://new.example.com:443"));
    ASSERT_EQ(configured.size(), calls + 1) << "the start's answer came before the save's and was dropped";
    EXPECT_EQ(configured.last(), QUrl(QStringLiteral("https://new.example.com/api/feedback")));
    EXPECT_TRUE(service->isAvailable());
}

// authorize() is static and works from the keychain alone, so the fixture's service needs neither
// a host nor a start. It compares the origin of the request with the stored one and sets the
// header only on a match.
TEST_F(FeedbackServiceTest, AuthorizeOnlyForTheCredentialsOrigin) {
    FeedbackClient::Request request{QUrl(QStringLiteral("https://fb.example.com/api/feedback/config")), "GET", {}, {}};
    EXPECT_FALSE(FeedbackService::authorize(request, keychain).has_value()) << "no credential";
    storeCredential(QStringLiteral("https://fb.example.com:443"), QStringLiteral("s3cret"));
    request.setHeader("Authorization", "Bearer stale");
    ASSERT_TRUE(FeedbackService::authorize(request, keychain).has_value());
    EXPECT_EQ(request.header("Authorization"), "Bearer s3cret");
    EXPECT_EQ(request.headers.size(), 1) << "replaces an earlier value";
    // Each URL differs from the stored origin in one respect: the port, the scheme with its
    // default port, or the host name. The refusal must leave the request without a token.
    for (const char* other : {"https://fb.example.com:8443/api/feedback", "http://fb.example.com/api/feedback",
                              "https://evil.example.com/api/feedback"}) {
        FeedbackClient::Request foreign{QUrl(QString::fromUtf8(other)), "GET", {}, {}};
        const auto refused = FeedbackService::authorize(foreign, keychain);
        ASSERT_FALSE(refused.has_value()) << other;
        EXPECT_EQ(refused.error().kind, VododoziZer::FeedbackError::Kind::authorization);
        EXPECT_TRUE(foreign.header("Authorization").isEmpty());
    }
}

// The real kit: with a host and a token the configuration is fetched with the token; hosts of another origin
// and remote plain-http hosts get nothing.
TEST_F(FeedbackServiceTest, TheKitAsksOnlyTheTokensOrigin) {
    FakeFeedbackServer server, other;
    // No configureKit is given here, so the service drives the real kit, whose shared controller
    // is the one asked below.
    FeedbackService::Environment environment;
    environment.config = &config;
    environment.keychain = &keychain;
    FeedbackService real(environment);
    setHost(server.host().toString());
    storeCredential(*FeedbackConfig::origin(server.host()), QStringLiteral("t0k3n"));
    real.start();
    // The controller can submit only once it has fetched the configuration, so this wait covers
    // the request counted next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return VododoziZer::FeedbackController::shared().canSubmit(); }, 20'000));
    ASSERT_EQ(server.requests("config").size(), 1);
    EXPECT_EQ(server.requests("config").first().authorization, "Bearer t0k3n");

    // The stored token still belongs to the first server, so this host has no credential and the
    // kit must lose its client as soon as apply() returns.
    setHost(other.host().toString());
    real.apply(false);
    EXPECT_FALSE(real.isAvailable());
    EXPECT_FALSE(VododoziZer::FeedbackController::shared().canSubmit());
    bool answered = false;
    // Asks the kit directly, so that a request it might still make has a reason to go out. The 200
    // ms after the answer give such a request time to arrive.
    VododoziZer::canSubmit([&](bool) { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(other.requests().size(), 0) << "another origin gets nothing";

    setHost(server.host().toString());
    real.apply(false);
    // The second request in total: one came from the start and one from returning to this host.
    // The stored token is used again without a new save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests("config").size() == 2; }, 20'000)) << "back at the token's host";
}

// The private Secret Service must be this process's first D-Bus peer (a widget's colours ask the desktop portal
// once, and that connection stays), so the keyring test runs in a fresh child process of its own.
TEST(FeedbackServiceSecretService, TheCredentialLivesInTheKeyring) {
    // A role is set only inside a child run, so the child cannot start children of its own.
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    QProcess child;
    ChildTestRun::start(child, QStringLiteral("FeedbackServiceSecretServiceChild.*"), QStringLiteral("secret-service"));
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Has to come before the checks below. A skipped child test also exits with 0, but its summary
    // does not report one passed test, so the last check would fail where a skip is meant.
    if (output.contains(QStringLiteral("no private Secret Service"))) GTEST_SKIP() << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is not enough: a filter that matches no test also exits with 0, but reports 0
    // tests passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(FeedbackServiceSecretServiceChild, TheCredentialLivesInTheKeyring) {
    // In an ordinary run of the whole test program there is no role, so this body runs only when
    // the parent above starts it.
    if (ChildTestRun::role() != QStringLiteral("secret-service")) GTEST_SKIP() << "runs as a child process";
    SecretServiceSession& session = SecretServiceSession::shared();
    if (!session.isRunning()) GTEST_SKIP() << "no private Secret Service: " << session.problem().toStdString();
    QTemporaryDir folder;
    ConfigManager config(folder.path());
    config.updateConfig([](HaldenConfig& c) { c.feedback.baseURL = QStringLiteral("https://fb.example.com"); });
    KeychainManager keychain(std::make_shared<KeychainSecretStore>(10000));
    int configures = 0;
    FeedbackService::Environment environment;
    environment.config = &config;
    environment.keychain = &keychain;
    environment.configureKit = [&](std::optional<FeedbackClient>) { ++configures; };
    FeedbackService first(environment);
    std::optional<Save> saved;
    first.saveToken(QStringLiteral("s3cret"), [&](Save r) { saved = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 20'000));
    ASSERT_EQ(*saved, Save::saved);

    // A new service shares no memory of the token with the first, so what it knows after start()
    // must have come from the keyring.
    FeedbackService second(environment);
    // Both services were given the same hook and raise the same counter, so the first one's calls
    // are set aside here before the wait.
    const int before = configures;
    second.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return configures > before; }, 20'000));
    EXPECT_EQ(second.tokenOrigin(), QStringLiteral("https://fb.example.com:443"));
    EXPECT_TRUE(second.isAvailable());
    FeedbackClient::Request request{*second.handlerURL(), "GET", {}, {}};
    ASSERT_TRUE(FeedbackService::authorize(request, keychain).has_value());
    EXPECT_EQ(request.header("Authorization"), "Bearer s3cret");
    // Removes the credential again, so that the keyring session does not keep it after the test.
    keychain.deleteKey(credentialKey);
}
