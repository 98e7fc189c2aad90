// The settings window as a screen reader meets it on the desktop's accessibility bus (AT-SPI): this executable,
// started again as a program with accessibility on, shows the settings under openbox; this process presses keys
// through XTEST as a person does and reads with libatspi, as a screen reader does: the sidebar as the list of
// sections, the arrow keys and Enter on it, and the General pane's controls named for what they set, its slider
// with its value.
#include "X11Desktop.h"

#include "Halden/Settings/SettingsView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "Support/Atspi/AtspiReader.h"
#include "Support/ChildTestRun.h"
#include "Support/QtPrinters.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <cstdio>

namespace {

using namespace Atspi;

const char* const settingsRole = "settings for a screen reader";

TEST(SettingsAccessibilityBusChild, ShowsTheSettings) {
    if (ChildTestRun::role() != QLatin1String(settingsRole)) GTEST_SKIP() << "runs as a child process";
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    SettingsView view(config);
    view.setWindowTitle(QStringLiteral("Settings"));
    view.resize(1000, 760);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view, 20000));
    std::printf("shown\n");
    std::fflush(stdout);
    QCoreApplication::exec(); // until the test ends it
}

// The settings program on the bus, under openbox, with the keyboard.
class SettingsOnTheBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
        QString why;
        if (!startBus(&why)) GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(desktop.startWindowManager()) << "openbox does not manage windows";
        events = std::make_unique<Events>(QStringList{QStringLiteral("focus:"), QStringLiteral("object:state-changed:focused"),
                                                      QStringLiteral("object:state-changed:selected"),
                                                      QStringLiteral("object:property-change:accessible-value")});
        settings = std::make_unique<Program>(QStringLiteral("SettingsAccessibilityBusChild.ShowsTheSettings"), QLatin1String(settingsRole));
        ASSERT_TRUE(settings->started());
        ASSERT_TRUE(waitUntil([&] { return settings->output().contains("shown\n"); }, 30000)) << settings->output().constData();
        ASSERT_TRUE(waitUntil([&] { return search() != nullptr; }, 20000)) << "the settings never joined the bus\n" << settings->output().constData();
    }
    Ref<AtspiAccessible> app() { return settings->application(); }
    Ref<AtspiAccessible> sections() {
        Ref<AtspiAccessible> a = app();
        return a ? find(a.get(), ATSPI_ROLE_LIST, QStringLiteral("Sections")) : nullptr;
    }
    Ref<AtspiAccessible> search() {
        Ref<AtspiAccessible> a = app();
        return a ? find(a.get(), ATSPI_ROLE_TEXT, QStringLiteral("Search")) : nullptr;
    }
    QStringList heard(const QString& type) const { return events->names(type, settings->pid()); }
    // Gives `a` the keyboard focus as a screen reader's "focus this" does, and waits until it has it.
    bool focus(AtspiAccessible* a) { return doAction(a, QStringLiteral("SetFocus")) && waitUntil([&] { return hasState(a, ATSPI_STATE_FOCUSED); }); }

    X11Desktop desktop;
    std::unique_ptr<Events> events;
    std::unique_ptr<Program> settings;
};

// An entry's name without the marks entriesOf adds.
QString bare(QString entry) { return entry.remove(QStringLiteral(" (focused)")).remove(QStringLiteral(" *")); }

TEST_F(SettingsOnTheBus, TheSidebarIsAListOfSectionsThatTheArrowKeysAndEnterMoveThrough) {
    Ref<AtspiAccessible> list = sections();
    ASSERT_TRUE(list) << "no list named Sections on the bus";
    QStringList entries = entriesOf(list.get());
    ASSERT_GT(entries.size(), 10);
    EXPECT_TRUE(entries[0].startsWith("General *")) << entries.join(", ").toStdString();
    for (int i = 1; i < entries.size(); ++i) EXPECT_FALSE(entries[i].contains(" *")) << entries[i].toStdString();
    Ref<AtspiAccessible> general = childAt(list.get(), 0);
    ASSERT_TRUE(general);
    EXPECT_EQ(roleOf(general.get()), ATSPI_ROLE_LIST_ITEM);
    ASSERT_TRUE(focus(general.get()));

    const struct {
        quint32 key;
        int to;
    } presses[] = {{XK_Down, 1}, {XK_Down, 2}, {XK_Up, 1}, {XK_End, int(entries.size()) - 1}, {XK_Home, 0}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.to);
        events->clear();
        desktop.tap(press.key);
        const QString name = bare(entries[press.to]);
        EXPECT_TRUE(waitUntil([&] { return heard(QStringLiteral("focus:")) == QStringList{name}; }))
            << heard(QStringLiteral("focus:")).join(", ").toStdString();
        EXPECT_TRUE(waitUntil([&] {
            const QStringList now = entriesOf(list.get());
            return now.size() == entries.size() && now[press.to] == name + QStringLiteral(" * (focused)") && now.filter(" *").size() == 1;
        })) << entriesOf(list.get()).join(", ").toStdString();
        EXPECT_TRUE(heard(QStringLiteral("object:state-changed:selected")).contains(name));
    }

    // Enter on the focused row opens its section, leaving a search (Space already did).
    Ref<AtspiAccessible> search = this->search();
    ASSERT_TRUE(search);
    ASSERT_TRUE(focus(search.get()));
    for (char c : {'w', 'e', 'b'}) desktop.tap(quint32(c));
    ASSERT_TRUE(waitUntil([&] { return textOf(search.get()) == QStringLiteral("web"); })) << textOf(search.get()).value_or("none").toStdString();
    ASSERT_TRUE(focus(general.get()));
    desktop.tap(XK_Return);
    EXPECT_TRUE(waitUntil([&] { return textOf(search.get()) == QString(); })) << "the search went on: " << textOf(search.get()).value_or("none").toStdString();
}

TEST_F(SettingsOnTheBus, TheGeneralPanesControlsAreNamedForWhatTheySetAndItsSliderHasAValue) {
    Ref<AtspiAccessible> app = this->app();
    // Every control that takes the focus, by name.
    QStringList names;
    find(app.get(), [&](AtspiAccessible* a) {
        if (hasState(a, ATSPI_STATE_FOCUSABLE) && roleOf(a) != ATSPI_ROLE_LIST_ITEM) names << nameOf(a);
        return false;
    });
    for (const QString& name : names) EXPECT_EQ(names.count(name), 1) << "\"" << name.toStdString() << "\" names more than one control";
    for (const char* name : {"Toggle Command Palette shortcut: Ctrl+Alt+Space", "Edit Terminal", "Edit Editor"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name << " not among " << names.join(", ").toStdString();

    Ref<AtspiAccessible> slider = find(app.get(), ATSPI_ROLE_SLIDER, QStringLiteral("Hold Delay"));
    ASSERT_TRUE(slider);
    std::optional<Value> value = valueOf(slider.get());
    ASSERT_TRUE(value) << "no value interface";
    EXPECT_DOUBLE_EQ(value->current, 1.5);
    EXPECT_DOUBLE_EQ(value->minimum, 0.5);
    EXPECT_DOUBLE_EQ(value->maximum, 5.0);
    EXPECT_NEAR(value->step, 0.1, 1e-9);
    EXPECT_EQ(descriptionOf(slider.get()), "1.5 s");
    ASSERT_TRUE(focus(slider.get()));
    const auto current = [&] { return valueOf(slider.get()).value_or(Value{-1}).current; };
    const struct {
        quint32 key;
        double value;
    } presses[] = {{XK_Right, 1.6}, {XK_Up, 1.7}, {XK_Left, 1.6}, {XK_Down, 1.5}, {XK_Page_Up, 2.5},
                   {XK_Page_Down, 1.5}, {XK_End, 5.0}, {XK_Home, 0.5}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.value);
        events->clear();
        desktop.tap(press.key);
        EXPECT_TRUE(waitUntil([&] { return std::abs(current() - press.value) < 1e-9; })) << current();
        EXPECT_TRUE(waitUntil([&] { return heard(QStringLiteral("object:property-change:accessible-value")).contains("Hold Delay"); }))
            << "no value change told";
    }
    // A screen reader may set it too; the row snaps it to its step.
    ASSERT_TRUE(setValue(slider.get(), 2.04));
    EXPECT_TRUE(waitUntil([&] { return std::abs(current() - 2.0) < 1e-9; })) << current();
    EXPECT_EQ(descriptionOf(slider.get()), "2.0 s");
}

} // namespace
