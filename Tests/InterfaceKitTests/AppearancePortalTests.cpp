/*
 * Runs AppearanceService against a fake settings portal on a bus daemon of its own, so the real
 * desktop has no say. The fixture starts the daemon, and a test opens up to two named connections
 * to it: one exports the portal, the other is handed to the service, so calls and signals really
 * cross the bus. Answers therefore arrive later, and the tests wait for them before they check.
 */
#include "HaldenCore/UI/Theme/AppearanceService.h"

#include "Support/PrivateSessionBus.h"
#include "Support/TestFolders.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The desktop's settings portal, as far as the colour scheme goes.
class FakePortal : public QObject {
    Q_OBJECT
public:
    // 1 asks for dark. The test also sends 2 for light and 0 for no preference.
    uint colorScheme = 1;
};

// Qt exports an adaptor along with the object it is a child of, under the interface name in the
// class info. The portal object owns it as its parent.
class FakeSettingsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakeSettingsAdaptor(FakePortal* portal) : QDBusAbstractAdaptor(portal), m_portal(portal) {}

public Q_SLOTS:
    // Read() answers the value wrapped in one more variant.
    QDBusVariant Read(const QString& nameSpace, const QString& key) {
        if (nameSpace != "org.freedesktop.appearance" || key != "color-scheme") return QDBusVariant(QVariant(QString()));
        // The inner variant holds the number and the outer one is the reply, so a reader has to
        // unwrap twice; SettingChanged below wraps its value only once.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(m_portal->colorScheme))));
    }

Q_SIGNALS:
    void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    FakePortal* m_portal;
};

// A private session bus for one test.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves out the test body but not TearDown, which then runs with a daemon that was
        // never started.
        if (!PrivateSessionBus::available()) GTEST_SKIP() << "no dbus-daemon";
        address = daemon.start();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override {
        // Qt keeps connections by name for the whole process. Without this, the next test asking
        // for "app-side" would get the old connection to a stopped daemon.
        QDBusConnection::disconnectFromBus("portal-side");
        QDBusConnection::disconnectFromBus("app-side");
        daemon.stop();
    }
    PrivateSessionBus daemon;
    QString address;
};

TEST_F(PrivateBus, AutoFollowsThePortalAndItsChanges) {
    QDBusConnection portalBus = QDBusConnection::connectToBus(address, "portal-side");
    ASSERT_TRUE(portalBus.isConnected());
    FakePortal portal;
    auto* adaptor = new FakeSettingsAdaptor(&portal);
    // The object is registered before the service name, so whoever sees the name can already reach
    // the object.
    ASSERT_TRUE(portalBus.registerObject("/org/freedesktop/portal/desktop", &portal));
    ASSERT_TRUE(portalBus.registerService("org.freedesktop.portal.Desktop"));

    QDBusConnection appBus = QDBusConnection::connectToBus(address, "app-side");
    AppearanceService service(appBus);
    service.setAppearanceSetting("auto");
    ASSERT_TRUE(waitUntil([&] { return service.portalAppearance().has_value(); }));
    EXPECT_EQ(service.portalAppearance(), QNAppearance::dark);
    EXPECT_EQ(service.effectiveAppearance(), QNAppearance::dark);

    QSignalSpy changed(&service, &AppearanceService::effectiveAppearanceChanged);
    // The fake's colorScheme stays 1, so light can only come from the value inside the signal.
    Q_EMIT adaptor->SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(QVariant(uint(2))));
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(service.effectiveAppearance(), QNAppearance::light);

    // One signal differs only in the namespace and the other only in the key. Both carry 1, which
    // would turn the result dark if either part went unchecked.
    Q_EMIT adaptor->SettingChanged("org.freedesktop.other", "color-scheme", QDBusVariant(QVariant(uint(1))));
    Q_EMIT adaptor->SettingChanged("org.freedesktop.appearance", "contrast", QDBusVariant(QVariant(uint(1))));
    // Nothing is expected to happen, so there is no condition to wait for, only a fixed time.
    QTest::qWait(100);
    EXPECT_EQ(service.effectiveAppearance(), QNAppearance::light) << "other settings are ignored";

    service.setAppearanceSetting("dark");
    EXPECT_EQ(service.effectiveAppearance(), QNAppearance::dark) << "a configured appearance wins over the portal";

    // No preference has to empty the portal's answer rather than leave the last one, light, in
    // place.
    Q_EMIT adaptor->SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(QVariant(uint(0))));
    service.setAppearanceSetting("auto");
    ASSERT_TRUE(waitUntil([&] { return !service.portalAppearance().has_value(); }));
    EXPECT_EQ(service.effectiveAppearance(), AppearanceService::appearanceFromPalette(QGuiApplication::palette()))
        << "no preference: the palette decides";
}

TEST_F(PrivateBus, WithoutAPortalThePaletteDecides) {
    // No one connects as the portal here, so its service name has no owner on this bus.
    QDBusConnection appBus = QDBusConnection::connectToBus(address, "app-side");
    AppearanceService service(appBus);
    QTest::qWait(200);
    EXPECT_FALSE(service.portalAppearance().has_value());
    EXPECT_EQ(service.systemAppearance(), AppearanceService::appearanceFromPalette(QGuiApplication::palette()));
}

} // namespace

#include "AppearancePortalTests.moc"
