#include "HotkeyEngine/CheatSheetContentView.h"
#include "HotkeyEngine/CheatSheetDisplayHelper.h"
#include "HotkeyEngine/CheatSheetManager.h"
#include "HotkeyEngine/CheatSheetOverlay.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPointer>

namespace {

using namespace CheatSheetDisplayHelper;

const ModifierSet ctrl = ModifierSet::leftControl, opt = ModifierSet::leftOption, shift = ModifierSet::leftShift,
                  cmd = ModifierSet::leftCommand;
const quint16 digitKeys[] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25}; // 0 to 9

CheatSheetEntry entry(const QString& id, const QString& text, const QString& name) { return {id, text, name}; }

ShortcutBinding binding(const QString& id, const QString& module, std::optional<quint16> key, ModifierSet mods,
                        const QString& name) {
    return {id, module, name, key, mods, ModifierMatchStrategy::exact};
}

QStringList texts(const QList<CheatSheetEntry>& entries) {
    QStringList out;
    for (const CheatSheetEntry& e : entries) out << e.shortcutText + " " + e.actionName;
    return out;
}

QList<CheatSheetGroup> groupsOfSizes(std::initializer_list<int> sizes) {
    QList<CheatSheetGroup> groups;
    int n = 0;
    for (int size : sizes) {
        CheatSheetGroup g{QStringLiteral("Module %1").arg(n++), {}};
        for (int i = 0; i < size; ++i) g.entries.append(entry(QString::number(i), "x", "y"));
        groups.append(g);
    }
    return groups;
}

TEST(CheatSheetTexts, ShortcutTextsAndTitles) {
    EXPECT_EQ(displayString(105, shift), QStringLiteral("Shift+Key 105"));
    EXPECT_EQ(displayString(18, ctrl | opt), QStringLiteral("Ctrl+Alt+1"));
    EXPECT_EQ(displayString(49, ModifierSet::rightCommand), QStringLiteral("Super+Space"));
    EXPECT_EQ(displayString(0, ModifierSet::rightControl | opt | ModifierSet::rightShift | cmd), QStringLiteral("Ctrl+Alt+Shift+Super+A"));
    EXPECT_EQ(displayString(49, {}), QStringLiteral("Space"));

    EXPECT_EQ(modifierTitle({}), "Shortcuts");
    EXPECT_EQ(modifierTitle(ModifierSet::rightControl | shift), "Ctrl + Shift Shortcuts");
    EXPECT_EQ(modifierTitle(cmd | shift | opt | ctrl), "Ctrl + Alt + Shift + Super Shortcuts");
    EXPECT_EQ(modifierTitle(ModifierSet::rightCommand), "Super Shortcuts");

    EXPECT_TRUE(textLess("Zebra", "apple")); // capitals first
    EXPECT_FALSE(textLess(QStringLiteral("e\u0301"), QStringLiteral("\u00e9")));
    EXPECT_FALSE(textLess(QStringLiteral("\u00e9"), QStringLiteral("e\u0301")));
}

TEST(CheatSheetTexts, RunsOfDigitShortcutsFold) {
    struct Case {
        const char* what;
        QList<CheatSheetEntry> input;
        QStringList expected;
    };
    QList<CheatSheetEntry> nine;
    for (int d = 1; d <= 9; ++d)
        nine.append(entry(QStringLiteral("paste.%1").arg(d), QStringLiteral("Ctrl+Alt+%1").arg(d), QStringLiteral("Paste item %1").arg(d)));
    const QList<Case> cases = {
        {"one to nine", nine, {"Ctrl+Alt+1–9 Paste item 1–9"}},
        {"a gap", {entry("a", "Ctrl+1", "Item 1"), entry("b", "Ctrl+2", "Item 2"), entry("c", "Ctrl+4", "Item 4")},
         {"Ctrl+1 Item 1", "Ctrl+2 Item 2", "Ctrl+4 Item 4"}},
        {"fewer than three", {entry("a", "Ctrl+1", "Item 1"), entry("b", "Ctrl+2", "Item 2")}, {"Ctrl+1 Item 1", "Ctrl+2 Item 2"}},
        {"from zero", {entry("b", "Ctrl+1", "Tab 1"), entry("a", "Ctrl+0", "Tab 0"), entry("c", "Ctrl+2", "Tab 2")}, {"Ctrl+0–2 Tab 0–2"}},
        {"a repeated digit",
         {entry("a", "Ctrl+1", "A 1"), entry("b", "Ctrl+2", "B 2"), entry("c", "Ctrl+2", "C 2"), entry("d", "Ctrl+3", "D 3")},
         {"Ctrl+1 A 1", "Ctrl+2 B 2", "Ctrl+2 C 2", "Ctrl+3 D 3"}},
        {"no digit in the name",
         {entry("a", "Ctrl+1", "Recent files"), entry("b", "Ctrl+2", "Recent files"), entry("c", "Ctrl+3", "Recent files")},
         {"Ctrl+1–3 Recent files"}},
        {"two prefixes",
         {entry("a", "Ctrl+1", "Left 1"), entry("b", "Ctrl+2", "Left 2"), entry("c", "Ctrl+3", "Left 3"), entry("d", "Alt+1", "Right 1"),
          entry("e", "Alt+2", "Right 2"), entry("f", "Alt+3", "Right 3"), entry("g", "Super+Space", "Palette"),
          entry("h", "Shift+F1", "Help")},
         {"Shift+F1 Help", "Ctrl+1–3 Left 1–3", "Super+Space Palette", "Alt+1–3 Right 1–3"}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(collapseSequentialEntries(c.input)), c.expected) << c.what;
    EXPECT_EQ(collapseSequentialEntries(nine).first().id, "paste.1.group");
}

TEST(CheatSheetLayout, ColumnsByLineCount) {
    for (const auto& [lines, columns] : {std::pair{6, 1}, {7, 2}, {18, 2}, {19, 3}})
        EXPECT_EQ(CheatSheetContentView::columnCount(groupsOfSizes({lines - lines / 2, lines / 2})), columns) << lines;
}

TEST(CheatSheetLayout, GroupsGoToTheLowestColumn) {
    auto columns = CheatSheetContentView::distributeGroups(groupsOfSizes({3, 5, 3}), 2);
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].size(), 1);
    EXPECT_EQ(columns[0][0].entries.size(), 5);
    ASSERT_EQ(columns[1].size(), 2);
    EXPECT_EQ(columns[1][0].moduleName, "Module 0"); // equal sizes keep their order
    EXPECT_EQ(columns[1][1].moduleName, "Module 2");

    EXPECT_EQ(CheatSheetContentView::distributeGroups(groupsOfSizes({2, 2}), 3).size(), 2);
    EXPECT_TRUE(CheatSheetContentView::distributeGroups(groupsOfSizes({2}), 0).isEmpty());
    EXPECT_TRUE(CheatSheetContentView::distributeGroups({}, 2).isEmpty());
}

TEST(CheatSheetGroups, GroupedByModuleNameWithFoldedRuns) {
    QList<ShortcutBinding> bindings;
    for (int d = 1; d <= 9; ++d)
        bindings.append(binding(QStringLiteral("clip.%1").arg(d), "clipboard", digitKeys[d], ctrl | opt,
                                QStringLiteral("Paste item %1").arg(d)));
    bindings.append(binding("palette.toggle", "commandPalette", 49, opt, "Toggle Command Palette"));
    bindings.append(binding("win.unbound", "windowManagement", std::nullopt, ctrl | opt, "Center"));
    bindings.append(binding("ext.run", "zzz.external", 15, ctrl | opt, "Run"));
    const auto groups = CheatSheetOverlay::buildGroups(bindings, {{"clipboard", "Clipboard"},
                                                                  {"commandPalette", "Command Palette"},
                                                                  {"windowManagement", "Window Management"}});
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].moduleName, "Clipboard");
    EXPECT_EQ(texts(groups[0].entries), QStringList{"Ctrl+Alt+1–9 Paste item 1–9"});
    EXPECT_EQ(groups[1].moduleName, "Command Palette");
    EXPECT_EQ(groups[2].moduleName, "Window Management");
    EXPECT_TRUE(groups[2].entries.isEmpty()); // a header without rows
    EXPECT_EQ(groups[3].moduleName, "zzz.external"); // no display name: the identifier
}

TEST(CheatSheetManager, ListsBindingsUsingAtLeastTheHeldModifiers) {
    CheatSheetManager manager;
    const QList<ShortcutBinding> bindings = {binding("a", "m", 18, ctrl, "One"), binding("b", "m", 19, ctrl | opt, "Two"),
                                             binding("c", "m", 20, opt, "Three")};
    manager.show(bindings, {}, ModifierSet::rightControl);
    ASSERT_TRUE(manager.overlay());
    EXPECT_EQ(texts(manager.overlay()->content()->groups().value(0).entries), (QStringList{"Ctrl+1 One", "Ctrl+Alt+2 Two"}));
    EXPECT_EQ(manager.overlay()->content()->title(), "Ctrl Shortcuts");
    EXPECT_TRUE(manager.overlay()->isVisible());

    manager.show(bindings, {}, cmd);
    EXPECT_FALSE(manager.overlay()); // nothing qualifies: nothing shown
}

TEST(CheatSheetManager, PanelIsUnfocusedFloatingAndSizedWithinBounds) {
    CheatSheetManager manager;
    manager.show({binding("a", "m", 0, ctrl, "A")}, {}, ctrl);
    CheatSheetOverlay* small = manager.overlay();
    ASSERT_TRUE(small);
    EXPECT_TRUE(small->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(small->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(small->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_GE(small->width(), 200);
    EXPECT_GE(small->height(), 100);
}

// A sheet shown while the appearance changes: every text takes the new appearance's colour, as the panel behind
// it does (the texts kept the colours of the appearance they were made in: dark texts on a dark panel).
TEST(CheatSheetLayout, TextsFollowTheAppearance) {
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    AppearanceService::forceAppearance(&host, QNAppearance::light);
    const QList<CheatSheetGroup> groups{{QStringLiteral("Window Management"), {entry("a", "Ctrl+Alt+Left", "Left Half")}}};
    auto* content = new CheatSheetContentView(QStringLiteral("Ctrl + Alt Shortcuts"), groups, &host);
    content->adjustSize();
    host.resize(content->size());
    host.show();
    for (QNAppearance appearance : {QNAppearance::dark, QNAppearance::light}) {
        AppearanceService::forceAppearance(&host, appearance);
        const QImage picture = content->grab().toImage();
        const QList<QLabel*> labels = content->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 4);
        for (const QLabel* label : labels) {
            SCOPED_TRACE(label->text().toStdString());
            const bool muted = label->text() == QLatin1String("Left Half") || label->text().startsWith(QLatin1String("Ctrl +"));
            const int expected = (muted ? QNColors::textMuted : QNColors::text).resolve(appearance).lightness();
            // The glyph pixel nearest the expected colour: antialiasing only moves the others towards the panel.
            int nearest = 255;
            const QRect area(label->mapTo(content, QPoint(0, 0)), label->size());
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    nearest = std::min(nearest, std::abs(picture.pixelColor(x, y).lightness() - expected));
            EXPECT_LE(nearest, 12) << (appearance == QNAppearance::dark ? "dark" : "light");
        }
    }
}

// `modules` groups of `perModule` lines with long action names (letter keys: nothing folds).
QList<ShortcutBinding> wideSheet(int modules, int perModule) {
    const quint16 letters[] = {0, 11, 8, 2, 14, 3, 5, 4, 34, 38, 40, 37};
    QList<ShortcutBinding> out;
    for (int m = 0; m < modules; ++m)
        for (int i = 0; i < perModule; ++i)
            out.append(binding(QStringLiteral("b%1.%2").arg(m).arg(i), QStringLiteral("module%1").arg(m, 2, 10, QChar('0')),
                               letters[i % 12], ctrl, QStringLiteral("A rather long action name, number %1 of %2").arg(i).arg(m)));
    return out;
}

// The sheet is sized to its content within the work area (less a margin), with fewer columns when it is too
// wide and more when it is too tall; it is centred in that work area.
TEST(CheatSheetOverlay, FitsItsContentIntoTheWorkArea) {
    struct Case {
        const char* name;
        QRect area;
        int modules, perModule;
        int minColumns, maxColumns;
    };
    const Case cases[] = {
        {"wide content on a large screen: all of it, past the old 900 px", QRect(0, 0, 1920, 1080), 9, 4, 3, 3},
        {"narrow screen: fewer columns", QRect(100, 50, 700, 2000), 9, 4, 1, 1},
        {"short screen: more columns", QRect(1920, 0, 4000, 400), 9, 4, 4, 9},
    };
    const int m = CheatSheetOverlay::screenMargin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheatSheetOverlay overlay(wideSheet(c.modules, c.perModule), {}, ctrl, c.area);
        const QRect room = c.area.adjusted(m, m, -m, -m);
        EXPECT_LE(overlay.width(), room.width());
        EXPECT_LE(overlay.height(), room.height());
        const QRect content = overlay.content()->geometry();
        EXPECT_TRUE(overlay.rect().contains(content)) << "cut off: " << content.width() << "x" << content.height()
                                                     << " in " << overlay.width() << "x" << overlay.height();
        const qsizetype columns = overlay.content()->columns().size();
        EXPECT_GE(columns, c.minColumns);
        EXPECT_LE(columns, c.maxColumns);
        overlay.showCentered();
        EXPECT_TRUE(room.contains(overlay.geometry()));
        EXPECT_LE(std::abs(overlay.geometry().center().x() - c.area.center().x()), 1);
        overlay.hide();
    }
    CheatSheetOverlay wide(wideSheet(9, 4), {}, ctrl, QRect(0, 0, 1920, 1080));
    EXPECT_GT(wide.width(), 900) << "the fixture must be wider than the old fixed limit";
}

// Without a compositor the window is the rounded panel itself: no black corners, no margins around it.
TEST(CheatSheetManager, PanelIsShapedToItsRoundedCorners) {
    CheatSheetManager manager;
    for (const QList<ShortcutBinding>& bindings :
         {QList<ShortcutBinding>{binding("a", "m", 0, ctrl, "A")},
          QList<ShortcutBinding>{binding("a", "m", 0, ctrl, "A"), binding("b", "m", 1, ctrl, "A much longer action name")}}) {
        manager.show(bindings, {}, ctrl);
        CheatSheetOverlay* overlay = manager.overlay();
        ASSERT_TRUE(overlay);
        const QRect panel = overlay->content()->geometry().intersected(overlay->rect());
        const QRegion mask = overlay->mask();
        ASSERT_FALSE(mask.isEmpty());
        EXPECT_TRUE(mask.contains(panel.center()));
        EXPECT_TRUE(mask.contains(QPoint(panel.center().x(), panel.top() + 1)));
        EXPECT_FALSE(mask.contains(panel.topLeft())) << "rounded corner";
        EXPECT_FALSE(mask.contains(panel.bottomRight())) << "rounded corner";
        if (panel != overlay->rect()) {
            EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "margin around a small panel";
        }
    }
}

TEST(CheatSheetManager, ShowingAgainFadesTheOldPanelOut) {
    CheatSheetManager manager;
    manager.show({binding("a", "m", 0, ctrl, "A")}, {}, ctrl);
    QPointer<CheatSheetOverlay> first = manager.overlay();
    manager.show({binding("a", "m", 0, ctrl | shift, "A")}, {}, ctrl | shift);
    QPointer<CheatSheetOverlay> second = manager.overlay();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->content()->title(), "Ctrl + Shift Shortcuts");
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }, 2000)); // released after its fade
    EXPECT_TRUE(second);
    manager.dismiss();
    EXPECT_FALSE(manager.overlay());
    EXPECT_TRUE(waitUntil([&] { return second.isNull(); }, 2000));
    manager.dismiss(); // nothing shown: nothing happens
}

} // namespace
