// Memory of the secret store's read path: reads repeated thousands of times (the task MCP server and other callers
// read the keyring per call) must not make the process grow.
#include "HaldenCore/Core/HeapTrim.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "Platform/Linux/KeychainSecretStore.h"

#include "Support/ChildTestRun.h"
#include "Support/SecretServiceSession.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Resident size in KiB, from /proc (after giving freed heap pages back, so only what is still held counts).
qint64 residentKiB() {
    HeapTrim::releaseFreePages();
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

TEST(KeychainSecretStoreMemory, RepeatedReadsDoNotGrowTheProcess) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    SecretServiceSession& session = SecretServiceSession::shared();
    if (!session.isRunning()) GTEST_SKIP() << "no private Secret Service: " << session.problem().toStdString();
    KeychainManager keychain(std::make_shared<KeychainSecretStore>(10000));
    ASSERT_TRUE(keychain.saveKey(QStringLiteral("leak-probe-token"), QStringLiteral("tasks.apiToken")));

    auto read = [&](int times, const QString& account) {
        for (int i = 0; i < times; ++i) keychain.getKey(account);
    };
    read(1000, QStringLiteral("tasks.apiToken")); // warm-up: caches, D-Bus connection, allocator arenas
    read(200, QStringLiteral("missing.account"));
    const qint64 before = residentKiB();
    read(3000, QStringLiteral("tasks.apiToken"));
    read(1000, QStringLiteral("missing.account"));
    const qint64 growth = residentKiB() - before;
    std::printf("resident growth over 4,000 reads: %lld KiB\n", qlonglong(growth));
    EXPECT_LE(growth, 2048) << "about 1.4 KB per read would be 5.6 MB";
    EXPECT_TRUE(keychain.deleteKey(QStringLiteral("tasks.apiToken")));
}

} // namespace
