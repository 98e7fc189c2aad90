// The palette as a screen reader meets it on the desktop's accessibility bus (AT-SPI): this executable, started
// again as a program with accessibility on, opens the palette under openbox; this process types into it and moves
// the highlight through XTEST as a person does, and reads with libatspi, as a screen reader does, the list of
// results and the events that tell which row has the focus.
#include "X11Desktop.h"

#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/PaletteContentView.h"
#include "CommandPalette/PalettePanel.h"
#include "Platform/X11/X11Windows.h"
#include "Support/Atspi/AtspiReader.h"
#include "Support/ChildTestRun.h"
#include "Support/FakeApplicationCatalogue.h"
#include "Support/QtPrinters.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdio>

namespace {

using namespace Atspi;

const char* const paletteRole = "palette for a screen reader";

// The program a screen reader looks at: the palette over three applications, opened; it prints its results, in the
// form their rows are named, each time they change.
TEST(PaletteAccessibilityBusChild, ShowsThePalette) {
    if (ChildTestRun::role() != QLatin1String(paletteRole)) GTEST_SKIP() << "runs as a child process";
    auto catalogue = std::make_shared<FakeApplicationCatalogue>();
    catalogue->installed = {{QStringLiteral("qcalc.desktop"), QStringLiteral("Zqx Calculator"), {}, {}, {}, QStringLiteral("Calculator")},
                            {QStringLiteral("qcal.desktop"), QStringLiteral("Zqx Calendar"), {}, {}, {}, QStringLiteral("Calendar")},
                            {QStringLiteral("qcam.desktop"), QStringLiteral("Zqx Camera"), {}, {}, {}, {}, QStringLiteral("Takes photos")}};
    HaldenConfig config;
    auto model = std::make_unique<PaletteViewModel>([config] { return config; }, std::make_unique<FrecencyTracker>(QString(), nullptr), QString());
    PaletteViewModel* results = model.get();
    auto x11 = std::make_shared<X11Windows>(nullptr);
    CommandPaletteModule::Services services;
    services.catalogue = catalogue;
    services.windows = x11;
    services.windowing = x11;
    services.openURL = [](const QUrl&) {};
    CommandPaletteModule module(std::move(model), services);
    module.activate();
    QObject::connect(results, &PaletteViewModel::changed, [results] {
        QStringList rows;
        for (const CommandItem& item : results->results()) rows << (item.subtitle ? item.title + QStringLiteral(", ") + *item.subtitle : item.title);
        std::printf("rows: %s\n", qPrintable(rows.join(QStringLiteral(" | "))));
        std::fflush(stdout);
    });
    module.handleShortcut(QStringLiteral("palette.toggle"));
    ASSERT_TRUE(waitUntil([&] { return module.panel()->isActiveWindow() && !module.panel()->isCapturingEarlyInput(); }, 20000));
    std::printf("open\n");
    std::fflush(stdout);
    QCoreApplication::exec(); // until the test ends it
}

// The last line of results the palette printed.
QStringList rowsOf(const QByteArray& output) {
    const qsizetype at = output.lastIndexOf("rows: ");
    if (at < 0) return {};
    const QByteArray line = output.mid(at + 6, output.indexOf('\n', at) - at - 6);
    return QString::fromUtf8(line).split(QStringLiteral(" | "), Qt::SkipEmptyParts);
}

QStringList focusedFirst(const QStringList& rows, int focused) {
    QStringList out;
    for (int i = 0; i < rows.size(); ++i) out << rows[i] + (i == focused ? QStringLiteral(" * (focused)") : QString());
    return out;
}

TEST(PaletteAccessibilityBus, TheResultsAreAListAndTheHighlightedRowIsTheFocus) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    QString why;
    if (!startBus(&why)) GTEST_SKIP() << why.toStdString();
    X11Desktop desktop;
    ASSERT_TRUE(desktop.startWindowManager()) << "openbox does not manage windows";
    // What Orca listens to for a new focus.
    Events events({QStringLiteral("focus:"), QStringLiteral("object:state-changed:focused")});

    Program palette(QStringLiteral("PaletteAccessibilityBusChild.ShowsThePalette"), QLatin1String(paletteRole));
    ASSERT_TRUE(palette.started());
    ASSERT_TRUE(waitUntil([&] { return palette.output().contains("open\n"); }, 30000)) << palette.output().constData();
    Ref<AtspiAccessible> field;
    ASSERT_TRUE(waitUntil([&] {
        if (Ref<AtspiAccessible> app = palette.application())
            field = find(app.get(), [](AtspiAccessible* a) { return roleOf(a) == ATSPI_ROLE_TEXT && hasState(a, ATSPI_STATE_FOCUSED); });
        return field != nullptr;
    }, 20000)) << "no focused search field on the bus\n" << palette.output().constData();

    for (char c : {'z', 'q', 'x'}) desktop.tap(quint32(c));
    const auto list = [&]() -> Ref<AtspiAccessible> {
        Ref<AtspiAccessible> app = palette.application();
        return app ? find(app.get(), ATSPI_ROLE_LIST, QStringLiteral("Results")) : nullptr;
    };
    QStringList rows;
    ASSERT_TRUE(waitUntil([&] {
        rows = rowsOf(palette.output());
        Ref<AtspiAccessible> results = list();
        return rows.size() >= 3 && results && entriesOf(results.get()) == focusedFirst(rows, 0);
    }, 10000)) << "the list reads [" << (list() ? entriesOf(list().get()).join(", ").toStdString() : "none") << "], the palette shows ["
               << rows.join(", ").toStdString() << "]";
    for (const char* app : {"Zqx Calculator, Calculator", "Zqx Calendar, Calendar", "Zqx Camera, Takes photos"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(app))) << app << " not in " << rows.join(" | ").toStdString();
    EXPECT_TRUE(hasState(field.get(), ATSPI_STATE_FOCUSED)) << "the keys stay in the field";
    ASSERT_TRUE(waitUntil([&] { return events.names(QStringLiteral("focus:"), palette.pid()).endsWith(rows[0]); }))
        << events.names(QStringLiteral("focus:"), palette.pid()).join(", ").toStdString();
    // Told once, though "zq" and "zqx" made the rows again with it first.
    EXPECT_EQ(events.names(QStringLiteral("focus:"), palette.pid()).count(rows[0]), 1)
        << events.names(QStringLiteral("focus:"), palette.pid()).join(", ").toStdString();

    // Down and Up: each row the highlight comes to is the new focus, its place "n of 4".
    const struct {
        quint32 key;
        int row;
    } moves[] = {{XK_Down, 1}, {XK_Down, 2}, {XK_Up, 1}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.row);
        events.clear();
        desktop.tap(move.key);
        EXPECT_TRUE(waitUntil([&] { return events.names(QStringLiteral("focus:"), palette.pid()) == QStringList{rows[move.row]}; }))
            << events.names(QStringLiteral("focus:"), palette.pid()).join(", ").toStdString();
        Ref<AtspiAccessible> results = list();
        ASSERT_TRUE(results);
        EXPECT_EQ(entriesOf(results.get()), focusedFirst(rows, move.row));
        Ref<AtspiAccessible> row = childAt(results.get(), move.row);
        ASSERT_TRUE(row);
        EXPECT_EQ(roleOf(row.get()), ATSPI_ROLE_LIST_ITEM);
        EXPECT_EQ(indexInParent(row.get()), move.row);
        EXPECT_EQ(childCount(results.get()), rows.size());
        // Orca reads a new focus only from an object whose states say it has the focus.
        bool toldFocused = false;
        for (const Events::Event& e : events.all())
            toldFocused |= e.type == QStringLiteral("object:state-changed:focused") && e.detail1 == 1 && e.name == rows[move.row];
        EXPECT_TRUE(toldFocused);
    }

    // No row left (no command has these letters): the focus is the search field's again.
    events.clear();
    desktop.tap(XK_Home);
    desktop.tap(quint32('>'), XK_Shift_L);
    EXPECT_TRUE(waitUntil([&] { return rowsOf(palette.output()).isEmpty() && list() && childCount(list().get()) == 0; }))
        << rowsOf(palette.output()).join(", ").toStdString();
    EXPECT_TRUE(waitUntil([&] {
        for (const Events::Event& e : events.all())
            if (e.type == QStringLiteral("focus:") && e.role == ATSPI_ROLE_TEXT) return true;
        return false;
    })) << "the field was not told as the focus";
}

} // namespace
