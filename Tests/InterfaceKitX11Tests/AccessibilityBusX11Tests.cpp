// The kit's combo box as a screen reader meets it on the desktop's accessibility bus (AT-SPI): this executable,
// started again as a program with accessibility on, shows a settings picker; this process reads it with libatspi,
// as a screen reader does, presses an entry of its list and reads the new choice.
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "Support/Atspi/AtspiReader.h"
#include "Support/ChildTestRun.h"
#include "Support/QtPrinters.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char* const pickerRole = "kit picker";

using namespace Atspi;

// The entries of the combo box's list.
QStringList entriesOfCombo(AtspiAccessible* combo) {
    Ref<AtspiAccessible> list = childCount(combo) == 1 ? childAt(combo, 0) : nullptr;
    if (!list || roleOf(list.get()) != ATSPI_ROLE_LIST) return {};
    return entriesOf(list.get());
}

// Presses the entry.
bool press(AtspiAccessible* combo, int index) {
    Ref<AtspiAccessible> list = childAt(combo, 0);
    Ref<AtspiAccessible> entry = list ? childAt(list.get(), index) : nullptr;
    return entry && doAction(entry.get(), QStringLiteral("Press"));
}

// The program a screen reader looks at: a settings picker that prints each choice made.
TEST(AccessibilityBusChild, ShowsAPicker) {
    if (ChildTestRun::role() != QLatin1String(pickerRole)) GTEST_SKIP() << "runs as a child process";
    QWidget window;
    window.setWindowTitle(QStringLiteral("Picker"));
    auto* picker = new QNSettingsPicker(QStringLiteral("globe"), std::nullopt, QStringLiteral("Browser"), std::nullopt, 2,
                                        {{1, QStringLiteral("System Default")}, {2, QStringLiteral("Firefox")}, {3, QStringLiteral("Chromium")}});
    (new QVBoxLayout(&window))->addWidget(picker);
    QObject::connect(picker->menuButton(), &QNMenuButton::selectionEdited, [](const QVariant& choice) {
        std::printf("chose %d\n", choice.toInt());
        std::fflush(stdout);
    });
    window.resize(480, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::exec(); // until the test ends it
}

TEST(AccessibilityBus, AComboBoxTellsItsChoiceAndAnEntryChoosesIt) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    QString why;
    if (!startBus(&why)) GTEST_SKIP() << why.toStdString();

    Program picker(QStringLiteral("AccessibilityBusChild.ShowsAPicker"), QLatin1String(pickerRole));
    ASSERT_TRUE(picker.started());

    // The program joins the bus a moment after it starts.
    Ref<AtspiAccessible> combo;
    ASSERT_TRUE(waitUntil([&] {
        if (Ref<AtspiAccessible> app = picker.application()) combo = find(app.get(), ATSPI_ROLE_COMBO_BOX, QStringLiteral("Browser"));
        return combo != nullptr;
    }, 20000)) << "no combo box named Browser on the bus\n" << picker.output().constData();
    EXPECT_EQ(textOf(combo.get()), QStringLiteral("Firefox"));
    EXPECT_EQ(entriesOfCombo(combo.get()), QStringList({"System Default", "Firefox *", "Chromium"}));

    ASSERT_TRUE(press(combo.get(), 2));
    ASSERT_TRUE(waitUntil([&] { return picker.output().contains("chose 3\n"); }, 10000))
        << "pressing Chromium over the bus chose it\n" << picker.output().constData();
    EXPECT_TRUE(waitUntil([&] { return textOf(combo.get()) == QStringLiteral("Chromium"); })) << textOf(combo.get()).value_or("none").toStdString();
    EXPECT_EQ(entriesOfCombo(combo.get()), QStringList({"System Default", "Firefox", "Chromium *"}));
}

} // namespace
