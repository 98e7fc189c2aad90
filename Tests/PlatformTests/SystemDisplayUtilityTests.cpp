// This desktop's display control against fakes of its parts: the monitor bus, the colour ramps, a sysfs
// backlight with a private logind, and GSettings in memory.
#include "Platform/Linux/LinuxSystemSwitches.h"
#include "Platform/Linux/SystemDisplayUtility.h"

#include "Support/FakeDisplayGamma.h"
#include "Support/FakeLogin1.h"
#include "Support/FakeMonitorBus.h"
#include "Support/LogCapture.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const DisplayUtility::Location here{SystemDisplayUtility::place, DisplayUtility::Transport::desktop};

// Splits a command line into arguments: "set -brightness=0.5 -name=DELL U2720Q" becomes "set",
// "-brightness=0.5" and "-name=DELL U2720Q". Without the special case the blank in the name would
// make a fourth argument.
DisplayUtility::Answer answer(SystemDisplayUtility& utility, const QString& command) {
    // "-name=" takes the rest of the line, blanks included.
    QStringList arguments = command.section(QLatin1String(" -name="), 0, 0).split(QLatin1Char(' '));
    if (command.contains(QLatin1String(" -name="))) arguments << QStringLiteral("-name=") + command.section(QLatin1String(" -name="), 1);
    return utility.run(here, arguments);
}

// The answer, or none when the command failed.
std::optional<QString> run(SystemDisplayUtility& utility, const QString& command) {
    // A successful set answers an empty string, so the tests compare with QString("") for success
    // and with nullopt for failure.
    const auto a = answer(utility, command);
    return a ? std::optional<QString>(*a) : std::nullopt;
}

// A sysfs backlight folder with one device.
void addBacklight(const QString& root, const QString& name, int maximum, int level, const QString& type = "raw") {
    // Each value ends in a newline, as in the kernel's own files, so the reader has to cope with
    // it.
    QDir().mkpath(root + "/" + name);
    writeFileBytes(root + "/" + name + "/max_brightness", QByteArray::number(maximum) + "\n");
    writeFileBytes(root + "/" + name + "/brightness", QByteArray::number(level) + "\n");
    writeFileBytes(root + "/" + name + "/type", type.toUtf8() + "\n");
}

// Two monitors and three outputs that share connector names: DP-1 and HDMI-1 have both a monitor
// and gamma, while eDP-1, the panel, has a ramp size of 0. The fakes are shared with the utility,
// so a test can change them after construction and see the effect on the next command.
struct Monitors {
    std::shared_ptr<FakeMonitorBus> bus = std::make_shared<FakeMonitorBus>();
    std::shared_ptr<FakeDisplayGamma> gamma = std::make_shared<FakeDisplayGamma>();
    std::shared_ptr<SystemDisplayUtility> utility;
    explicit Monitors(std::shared_ptr<LogindBacklight> backlight = nullptr) {
        bus->monitors = {FakeMonitorBus::monitor("i2c-5", "DELL U2720Q", "DP-1"),
                         FakeMonitorBus::monitor("i2c-6", "LG HDR 4K", "HDMI-1")};
        // The keys hold the control's code in decimal, whereas the recorded writes show it in hex:
        // 16 here is the 0x10 that a brightness command writes.
        bus->values = {{"i2c-5/16", 50}, {"i2c-6/16", 80}};
        gamma->list = {{"DP-1", 256, false}, {"HDMI-1", 1024, false}, {"eDP-1", 0, true}};
        // A local copy for the lambda, which then holds its own reference to the fake and does not
        // depend on this struct.
        auto g = gamma;
        utility = std::make_shared<SystemDisplayUtility>(
            SystemDisplayUtility::Backends{bus, std::move(backlight), [g] { return g; }, {}});
    }
};

} // namespace

// A fraction reaches the monitor as a share of 100, so 0.5 is written as 50. A name may be the
// model, as in "DELL U2720Q", or the connector, as in "DP-1". The writes are cleared between
// commands so that each check sees one command alone.
TEST(SystemDisplayUtility, DisplaySettingsGoToTheNamedMonitorOrToEveryOne) {
    Monitors m;
    EXPECT_EQ(run(*m.utility, "set -brightness=0.5 -name=DELL U2720Q"), QString(""));
    EXPECT_EQ(m.bus->writes, QStringList{"i2c-5 0x10=50"});
    m.bus->writes.clear();
    EXPECT_EQ(run(*m.utility, "set -contrast=0.25 -name=HDMI-1"), QString(""));
    EXPECT_EQ(m.bus->writes, QStringList{"i2c-6 0x12=25"});
    m.bus->writes.clear();
    EXPECT_EQ(run(*m.utility, "set -gain=0.3 -name=DP-1"), QString(""));
    // One gain setting turns into three writes of the same value, in this order.
    EXPECT_EQ(m.bus->writes, (QStringList{"i2c-5 0x16=30", "i2c-5 0x18=30", "i2c-5 0x1a=30"}));
    m.bus->writes.clear();
    EXPECT_EQ(run(*m.utility, "set -brightness=0.8"), QString(""));
    EXPECT_EQ(m.bus->writes, (QStringList{"i2c-5 0x10=80", "i2c-6 0x10=80"}));
    // Out of range fractions are clamped at the monitor.
    m.bus->writes.clear();
    EXPECT_EQ(run(*m.utility, "set -brightness=1.7 -name=DP-1"), QString(""));
    EXPECT_EQ(m.bus->writes, QStringList{"i2c-5 0x10=100"});
    EXPECT_EQ(m.bus->listings, 1); // the list is kept between commands
}

TEST(SystemDisplayUtility, ReadsComeFromTheFirstMatchingDisplay) {
    Monitors m;
    // Both monitors match a command without a name; i2c-5 is listed first, so its 50 is read as
    // 0.5.
    EXPECT_EQ(run(*m.utility, "get -brightness"), QString("0.5"));
    EXPECT_EQ(run(*m.utility, "get -brightness -name=LG HDR 4K"), QString("0.8"));
    EXPECT_EQ(run(*m.utility, "get -proAvailable"), QString("on"));
}

TEST(SystemDisplayUtility, UnknownNamesFailuresAndMalformedCommandsAnswerNothing) {
    Monitors m;
    // The plain "set -brightness=0.5" below is well formed and i2c-5 would take it; it fails
    // because one failing monitor fails the whole command.
    m.bus->failing = {"i2c-6"};
    const QStringList nothing{
        "set -brightness=0.5 -name=Nobody", "get -brightness -name=Nobody", "set -brightness=0.5",
        "set -brightness=half", "set -brightness", "fly -brightness=0.5", "set brightness=0.5",
        "set -nightShift=maybe", "set -sharpness=0.5", "set -temperature=nan"};
    for (const QString& command : nothing) EXPECT_EQ(run(*m.utility, command), std::nullopt) << command.toStdString();
    // A command needs a setting after its verb, takes nothing after the name, and accepts a third
    // argument only with "-name=" in front.
    EXPECT_FALSE(m.utility->run(here, {"set"}));
    EXPECT_FALSE(m.utility->run(here, {"set", "-brightness=0.5", "-name=DP-1", "extra"}));
    EXPECT_FALSE(m.utility->run(here, {"set", "-brightness=0.5", "DP-1"}));
    // A name that matches nothing fails (the display may come back); it is not a lack of this system.
    const auto nobody = answer(*m.utility, "set -brightness=0.5 -name=Nobody");
    ASSERT_FALSE(nobody);
    EXPECT_EQ(nobody.error().kind, PlatformError::Kind::failed);
}

TEST(SystemDisplayUtility, ScreenChangesRenewTheMonitorList) {
    Monitors m;
    run(*m.utility, "get -brightness");
    run(*m.utility, "get -brightness");
    EXPECT_EQ(m.bus->listings, 1);
    // This flag is what makes the utility list the monitors again. With the DELL gone, the first
    // match is i2c-6, whose 80 reads as 0.8.
    m.gamma->changed = true;
    m.bus->monitors.removeFirst();
    EXPECT_EQ(run(*m.utility, "get -brightness"), QString("0.8"));
    EXPECT_EQ(m.bus->listings, 2);
}

TEST(SystemDisplayUtility, TemperatureAndGammaCombineOnEachOutputWithGamma) {
    Monitors m;
    EXPECT_EQ(run(*m.utility, "set -temperature=3500 -name=DELL U2720Q"), QString(""));
    // The model name was traced to its connector, and no other output was touched.
    ASSERT_EQ(m.gamma->ramps.keys(), QList<QString>{"DP-1"});
    EXPECT_EQ(m.gamma->ramps.value("DP-1"), ColourRamp::make(3500, 1, 256));
    EXPECT_EQ(run(*m.utility, "set -gamma=2.2 -name=DP-1"), QString(""));
    // Setting the gamma keeps the temperature set before: a ramp is always built from both values.
    EXPECT_EQ(m.gamma->ramps.value("DP-1"), ColourRamp::make(3500, 2.2, 256));
    EXPECT_EQ(run(*m.utility, "get -temperature -name=DP-1"), QString("3500"));
    EXPECT_EQ(run(*m.utility, "get -gamma -name=DP-1"), QString("2.2"));
    // Without a name every output with gamma takes it; the panel's output has none.
    EXPECT_EQ(run(*m.utility, "set -temperature=20000"), QString(""));
    // 20000 is limited to 10000. HDMI-1 was never given a gamma and uses 1, while DP-1 keeps its
    // 2.2; each ramp has the length its own output asks for, 1024 and 256.
    EXPECT_EQ(m.gamma->ramps.value("HDMI-1"), ColourRamp::make(10000, 1, 1024));
    EXPECT_EQ(m.gamma->ramps.value("DP-1"), ColourRamp::make(10000, 2.2, 256));
    EXPECT_FALSE(m.gamma->ramps.contains("eDP-1"));
    // This name means the panel, whose output has no gamma, so nothing is left to take the
    // setting.
    EXPECT_EQ(run(*m.utility, "set -temperature=4000 -name=Built-in Display"), std::nullopt);
}

TEST(SystemDisplayUtility, WithoutASettingsServiceItsSettingsAreNotAvailableAndSaidSoOnce) {
    // Must exist before the first command, since the counts at the end cover everything logged
    // from here on.
    LogCapture log("com.quorlin.app.DisplayControl");
    auto utility = std::make_shared<SystemDisplayUtility>(SystemDisplayUtility::Backends{});
    EXPECT_EQ(utility->detect(), std::nullopt);
    // Repeated on purpose: with the loop over the reasons below, each setting counted at the end
    // is asked for three times but may be logged once.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run(*utility, "set -brightness=0.5"), std::nullopt);
        EXPECT_EQ(run(*utility, "set -temperature=4500"), std::nullopt);
        EXPECT_EQ(run(*utility, "set -trueTone=on"), std::nullopt);
        EXPECT_EQ(run(*utility, "set -darkMode=on"), std::nullopt);
    }
    // Each says why, in words for people.
    const QList<std::pair<QString, QString>> reasons{
        {"set -brightness=0.5", "no DDC/CI monitor or backlight"},
        {"set -contrast=0.5", "no DDC/CI monitor"},
        {"set -temperature=4500", "no color ramps"},
        {"set -nightShift=on", "this desktop has no Night Light"},
        {"set -darkMode=on", "this desktop has no color scheme setting"},
        {"set -trueTone=on", "no display has True Tone"},
    };
    for (const auto& [command, reason] : reasons) {
        const auto a = answer(*utility, command);
        ASSERT_FALSE(a) << command.toStdString();
        EXPECT_EQ(a.error().kind, PlatformError::Kind::notAvailable) << command.toStdString();
        EXPECT_EQ(a.error().detail, reason) << command.toStdString();
    }
    // The log line is built from the same reason as the error's detail, with a capital and a full
    // stop added.
    EXPECT_EQ(log.count("Brightness is not available on this system. No DDC/CI monitor or backlight."), 1);
    EXPECT_EQ(log.count("Color temperature is not available on this system. No color ramps."), 1);
    EXPECT_EQ(log.count("True Tone is not available on this system. No display has True Tone."), 1);
    EXPECT_EQ(log.count("Dark Mode is not available on this system. This desktop has no color scheme setting."), 1);
}

TEST(SystemDisplayUtility, DetectionFindsAnyOfItsParts) {
    Monitors monitors;
    EXPECT_EQ(monitors.utility->detect(), here);
    // An output with a ramp size of 0 does not count as a part that can be controlled.
    monitors.gamma->list = {{"screen", 0, false}};
    EXPECT_EQ(monitors.utility->detect(), here); // the monitors still count
    monitors.bus->monitors.clear();
    // Without this the utility could go on using the monitor list it kept from the first
    // detection.
    monitors.gamma->changed = true;
    EXPECT_EQ(monitors.utility->detect(), std::nullopt);
}

TEST(SystemDisplayUtility, NightLightStrengthIsAWarmthBetween4700And1700Kelvin) {
    // The scale is linear, 4700 - 3000 * strength: 0.8 gives 4700 - 2400 = 2300. Strengths outside
    // 0 to 1 are limited first, so -1 gives 4700 and 3 gives 1700.
    const QList<std::pair<double, int>> cases{{0, 4700}, {0.5, 3200}, {0.8, 2300}, {1, 1700}, {-1, 4700}, {3, 1700}};
    for (const auto& [strength, kelvin] : cases) EXPECT_EQ(SystemDisplayUtility::nightLightKelvin(strength), kelvin);
    EXPECT_DOUBLE_EQ(SystemDisplayUtility::nightLightStrength(2300), 0.8);
    // The way back is limited too: 6500 K is cooler than the scale's start and reads as strength
    // 0.
    EXPECT_DOUBLE_EQ(SystemDisplayUtility::nightLightStrength(6500), 0);
}

// --- the panel's backlight ---------------------------------------------------------------------------------------

class PanelBacklight : public ::testing::Test {
protected:
    // Puts a fake logind on a private bus. The object is registered and the name taken before the
    // object moves to its own thread, where an event loop can answer calls while the test's thread
    // waits for them. A skip or a failed assertion leaves early, and TearDown still runs.
    void SetUp() override {
        if (!PrivateSessionBus::available()) GTEST_SKIP() << "no dbus-daemon";
        address = daemon.start();
        ASSERT_FALSE(address.isEmpty());
        QDBusConnection bus = QDBusConnection::connectToBus(address, "login1-side");
        ASSERT_TRUE(bus.isConnected());
        session = new FakeLogin1Session(&sessionObject);
        ASSERT_TRUE(bus.registerObject("/org/freedesktop/login1/session/auto", &sessionObject));
        ASSERT_TRUE(bus.registerService("org.freedesktop.login1"));
        sessionObject.moveToThread(&thread);
        thread.start();
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("login1-side");
        // An object can be moved only from the thread it lives in, so the move back runs there,
        // and blocks so that it is done before the thread quits. If SetUp left early the object
        // never moved, and a blocking call to the test's own thread would deadlock.
        if (sessionObject.thread() == &thread)
            QMetaObject::invokeMethod(&sessionObject, [this] { sessionObject.moveToThread(qApp->thread()); },
                                      Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        daemon.stop();
    }
    // Reads the temporary folder and calls the private bus, so neither the machine's real panel
    // nor its logind is touched. The tests add their device folders before they call this.
    std::shared_ptr<LogindBacklight> backlight() {
        LogindBacklight::Options o;
        o.root = sysfs.path();
        o.systemBusAddress = address;
        return std::make_shared<LogindBacklight>(o);
    }

    PrivateSessionBus daemon;
    QString address;
    QThread thread;
    QObject sessionObject;
    FakeLogin1Session* session = nullptr;
    QTemporaryDir sysfs;
};

TEST_F(PanelBacklight, BrightnessGoesToLogindForThePanelsDevice) {
    addBacklight(sysfs.path(), "intel_backlight", 937, 300);
    auto panel = backlight();
    ASSERT_TRUE(panel->device());
    EXPECT_EQ(panel->device()->name, "intel_backlight");
    EXPECT_EQ(panel->device()->maximum, 937);
    Monitors m(panel);
    EXPECT_EQ(run(*m.utility, "set -brightness=0.5 -name=Built-in Display"), QString(""));
    // Half of 937 is 468.5, which is rounded up to 469. logind takes the device's own units, not a
    // percentage.
    EXPECT_EQ(session->calls(), QStringList{"backlight intel_backlight 469"});
    EXPECT_TRUE(m.bus->writes.isEmpty());
    // Without a name the monitors and the panel all take it.
    EXPECT_EQ(run(*m.utility, "set -brightness=1"), QString(""));
    // The fake's list of calls grows over the test, so only its last entry belongs to this
    // command.
    EXPECT_EQ(session->calls().last(), "backlight intel_backlight 937");
    EXPECT_EQ(m.bus->writes, (QStringList{"i2c-5 0x10=100", "i2c-6 0x10=100"}));
    // The level is read from sysfs.
    const auto level = run(*m.utility, "get -brightness -name=Built-in Display");
    ASSERT_TRUE(level);
    // Still the 300 written at the start: the fake logind records calls but does not change the
    // file, which shows that the value is not remembered from the last set.
    EXPECT_DOUBLE_EQ(level->toDouble(), 300.0 / 937);
    EXPECT_EQ(m.utility->detect(), here);
}

TEST_F(PanelBacklight, FirmwareInterfacesComeBeforeRawOnes) {
    addBacklight(sysfs.path(), "intel_backlight", 937, 300, "raw");
    addBacklight(sysfs.path(), "acpi_video0", 15, 7, "firmware");
    // The type decides, not the finer scale: 15 steps from the firmware win over 937 raw ones.
    EXPECT_EQ(backlight()->device()->name, "acpi_video0");
}

TEST_F(PanelBacklight, WithoutLogindTheSetFails) {
    addBacklight(sysfs.path(), "intel_backlight", 937, 300);
    // Closing the connection gives up the login1 name on the private bus; the short wait lets the
    // daemon take note of it.
    QDBusConnection::disconnectFromBus("login1-side");
    QTest::qWait(50);
    auto panel = backlight();
    EXPECT_FALSE(panel->setFraction(0.5));
    Monitors m(panel);
    // With the monitors gone the panel is the only target left, so its failure alone decides the
    // answer.
    m.bus->monitors.clear();
    EXPECT_EQ(run(*m.utility, "set -brightness=0.5"), std::nullopt);
}

// --- the desktop's night light and colour scheme ------------------------------------------------------------------

namespace {

// Builds the schema file for a desktop that always has the night light keys and has the colour
// scheme key only on request, so that one can be tested without the other.
QByteArray schemas(bool withColorScheme) {
    QByteArray xml = "<schemalist>";
    if (withColorScheme)
        xml += "<schema id=\"org.gnome.desktop.interface\" path=\"/org/gnome/desktop/interface/\">"
               "<key name=\"color-scheme\" type=\"s\"><default>'default'</default></key></schema>";
    xml += "<schema id=\"org.gnome.settings-daemon.plugins.color\" path=\"/org/gnome/settings-daemon/plugins/color/\">"
           "<key name=\"night-light-enabled\" type=\"b\"><default>false</default></key>"
           "<key name=\"night-light-temperature\" type=\"u\"><default>2700</default></key></schema>";
    return xml + "</schemalist>";
}

// A desktop with one gamma output and no monitor bus or backlight. Its schemas are compiled in a
// folder of its own; without them the folder stays empty and the settings have nothing to stand
// on.
struct Desktop {
    QTemporaryDir dir;
    std::shared_ptr<LinuxSystemSwitches> switches;
    std::shared_ptr<FakeDisplayGamma> gamma = std::make_shared<FakeDisplayGamma>();
    std::shared_ptr<SystemDisplayUtility> utility;
    explicit Desktop(bool withSchemas = true, bool withColorScheme = true) {
        if (withSchemas) {
            writeFileBytes(dir.filePath("test.gschema.xml"), schemas(withColorScheme));
            // EXPECT rather than ASSERT, which a constructor cannot use; a failed compile is
            // reported and the test goes on.
            EXPECT_EQ(QProcess::execute("glib-compile-schemas", {dir.path()}), 0);
        }
        LinuxSystemSwitches::Options o;
        o.schemaDirectory = dir.path();
        // Values stay in memory, so a run does not switch the user's own night light or colour
        // scheme.
        o.memorySettings = true;
        switches = std::make_shared<LinuxSystemSwitches>(o);
        gamma->list = {{"DP-1", 256, false}};
        auto s = switches;
        auto g = gamma;
        utility = std::make_shared<SystemDisplayUtility>(
            SystemDisplayUtility::Backends{nullptr, nullptr, [g] { return g; }, [s] { return s; }});
    }
};

bool haveSchemaCompiler() { return !QStandardPaths::findExecutable("glib-compile-schemas").isEmpty(); }

} // namespace

TEST(SystemDisplayUtilityDesktop, NightShiftAndDarkModeAreTheDesktopsNightLightAndColourScheme) {
    if (!haveSchemaCompiler()) GTEST_SKIP() << "no glib-compile-schemas";
    Desktop d;
    EXPECT_EQ(d.utility->detect(), here);
    // The strength is stored as a temperature, 4700 - 3000 * 0.8 = 2300, and read back through the
    // same formula. Storing it does not turn the night light on, as the "off" below shows.
    EXPECT_EQ(run(*d.utility, "set -nightShiftValue=0.8"), QString(""));
    EXPECT_EQ(d.switches->nightLightTemperature(), 2300);
    EXPECT_EQ(run(*d.utility, "get -nightShiftValue"), QString("0.8"));
    EXPECT_EQ(run(*d.utility, "get -nightShift"), QString("off"));
    EXPECT_EQ(run(*d.utility, "set -nightShift=on"), QString(""));
    EXPECT_EQ(d.switches->read(SystemSwitch::nightShift), true);
    EXPECT_EQ(run(*d.utility, "get -darkMode"), QString("off"));
    EXPECT_EQ(run(*d.utility, "set -darkMode=on"), QString(""));
    EXPECT_EQ(d.switches->read(SystemSwitch::darkMode), true);
    EXPECT_EQ(run(*d.utility, "get -darkMode"), QString("on"));
    EXPECT_EQ(run(*d.utility, "set -darkMode=off"), QString(""));
    EXPECT_EQ(d.switches->read(SystemSwitch::darkMode), false);
}

TEST(SystemDisplayUtilityDesktop, WhileTheNightLightIsOnTheRampsAreLeftToIt) {
    if (!haveSchemaCompiler()) GTEST_SKIP() << "no glib-compile-schemas";
    LogCapture log("com.quorlin.app.DisplayControl");
    Desktop d;
    ASSERT_TRUE(d.switches->set(SystemSwitch::nightShift, true));
    // The command succeeds although no ramp is written: leaving the colours to the desktop is not
    // a failure.
    EXPECT_EQ(run(*d.utility, "set -temperature=3500"), QString(""));
    EXPECT_EQ(run(*d.utility, "set -gamma=1.8"), QString(""));
    EXPECT_TRUE(d.gamma->ramps.isEmpty());
    EXPECT_EQ(log.count("The desktop's Night Light is on; color temperature is left to it"), 1);
    ASSERT_TRUE(d.switches->set(SystemSwitch::nightShift, false));
    EXPECT_EQ(run(*d.utility, "set -temperature=3500"), QString(""));
    // The gamma is 1, not 1.8: what was set while the night light was on is not kept for later.
    EXPECT_EQ(d.gamma->ramps.value("DP-1"), ColourRamp::make(3500, 1, 256));
}

TEST(SystemDisplayUtilityDesktop, AMissingSchemaMeansNotAvailable) {
    if (!haveSchemaCompiler()) GTEST_SKIP() << "no glib-compile-schemas";
    Desktop d(false);
    // Takes away the only other part that detection could find here.
    d.gamma->list.clear();
    for (const char* command : {"set -darkMode=on", "get -darkMode", "set -nightShift=on", "set -nightShiftValue=0.5",
                                   "get -nightShiftValue"})
        EXPECT_EQ(run(*d.utility, command), std::nullopt) << command;
    EXPECT_EQ(d.utility->detect(), std::nullopt);
    // The night light schema alone does not make the colour scheme.
    Desktop nightLightOnly(true, false);
    EXPECT_EQ(run(*nightLightOnly.utility, "set -darkMode=on"), std::nullopt);
    // The setting still works on its own, and strength 0 is a valid value, not a missing one.
    EXPECT_EQ(run(*nightLightOnly.utility, "set -nightShiftValue=0"), QString(""));
}
