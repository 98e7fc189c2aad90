/*
 * Covers the accessibility permission in two steps: first over a fake whose answer the test
 * changes between reads, then over real X servers started with and without XTEST.
 * PermissionManager gives a plain bool, so its tests look for yes or no, while the direct
 * XTestAccessibilityTrust checks also look at the error kind behind a no. The test on real
 * displays is skipped when either server gave no name.
 */
#include "HaldenCore/Services/PermissionManager.h"
#include "Platform/Linux/XTestAccessibilityTrust.h"

#include "Support/FakeAccessibilityTrust.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

namespace {

TEST(PermissionManager, AsksAfreshOnEveryReadAndFoldsErrorsIntoNo) {
    auto trust = std::make_shared<FakeAccessibilityTrust>();
    PermissionManager permissions(trust);
    EXPECT_FALSE(permissions.hasAccessibilityPermission());
    trust->answer = true;
    EXPECT_TRUE(permissions.hasAccessibilityPermission());
    trust->answer = failure(PlatformError::notAvailable("Accessibility control"));
    EXPECT_FALSE(permissions.hasAccessibilityPermission());
    // Three reads above made three questions, so neither the yes nor the error was answered from
    // an earlier read.
    EXPECT_EQ(trust->questions, 3);
    permissions.requestAccessibilityPermission();
    EXPECT_EQ(trust->prompts, 1);

    PermissionManager none(nullptr);
    EXPECT_FALSE(none.hasAccessibilityPermission());
}

// A virtual X display of its own, with or without the XTEST extension.
class VirtualDisplay {
public:
    // Any failure leaves the name empty (no Xvfb found, or no output within 10 seconds), so
    // callers must check name() first. With -displayfd 1 the server picks a free display number
    // and prints it on its standard output, which lets two displays run side by side: "99\n"
    // becomes ":99".
    explicit VirtualDisplay(bool withXTest) {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return;
        // No reset when the last client leaves, so each question finds the server ready.
        QStringList arguments{"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"};
        if (!withXTest) arguments << "-extension" << "XTEST";
        m_server.start("Xvfb", arguments);
        if (!m_server.waitForReadyRead(10000)) return;
        m_name = ":" + m_server.readLine().trimmed();
    }
    ~VirtualDisplay() {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    QByteArray name() const { return m_name; }

private:
    QProcess m_server;
    QByteArray m_name;
};

TEST(XTestAccessibilityTrust, TrustedExactlyWhenTheDisplayOffersXTest) {
    VirtualDisplay withXTest(true);
    VirtualDisplay withoutXTest(false);
    if (withXTest.name().isEmpty() || withoutXTest.name().isEmpty()) GTEST_SKIP() << "Xvfb is not available";

    XTestAccessibilityTrust trusted(withXTest.name());
    EXPECT_EQ(trusted.isTrusted(), (Result<bool, PlatformError>(true)));
    EXPECT_EQ(trusted.requestTrust(), (Result<bool, PlatformError>(true)));
    EXPECT_TRUE(PermissionManager(std::make_shared<XTestAccessibilityTrust>(withXTest.name())).hasAccessibilityPermission());

    XTestAccessibilityTrust untrusted(withoutXTest.name());
    const auto answer = untrusted.isTrusted();
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().kind, PlatformError::Kind::notAvailable);
    EXPECT_FALSE(PermissionManager(std::make_shared<XTestAccessibilityTrust>(withoutXTest.name())).hasAccessibilityPermission());

    // A display that cannot be opened gives the same error kind as one that lacks XTEST.
    const auto noDisplay = XTestAccessibilityTrust(":9999").isTrusted();
    ASSERT_FALSE(noDisplay.has_value());
    EXPECT_EQ(noDisplay.error().kind, PlatformError::Kind::notAvailable);
}

} // namespace
