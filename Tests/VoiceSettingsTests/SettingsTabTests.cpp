// The engine settings page: which settings it lists and in which groups, the control of each value, what a
// field or a choice sends, and the slider's delayed commit, offscreen against the fake engine.
#include "Halden/Settings/Voice/OndelSettingsTab.h"
#include "Halden/Settings/Voice/OndelSliderRow.h"

#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"

#include "VoiceSettingsSupport.h"

#include <QJsonDocument>
#include <QElapsedTimer>
#include <QTest>

namespace M = OndelSettingsTabModel;
namespace R = EngineReplies;

namespace {

// Checks the page's rules as plain functions first, then drives a real OndelSettingsTabView whose
// store talks to the fake engine. The model tests build settings in memory; the fixture tests
// script engine replies, load them, operate a row and compare the "settings-set" commands the
// engine received. A successful change is followed by a reload, and sync then rebuilds the rows
// from the engine's values, so a row pointer taken before a change must be fetched again. Tests
// that expect no command wait a fixed time, since there is no event to wait for.
OndelSetting setting(const QString& key, OndelSettingValue value = OndelSettingValue::boolean(true), const QString& about = {},
                     const QString& kind = QStringLiteral("value"), QStringList choices = {}, bool writable = true) {
    return {key, kind, value, std::move(choices), writable, about};
}

// Flattens the groups to "name: key, key", so one comparison checks the order of the groups and of
// the settings inside them.
QStringList keysOf(const QList<M::Group>& groups) {
    QStringList out;
    for (const M::Group& g : groups) {
        QStringList keys;
        for (const OndelSetting& s : g.settings) keys << s.key;
        out << g.name + ": " + keys.join(", ");
    }
    return out;
}

} // namespace

TEST(OndelSettingsTabModel, SettingsForOtherSystemsAreLeftOut) {
    const struct {
        const char* about;
        bool listed;
    } cases[] = {
        {"Shows a dock icon (macOS only)", false},
        {"Uses the taskbar (Windows only)", false},
        {"Shows the menu bar (macOS, Windows)", false},
        {"Uses PipeWire (Linux only)", true},
        {"Tray icon (macOS and Linux)", true},
        {"Uses X11 (Linux, Windows)", true},
        {"Mentions macOS in the middle, not in a note", true},
        {"Ends with a bracket only macOS)", true},
        {"Two notes (Linux) then (macOS only)", false},
        {"Two notes (macOS only) then (Linux only)", true},
        {"Lower case (macos only)", true},
        {"", true},
    };
    // What counts is the bracketed note at the very end. It hides the setting when it names macOS
    // or Windows without Linux, so "(Linux, Windows)" is listed and "(macOS, Windows)" is not.
    // With two notes the last one decides. Names match by case, and a closing bracket without an
    // opening one is no note.
    for (const auto& c : cases) EXPECT_EQ(M::isListed(setting("k", OndelSettingValue::boolean(true), c.about)), c.listed) << c.about;
}

TEST(OndelSettingsTabModel, ShortcutsAndTheSettingsWithTheirOwnPagesAreLeftOut) {
    EXPECT_FALSE(M::isListed(setting("dictation.hotkey", OndelSettingValue::string("F5"), {}, "shortcut")));
    // The kind must be exactly "shortcut"; the same key with another kind is listed.
    EXPECT_TRUE(M::isListed(setting("dictation.hotkey", OndelSettingValue::string("F5"), {}, "shortcuts")));
    // These are dropped by key, whatever their kind, because they are shown elsewhere.
    for (const char* key : {"vocabulary_boost", "sound_effects", "sound_effect_volume", "sound_theme"})
        EXPECT_FALSE(M::isListed(setting(key, OndelSettingValue::boolean(true), {}, "choice"))) << key;
}

TEST(OndelSettingsTabModel, GroupsComeInTheFixedOrderThenByName) {
    // The input is deliberately out of order. Keys without a dot, and "....", which has no usable
    // first piece, belong to General. "Audio.gain" and "audio.lower" share a group because the
    // name is humanised first. Groups outside the fixed list follow by name, with "Ümlaut" after
    // "Zeta", so the order is not a language-aware one. Settings within a group are sorted by key.
    const QList<OndelSetting> settings{
        setting("meetings.title"),  setting("zeta.a"),   setting("meetings.retention"), setting("ui_language"),
        setting("labs.x"),          setting("Audio.gain"), setting("2fast.y"),          setting("experimental.z"),
        setting("general.extra"),   setting("capture.screen.fps"), setting("...."),     setting("audio.lower"),
        setting("history_retention"), setting("ümlaut.a"),
    };
    EXPECT_EQ(keysOf(M::groups(settings)), (QStringList{
                                               "General: ...., general.extra, history_retention, ui_language",
                                               "Labs: labs.x",
                                               "Meetings: meetings.retention, meetings.title",
                                               "Capture: capture.screen.fps",
                                               "Experimental: experimental.z",
                                               "2fast: 2fast.y",
                                               "Audio: Audio.gain, audio.lower",
                                               "Zeta: zeta.a",
                                               "Ümlaut: ümlaut.a",
                                           }));
    EXPECT_TRUE(M::groups({}).isEmpty());
}

TEST(OndelSettingsTabModel, TheControlFollowsTheValue) {
    using V = OndelSettingValue;
    using C = M::Control;
    const struct {
        OndelSetting setting;
        C control;
    } cases[] = {
        {setting("flag", V::boolean(true)), C::toggle},
        {setting("sound.volume_level", V::fromNumber(0.5)), C::slider},
        {setting("mic_gain", V::fromNumber(0.5)), C::numberField},
        {setting("Volume", V::fromNumber(0.5)), C::numberField},
        {setting("mode", V::string("fast"), {}, "choice", {"fast", "slow"}), C::choice},
        {setting("name", V::string("x")), C::textField},
        {setting("shape", V::otherJson("{}")), C::readOnly},
        {setting("lang", V::none(), {}, "choice", {"en"}), C::choice},
        {setting("folder", V::none()), C::emptyField},
        {setting("flag", V::boolean(true), {}, "value", {}, false), C::readOnly},
        {setting("volume", V::fromNumber(1), {}, "value", {}, false), C::readOnly},
    };
    // Being writable is checked before the type: a flag or a volume that cannot be written is
    // read-only. A number gets a slider if its key contains "volume" in lower case, so "Volume"
    // gets a field. The kind "choice" wins over a null value; a null without choices gets the
    // empty field.
    for (const auto& c : cases) EXPECT_EQ(M::control(c.setting), c.control) << c.setting.key.toStdString();
}

TEST(OndelSettingsTabModel, ChoiceEntries) {
    using E = M::ChoiceEntry;
    // An entry is the label followed by the value to send. "medium" is not among the choices, so
    // it is put in front to keep the current value selectable.
    EXPECT_EQ(M::choiceEntries("quality", "medium", {"low", "high"}), (QList<E>{{"medium", "medium"}, {"Low", "low"}, {"High", "high"}}))
        << "the current value verbatim, then the choices humanised";
    EXPECT_EQ(M::choiceEntries("quality", "", {"low", "high"}), (QList<E>{{"None", ""}, {"Low", "low"}, {"High", "high"}}));
    // A key that may be cleared gets None even though "de" is among the choices; "quality" below
    // does not.
    EXPECT_EQ(M::choiceEntries("ui_language", "de", {"en", "de"}), (QList<E>{{"None", ""}, {"En", "en"}, {"De", "de"}}));
    EXPECT_EQ(M::choiceEntries("quality", "low", {"low", "high_end"}), (QList<E>{{"Low", "low"}, {"High End", "high_end"}}))
        << "no None for a value among the choices";
    // The reverse step: the empty tag of the None entry is sent as null, not as an empty string.
    EXPECT_EQ(M::choiceValue(""), OndelSettingValue::none());
    EXPECT_EQ(M::choiceValue("low"), OndelSettingValue::string("low"));
}

TEST(OndelSettingsTabModel, WhatASubmittedFieldSends) {
    using V = OndelSettingValue;
    // An empty optional means that no command is sent, unlike V::none(), which is sent and clears
    // the setting.
    const std::optional<V> nothing;
    const struct {
        const char* label;
        std::function<std::optional<V>(const QString&)> commit;
        const char* text;
        std::optional<V> sent;
    } cases[] = {
        {"number", M::numberCommit, "1.5", V::fromNumber(1.5)},
        {"number with blanks", M::numberCommit, " \t2e3 ", V::fromNumber(2000)},
        {"negative", M::numberCommit, "-4", V::fromNumber(-4)},
        {"empty number", M::numberCommit, "", V::none()},
        {"blank number", M::numberCommit, "  \t", V::none()},
        {"letters", M::numberCommit, "abc", nothing},
        {"grouped thousands", M::numberCommit, "1,234", nothing},
        {"decimal comma", M::numberCommit, "1,5", nothing},
        {"inner blank", M::numberCommit, "1 000", nothing},
        {"text", M::textCommit, "  hello world \t", V::string("hello world")},
        {"empty text", M::textCommit, "", V::none()},
        {"blank text", M::textCommit, "   ", V::none()},
        {"line breaks stay", M::textCommit, "\nx\n", V::string("\nx\n")},
        {"null field text", M::emptyFieldCommit, " x ", V::string("x")},
        {"null field empty", M::emptyFieldCommit, "", nothing},
        {"null field blank", M::emptyFieldCommit, " \t ", nothing},
    };
    // Numbers are trimmed and then read in plain notation: "2e3" is 2000, while "1,234" and "1,5"
    // are refused in any locale instead of being misread. Text loses spaces and tabs at its ends
    // but keeps line breaks. A blank field clears a set value, but for a setting that is already
    // null there is nothing to send.
    for (const auto& c : cases) EXPECT_EQ(c.commit(c.text), c.sent) << c.label;
}

TEST(OndelSettingsTabModel, Percent) {
    EXPECT_EQ(M::percent(0.35), "35%");
    // 0.005 is half a percent, which rounds up to 1.
    EXPECT_EQ(M::percent(0.005), "1%") << "halves away from zero";
    EXPECT_EQ(M::percent(1), "100%");
    // A value that is not a number has no percentage, so a dash is shown.
    EXPECT_EQ(M::percent(std::nan("")), "–");
}

namespace {

// The tab on a loaded store.
struct SettingsTabFixture : StoreFixture {
    std::unique_ptr<OndelSettingsTabView> tab;

    // Can be called more than once: the tab is created the first time and then kept. Its sync
    // brings the rows in line with the store at once.
    void load(const QList<QJsonObject>& settings) {
        scriptEngine(settings);
        refresh();
        if (!tab) tab = std::make_unique<OndelSettingsTabView>(*store);
        tab->sync();
        // Forgets the commands of the load itself, so that sets() reports just what the test
        // causes.
        fake.clear();
    }
    // The "settings-set" bodies sent, as "key=value".
    QStringList sets() const {
        // Values are read as strings, the form in which the engine gets them: a flag as "on", a
        // number as "1.5" and null as "none".
        QStringList out;
        for (const QJsonObject& c : fake.commands())
            if (c.value("command") == "settings-set") out << c.value("key").toString() + "=" + c.value("value").toString();
        return out;
    }
    // Runs an action that sends one change and waits for the reload after it, then for the cards.
    void change(const std::function<void()>& action) {
        // Must be read before the action; taken afterwards, it could already include the reload,
        // and the wait would time out.
        const int revision = store->revision();
        action();
        EXPECT_TRUE(waitUntil([&] { return store->revision() > revision; })) << "no reload after the change";
        // Rebuilds the rows for the new revision. Pointers to the old rows must not be used after
        // this.
        tab->sync();
    }
};

} // namespace

TEST_F(SettingsTabFixture, CardsShowTheGroupsWithOneFootnoteUnderTheLast) {
    // Four settings give three cards, because sound_theme is not listed. They are scripted out of
    // order to show that the page sorts the groups.
    load({R::setting("meetings.retention", "week", "choice", {"day", "week"}), R::setting("labs.x", true), R::setting("ui_language", "en", "choice", {"en"}),
          R::setting("sound_theme", "wood", "choice", {"wood"})});
    ASSERT_EQ(tab->cards().size(), 3);
    QStringList titles;
    for (QNSettingsCard* c : tab->cards()) titles << c->titleLabel()->text();
    EXPECT_EQ(titles, (QStringList{"General", "Labs", "Meetings"}));
    ASSERT_TRUE(tab->footer());
    EXPECT_EQ(tab->footer()->label()->text(), "The dictation engine's own settings. Shortcuts are set per profile.");
    EXPECT_EQ(tab->footer()->parentWidget(), tab->cards().last()->parentWidget()) << "under the last card";
    EXPECT_FALSE(tab->row("sound_theme"));
    EXPECT_TRUE(tab->errorLabel()->isHidden());
}

TEST_F(SettingsTabFixture, NoSettingsShowNoCardsAndNoFootnote) {
    // An empty settings list still completes a load; without a last card the footnote has no place
    // either.
    load({});
    EXPECT_TRUE(tab->cards().isEmpty());
    EXPECT_FALSE(tab->footer());
}

TEST_F(SettingsTabFixture, ReadOnlyRowsShowTheValueText) {
    // "d" is writable but holds an array, which no control can edit; the others are read-only by
    // their flag.
    load({R::setting("a", true, "value", {}, false), R::setting("b", "", "value", {}, false), R::setting("c", QJsonValue(), "value", {}, false),
          R::setting("d", QJsonArray{1, 2}, "value", {}, true), R::setting("e", false, "value", {}, false)});
    const struct {
        const char* key;
        const char* text;
    } cases[] = {{"a", "On"}, {"b", "None"}, {"c", "None"}, {"d", "Not Editable Here"}, {"e", "Off"}};
    for (const auto& c : cases) {
        OndelSettingRow* row = tab->row(c.key);
        ASSERT_TRUE(row && row->readOnlyValue()) << c.key;
        EXPECT_EQ(row->readOnlyValue()->text(), QString(c.text)) << c.key;
    }
}

TEST_F(SettingsTabFixture, ASwitchSendsTheFlagAndKeepsTheEngineValueUntilTheReload) {
    load({R::setting("labs.fast", false, "value", {}, true, "Go faster (Linux only)")});
    OndelSettingRow* row = tab->row("labs.fast");
    ASSERT_TRUE(row && row->toggle());
    EXPECT_EQ(row->toolTip(), "Go faster (Linux only)");
    // Prepared before the click, so that the reload after the change finds the new value.
    fake.answer("settings-get", R::settings({R::setting("labs.fast", true)}));
    change([&] {
        row->toggle()->toggle()->click();
        // Checked inside the action, before the event loop runs: the switch must not jump ahead of
        // the engine.
        EXPECT_FALSE(row->toggle()->isOn()) << "the engine has not answered yet";
    });
    EXPECT_EQ(sets(), (QStringList{"labs.fast=on"}));
    // Looks the row up again, since the reload has replaced the one clicked.
    EXPECT_TRUE(tab->row("labs.fast")->toggle()->isOn());
}

TEST_F(SettingsTabFixture, AChoiceSendsTheTagOrNullForNone) {
    load({R::setting("ui_language", "de", "choice", {"en", "de"}), R::setting("quality", "medium", "choice", {"low", "high"})});
    QNMenuButton* language = tab->row("ui_language")->picker()->menuButton();
    QStringList labels;
    for (const QNOption& o : language->options()) labels << o.label;
    EXPECT_EQ(labels, (QStringList{"None", "En", "De"}));
    EXPECT_EQ(language->selectedLabel(), "De");
    // Entry 0 is None, so this sends null for the language.
    change([&] { language->choose(0); });
    // Fetched after the first change, because that change rebuilt the rows.
    QNMenuButton* quality = tab->row("quality")->picker()->menuButton();
    EXPECT_EQ(quality->selectedLabel(), "medium") << "the current value verbatim";
    // The entries are medium, Low and High, so index 2 sends "high".
    change([&] { quality->choose(2); });
    EXPECT_EQ(sets(), (QStringList{"ui_language=none", "quality=high"}));
}

TEST_F(SettingsTabFixture, NumberFieldsReadOnlyPlainNumbers) {
    // Set before the load, since the field's text is formatted when its row is built.
    const DefaultLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    load({R::setting("timeout", 1500), R::setting("ratio", 0.25)});
    OndelTextRow* timeout = tab->row("timeout")->textRow();
    ASSERT_TRUE(timeout);
    EXPECT_EQ(timeout->field()->text(), "1,500") << "grouped as the locale writes it";
    EXPECT_EQ(timeout->field()->field()->placeholder(), "Number");
    // Submits the text just as it is shown. The grouped "1,500" is refused by the number parser,
    // so an untouched field sends no change.
    timeout->submit();
    // Gives a wrongly sent command time to reach the engine before its absence is checked.
    QTest::qWait(100);
    EXPECT_TRUE(sets().isEmpty()) << "the grouped text is not a number";
    EXPECT_EQ(timeout->field()->text(), "1,500") << "the text stays";

    OndelTextRow* ratio = tab->row("ratio")->textRow();
    change([&] {
        ratio->field()->setText(" 1.5 ");
        ratio->submit();
    });
    change([&] {
        // The first change replaced the row, so the pointer is renewed before it is used.
        ratio = tab->row("ratio")->textRow();
        ratio->field()->setText("");
        ratio->submit();
    });
    EXPECT_EQ(sets(), (QStringList{"ratio=1.5", "ratio=none"}));
}

TEST_F(SettingsTabFixture, TextFieldsOfTextAndOfNullSettings) {
    load({R::setting("name", "Ann"), R::setting("folder", QJsonValue())});
    EXPECT_EQ(tab->row("name")->textRow()->field()->field()->placeholder(), "Not Set");
    // The field of a null setting starts out empty, so this submits a blank text.
    tab->row("folder")->textRow()->submit();
    QTest::qWait(100);
    EXPECT_TRUE(sets().isEmpty()) << "an empty field of a null setting sends nothing";
    change([&] {
        // The same blank text on a setting that has a value clears it, and "name=none" is sent.
        tab->row("name")->textRow()->field()->setText("");
        tab->row("name")->textRow()->submit();
    });
    change([&] {
        // The blanks at both ends are trimmed before sending.
        tab->row("folder")->textRow()->field()->setText("  ~/Notes ");
        tab->row("folder")->textRow()->submit();
    });
    EXPECT_EQ(sets(), (QStringList{"name=none", "folder=~/Notes"}));
}

TEST_F(SettingsTabFixture, ASliderSendsOnceAfterTheLastMovement) {
    load({R::setting("output_volume", 0.5)});
    OndelSliderRow* slider = tab->row("output_volume")->slider();
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->slider()->readoutText(), "50%");
    QElapsedTimer sinceLast;
    // Three quick moves: each one has to restart the delay, or an earlier value would be sent as
    // well.
    slider->move(0.61);
    slider->move(0.72);
    slider->move(0.8);
    // Started right after the last move, so the time measured below belongs to the delay after 0.8
    // and not to the first move.
    sinceLast.start();
    EXPECT_EQ(slider->slider()->readoutText(), "80%");
    EXPECT_TRUE(slider->isCommitPending());
    ASSERT_TRUE(waitUntil([&] { return !sets().isEmpty(); }));
    EXPECT_GE(sinceLast.elapsed(), 350);
    // Waits past another delay, so that a second, late command would be caught.
    QTest::qWait(450);
    EXPECT_EQ(sets(), (QStringList{"output_volume=0.8"})) << "one change, with the last value";
}

TEST_F(SettingsTabFixture, ASliderClosedBeforeItsCommitSendsNothing) {
    load({R::setting("output_volume", 0.5)});
    tab->show();
    tab->row("output_volume")->slider()->move(0.9);
    // Destroys the tab while the commit is still pending; the delayed commit must end with its
    // slider and not fire on a deleted row.
    tab.reset();
    QTest::qWait(500);
    EXPECT_TRUE(sets().isEmpty());
}

TEST_F(SettingsTabFixture, ACompletedReloadRebuildsTheRowsAndAFailedOneKeepsThem) {
    load({R::setting("name", "Ann"), R::setting("flag", false)});
    // Kept to compare row identity after the failed reload.
    OndelTextRow* field = tab->row("name")->textRow();
    field->field()->setText("typed, not sent");

    // A reload that fails after the settings: same revision, the typed text stays, the switch follows.
    fake.answer("settings-get", R::settings({R::setting("name", "Ann"), R::setting("flag", true)}));
    // The settings arrive, then the model list fails. The store therefore holds the new flag
    // value, but the reload is not complete and the revision stays the same.
    fake.script("model-list", {FakeOndelEngine::raw(500, "")});
    refresh();
    tab->sync();
    // The same pointer shows that the row was updated in place, not rebuilt, which is what saves
    // the typed text.
    EXPECT_EQ(tab->row("name")->textRow(), field);
    EXPECT_EQ(field->field()->text(), "typed, not sent");
    EXPECT_TRUE(tab->row("flag")->toggle()->isOn());
    EXPECT_EQ(tab->errorLabel()->text(), "The voice engine answered with HTTP 500");
    EXPECT_FALSE(tab->errorLabel()->isHidden());

    // With this answer the reload completes, the revision rises and sync rebuilds the rows. From
    // here on the old field pointer must not be used.
    fake.answer("model-list", R::models({}));
    refresh();
    tab->sync();
    // A completed reload discards typed text that was never submitted.
    EXPECT_EQ(tab->row("name")->textRow()->field()->text(), "Ann") << "rebuilt from the engine's value";
    EXPECT_TRUE(tab->errorLabel()->isHidden());
}
