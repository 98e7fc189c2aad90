// The Text Cleanup pane offscreen: each switch writing its own rule, "Clean Clipboard" with the rules stored when
// it is pressed (and nothing without a module), the shortcut list and the symbols the pane draws.
#include "Halden/Settings/Features/TextCleanupPane.h"
#include "Halden/Settings/PaneShortcutsSection.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "Support/AITestSupport.h"
#include "Support/FakePasteboard.h"
#include "Support/QtPrinters.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"
#include "WritingTools/TextCleanupModule.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

const bool isolated = (isolateUserDefaults(), true);

struct CleanupPaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    HaldenHUD hud;
    RecordingHUDPresenter presenter{hud};
    std::shared_ptr<TextCleanupModule> module;
    std::unique_ptr<TextCleanupPane> pane;

    explicit CleanupPaneFixture(bool withModule = true) {
        if (withModule) {
            TextCleanupModule::Services s;
            s.pasteboard = pasteboard;
            s.rules = [this] { return config.config().textCleanup; };
            s.hud = &hud;
            module = std::make_shared<TextCleanupModule>(s);
        }
        pane = std::make_unique<TextCleanupPane>(config, module);
        pane->resize(700, 900);
        pane->show();
    }
    void flip(QNSettingsToggle* row) { QTest::mouseClick(row->toggle(), Qt::LeftButton); }
};

} // namespace

TEST(TextCleanupPane, EachSwitchWritesItsOwnRuleAndFourOfThemSitUnderMoreRules) {
    const std::pair<const char*, bool TextCleanupConfig::*> rows[] = {
        {"Straighten Quotes", &TextCleanupConfig::straightenQuotes},
        {"Normalize Dashes", &TextCleanupConfig::normalizeDashes},
        {"Expand Ellipsis", &TextCleanupConfig::expandEllipsis},
        {"Remove Invisible Characters", &TextCleanupConfig::removeZeroWidth},
        {"Normalize Spacing", &TextCleanupConfig::normalizeSpaces},
        {"Trim Lines", &TextCleanupConfig::trimLines},
        {"Normalize Line Endings", &TextCleanupConfig::normalizeLineEndings},
        {"Strip Control Characters", &TextCleanupConfig::removeControlCharacters},
    };
    CleanupPaneFixture f;
    f.pane->advanced()->toggle(); // open, so every switch can be clicked
    const QList<QNSettingsToggle*> toggles = f.pane->toggles();
    ASSERT_EQ(toggles.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const auto [title, field] = rows[i];
        SCOPED_TRACE(title);
        EXPECT_EQ(toggles[i]->label()->titleLabel()->text(), title);
        EXPECT_EQ(f.pane->advanced()->isAncestorOf(toggles[i]), i >= 4);
        const TextCleanupConfig before = f.config.config().textCleanup;
        EXPECT_TRUE(toggles[i]->isOn()); // every rule is on without a stored section
        f.flip(toggles[i]);
        TextCleanupConfig expected = before;
        expected.*field = false;
        EXPECT_EQ(f.config.config().textCleanup, expected);
        f.flip(toggles[i]);
        EXPECT_EQ(f.config.config().textCleanup, before);
    }
    f.pane->advanced()->toggle();

    // A change made elsewhere shows on the switch.
    f.config.updateConfig([](HaldenConfig& c) { c.textCleanup.trimLines = false; });
    EXPECT_FALSE(toggles[5]->isOn());
    EXPECT_FALSE(f.config.config().textCleanup.enabled); // the module's own switch is not on this pane
}

TEST(TextCleanupPane, CleanClipboardUsesTheRulesStoredWhenItIsPressed) {
    CleanupPaneFixture f;
    f.pasteboard->setPlainText(QString::fromUtf16(u"\u201Cone\u201D \u2014 two"));
    f.flip(f.pane->toggles()[0]); // quotes off
    QTest::mouseClick(f.pane->cleanClipboardButton(), Qt::LeftButton);
    EXPECT_EQ(f.pasteboard->plainText(), QString::fromUtf16(u"\u201Cone\u201D - two"));
    EXPECT_EQ(f.presenter.messages.value(f.presenter.messages.size() - 1), "Fixed 1 character: dashes");

    f.pasteboard->item = {};
    QTest::mouseClick(f.pane->cleanClipboardButton(), Qt::LeftButton);
    EXPECT_EQ(f.presenter.messages.value(f.presenter.messages.size() - 1), "The clipboard has no text to clean");
}

TEST(TextCleanupPane, WithoutAModuleTheButtonIsThereAndDoesNothing) {
    CleanupPaneFixture f(false);
    f.pasteboard->setPlainText(QString::fromUtf16(u"\u2026"));
    EXPECT_TRUE(f.pane->cleanClipboardButton()->isVisible());
    EXPECT_TRUE(f.pane->cleanClipboardButton()->isEnabled());
    QTest::mouseClick(f.pane->cleanClipboardButton(), Qt::LeftButton);
    EXPECT_TRUE(f.presenter.messages.isEmpty());
    EXPECT_EQ(f.pasteboard->plainText(), QString::fromUtf16(u"\u2026"));
}

TEST(TextCleanupPane, ListsBothShortcutsDrawsKnownSymbolsAndIsTheSectionsPane) {
    CleanupPaneFixture f;
    QStringList ids;
    for (const EditableShortcutEntry& entry : f.pane->shortcuts()->entries()) ids.append(entry.id);
    EXPECT_EQ(ids, (QStringList{TextCleanupModule::cleanSelectionActionId, TextCleanupModule::cleanClipboardActionId}));
    ShortcutRecorderView* recorder = f.pane->shortcuts()->recorder(TextCleanupModule::cleanSelectionActionId);
    ASSERT_NE(recorder, nullptr);
    const EditableShortcutEntry& selection = f.pane->shortcuts()->entries()[0];
    EXPECT_EQ(recorder->keyCapLabels(*selection.keyCode, selection.modifiers), (QStringList{"Ctrl", "Alt", "Shift", "C"}));
    EXPECT_EQ(f.pane->advanced()->id(), "textCleanup");

    f.pane->advanced()->toggle();
    const QStringList known = SymbolIcons::knownSymbols();
    for (const QNRowIcon* icon : f.pane->findChildren<QNRowIcon*>())
        EXPECT_TRUE(known.contains(icon->name())) << icon->name().toStdString();
    f.pane->advanced()->toggle();

    std::unique_ptr<QWidget> fromTable(SettingsPanes::detailPane(SettingsSections::textCleanup, {f.config, {}}));
    EXPECT_NE(dynamic_cast<TextCleanupPane*>(fromTable.get()), nullptr);
}
