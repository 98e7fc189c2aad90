// The Modes pane's and the mode editor's rules, without a screen.
#include "Halden/Settings/Modes/ModeEditorModel.h"
#include "Halden/Settings/Modes/ModesPaneModel.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using State = KanataLayerNames::State;
using Kind = State::Kind;

// Builds an application rule for the cases below. An omitted argument stays nullopt, which is not
// the same as a set but empty text: the trimming test needs both. The id is whatever a default
// ModeApp carries, and the removal test relies on it differing between rules.
ModeApp app(const QString& name, std::optional<QString> bundleId = std::nullopt, std::optional<QString> path = std::nullopt) {
    ModeApp a;
    a.name = name;
    a.bundleId = std::move(bundleId);
    a.pathContains = std::move(path);
    return a;
}

// The profile is given as a bare number and tied to the device "m801". Without a number
// mouseProfile stays unset, so a case can tell "no profile" from "some profile".
AppMode mode(const QString& name, std::optional<QString> layer = std::nullopt, std::optional<qint64> profile = std::nullopt,
             QList<ModeApp> apps = {}) {
    AppMode m;
    m.name = name;
    m.kanataLayer = std::move(layer);
    if (profile) m.mouseProfile = MouseProfileRef{QStringLiteral("m801"), *profile};
    m.apps = std::move(apps);
    return m;
}

// Keeps list order, so one comparison checks both which modes are left and where they stand.
QStringList names(const ModesConfig& c) {
    QStringList out;
    for (const AppMode& m : c.modes) out << m.name;
    return out;
}

// --- the list ----------------------------------------------------------------------------------------------------------

struct SummaryCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and use only
    // letters, digits and underscores.
    const char* label;
    AppMode mode;
    // Passed beside the mode because a mode keeps its profile while the mouse integration is off;
    // only the text changes.
    bool mouseEnabled;
    QString expected;
};

class SummaryTest : public ::testing::TestWithParam<SummaryCase> {};

// The parts come in the order layer, profile, applications, joined by a middle dot, and the
// application names are joined by commas. A part that is missing takes its separator with it:
// layer "gaming", profile 2 and two apps give three parts, and with the mouse off only two.
TEST_P(SummaryTest, ReadsAsTheListShowsIt) {
    EXPECT_EQ(ModesPaneModel::summary(GetParam().mode, GetParam().mouseEnabled), GetParam().expected);
}

// One rule goes by id and the other by path. The summary lists both by name, so the kind of rule
// must not show in the text.
const QList<ModeApp> editorAndTerminal{app("Editor", "org.example.Editor"), app("Terminal", std::nullopt, "/usr/bin/xterm")};

// The last two cases end in the same text for different reasons: one mode is empty, the other
// holds profile 3 that is not shown while the mouse is off. The fallback text is therefore chosen
// from the parts shown, not from the parts stored.
INSTANTIATE_TEST_SUITE_P(
    Modes, SummaryTest,
    ::testing::Values(
        SummaryCase{"layer_profile_and_apps", mode("G", "gaming", 2, editorAndTerminal), true,
                    u"gaming \u00B7 Profile 2 \u00B7 Editor, Terminal"_s},
        SummaryCase{"mouse_off_leaves_the_profile_out", mode("G", "gaming", 2, editorAndTerminal), false,
                    u"gaming \u00B7 Editor, Terminal"_s},
        SummaryCase{"apps_only", mode("A", std::nullopt, std::nullopt, editorAndTerminal), true, "Editor, Terminal"},
        SummaryCase{"profile_only", mode("P", std::nullopt, 3), true, "Profile 3"},
        SummaryCase{"empty_mode", mode("E"), true, "Does nothing yet"},
        SummaryCase{"only_a_profile_while_the_mouse_is_off", mode("P", std::nullopt, 3), false, "Does nothing yet"}),
    [](const auto& info) { return std::string(info.param.label); });

// Saving goes by id: a mode whose id is already in the list replaces that entry, and one with an
// unknown id goes to the end.
TEST(ModesPaneModel, SavingAppendsNewModesAndKeepsTheEditedOnesInPlace) {
    ModesConfig c;
    c.modes = {mode("One"), mode("Two"), mode("Three")};

    AppMode added = ModesPaneModel::newMode();
    EXPECT_TRUE(added.name.isEmpty());
    EXPECT_FALSE(added.kanataLayer || added.mouseProfile || !added.apps.isEmpty());
    // Each call must make a fresh id. If two new modes shared one, saving the second would
    // overwrite the first instead of being appended.
    EXPECT_NE(added.id, ModesPaneModel::newMode().id);
    for (const AppMode& m : c.modes) EXPECT_NE(added.id, m.id);
    added.name = QStringLiteral("Four");
    ModesPaneModel::save(c, added);
    EXPECT_EQ(names(c), (QStringList{"One", "Two", "Three", "Four"}));

    // The copy keeps the id of the entry at index 1, so the save lands on that index although the
    // name has changed.
    AppMode edited = c.modes[1];
    edited.name = QStringLiteral("Two, edited");
    ModesPaneModel::save(c, edited);
    EXPECT_EQ(names(c), (QStringList{"One", "Two, edited", "Three", "Four"}));
    EXPECT_EQ(c.modes[1], edited);
}

TEST(ModesPaneModel, DeleteRemovesEveryModeWithTheIdAndKeepsTheOthersInOrder) {
    ModesConfig c;
    c.modes = {mode("One"), mode("Two"), mode("Three"), mode("Copy of Two")};
    // Forces a duplicate id, which leaves entries 1 and 3 to be removed by one call. The unknown
    // id tried afterwards must leave the list as it is.
    c.modes[3].id = c.modes[1].id;
    ModesPaneModel::remove(c, c.modes[1].id);
    EXPECT_EQ(names(c), (QStringList{"One", "Three"}));
    ModesPaneModel::remove(c, QUuid::createUuid());
    EXPECT_EQ(names(c), (QStringList{"One", "Three"}));
}

TEST(ModesPaneModel, DefaultProfileFooterFollowsTheConnectedMice) {
    EXPECT_EQ(ModesPaneModel::defaultProfileFooter(true), "None leaves the mouse alone when no mode is active.");
    EXPECT_EQ(ModesPaneModel::defaultProfileFooter(false),
              "Connect a supported mouse to choose its profiles. None leaves the mouse alone.");
}

// --- the editor --------------------------------------------------------------------------------------------------------

struct LayerCase {
    const char* label;
    // Unset means that the mode switches no layer. A set name is offered even when the file
    // doesn't have it, so opening the editor can't lose it.
    std::optional<QString> stored;
    State state;
    // The raw layer names in the order offered. The labels below pair with them by index and
    // differ only where a name is marked as not found.
    QStringList options;
    QStringList labels;
    QString footer;
};

class LayerChoiceTest : public ::testing::TestWithParam<LayerCase> {};

// The options depend on the stored layer, so they come from a model built for each case. The label
// and the footer depend on nothing but their arguments and are static.
TEST_P(LayerChoiceTest, OffersTheFileLayersAndTheStoredOne) {
    const LayerCase& c = GetParam();
    const ModeEditorModel model(mode("M", c.stored), false);
    EXPECT_EQ(model.layerOptions(c.state), c.options);
    QStringList labels;
    for (const QString& layer : model.layerOptions(c.state)) labels << ModeEditorModel::layerLabel(layer, c.state);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(ModeEditorModel::layerFooter(c.state), c.footer);
}

const QString keyboardAlone = QStringLiteral("None leaves the keyboard alone.");
const QString turnOn = QStringLiteral("Turn on Keyboard in the Integration Store to switch Kanata layers.");
const QString cannotRead = QStringLiteral("Quorlin couldn't read the Kanata config, so it can't list its layers.");
const QString setUpFirst = QStringLiteral("The keyboard isn't set up yet. Set it up in Settings > Keyboard to switch Kanata layers.");

// A stored layer the state doesn't hold goes first: "gaming" against a file with base and nav
// gives gaming, base, nav. One the file holds is not repeated. States without a layer list count
// as holding none, so the stored name is marked there too. While loading, the footer is the
// ordinary one, not an error.
INSTANTIATE_TEST_SUITE_P(
    States, LayerChoiceTest,
    ::testing::Values(
        LayerCase{"loading_without_a_layer", std::nullopt, State::of(Kind::loading), {}, {}, keyboardAlone},
        LayerCase{"loading_with_a_layer", "gaming", State::of(Kind::loading), {"gaming"}, {"gaming (Not Found)"}, keyboardAlone},
        LayerCase{"loaded_holding_the_layer", "nav", State::loaded({"base", "nav"}), {"base", "nav"}, {"base", "nav"}, keyboardAlone},
        LayerCase{"loaded_without_the_layer", "gaming", State::loaded({"base", "nav"}), {"gaming", "base", "nav"},
                  {"gaming (Not Found)", "base", "nav"}, keyboardAlone},
        LayerCase{"loaded_compares_exactly", "Nav", State::loaded({"nav"}), {"Nav", "nav"}, {"Nav (Not Found)", "nav"}, keyboardAlone},
        LayerCase{"loaded_empty", std::nullopt, State::loaded({}), {}, {}, keyboardAlone},
        LayerCase{"keyboard_off_without_a_layer", std::nullopt, State::of(Kind::keyboardOff), {}, {}, turnOn},
        LayerCase{"keyboard_off_with_a_layer", "gaming", State::of(Kind::keyboardOff), {"gaming"}, {"gaming (Not Found)"}, turnOn},
        LayerCase{"not_set_up_with_a_layer", "gaming", State::of(Kind::notSetUp), {"gaming"}, {"gaming (Not Found)"}, setUpFirst},
        LayerCase{"unreadable_with_a_layer", "gaming", State::of(Kind::unreadable), {"gaming"}, {"gaming (Not Found)"}, cannotRead}),
    [](const auto& info) { return std::string(info.param.label); });

// Trimming takes tabs and Unicode spaces such as the no-break space and the em space, but stops at
// a line break. A path of blanks alone becomes an empty text that is still set, so the rule stays
// a path rule and does not turn into one without a path.
TEST(ModeEditorModel, SaveTrimsTheNameAndPathTextsButNotLineBreaks) {
    AppMode m = mode(u"\u00A0 Gaming\t\u2003"_s, "gaming", std::nullopt,
                     {app("Minecraft", std::nullopt, u"\u2003/minecraft/runtime/ "_s), app("Shell", std::nullopt, u" \u00A0"_s),
                      app("Notes", std::nullopt, u"\n/notes/\n"_s), app("Editor", "org.example.Editor")});
    ModeEditorModel model(m, false);
    const AppMode saved = model.saved();
    EXPECT_EQ(saved.name, "Gaming");
    EXPECT_EQ(saved.apps[0].pathContains, std::optional<QString>("/minecraft/runtime/"));
    EXPECT_EQ(saved.apps[1].pathContains, std::optional<QString>(""));   // emptied, still set
    EXPECT_EQ(saved.apps[2].pathContains, std::optional<QString>("\n/notes/\n"));
    EXPECT_EQ(saved.apps[3].pathContains, std::nullopt);                // unset stays unset
    EXPECT_EQ(saved.id, m.id);
    EXPECT_EQ(saved.kanataLayer, m.kanataLayer);

    // An edited path field stores the typed text, an empty one included.
    model.setPathContains(m.apps[3].id, QString());
    // The setter turns an unset path into a set one. QString() is a null string, and Qt treats
    // null and empty strings as equal, so it matches "" here while the optional itself has a
    // value.
    EXPECT_EQ(model.saved().apps[3].pathContains, std::optional<QString>(""));
}

TEST(ModeEditorModel, SaveNeedsANameThatIsMoreThanSpaces) {
    // The second constructor argument says whether the mode is being added. It decides the title
    // and whether the name field takes the focus; the mode itself is not consulted, as the "Work"
    // case with false shows.
    ModeEditorModel model(ModesPaneModel::newMode(), true);
    EXPECT_EQ(model.title(), "Add Mode");
    EXPECT_TRUE(model.focusesName());
    EXPECT_FALSE(model.canSave());
    // The blanks are the same kinds of characters that saving trims away, so a name that would be
    // saved empty can't be saved at all.
    for (const QString& blank : {u"   "_s, u"\t\u00A0\u2003"_s}) {
        model.setName(blank);
        EXPECT_FALSE(model.canSave()) << blank.toStdString();
    }
    model.setName(QStringLiteral("\n"));
    EXPECT_TRUE(model.canSave()); // a line break is not trimmed
    model.setName(QStringLiteral(" g "));
    EXPECT_TRUE(model.canSave());

    const ModeEditorModel existing(mode("Work"), false);
    EXPECT_EQ(existing.title(), "Edit Mode");
    EXPECT_FALSE(existing.focusesName());
}

TEST(ModeEditorModel, PickingAnInstalledAppAddsItOncePerDesktopId) {
    // The first rule has no id at all and must not count as a match for a picked application. The
    // second is stored with the .desktop suffix, to be compared with a pick that lacks it.
    ModeEditorModel model(mode("M", std::nullopt, std::nullopt,
                               {app("Path rule", std::nullopt, "/opt/tool"), app("Files", "org.gnome.Nautilus.desktop")}),
                          false);
    EXPECT_TRUE(model.pickInstalledApp("Editor", "org.example.Editor"));
    const ModeApp& added = model.mode().apps.last();
    EXPECT_EQ(added.name, "Editor");
    EXPECT_EQ(added.bundleId, std::optional<QString>("org.example.Editor"));
    EXPECT_EQ(added.pathContains, std::nullopt);
    EXPECT_FALSE(added.id.isNull());

    // The result tells whether a rule was added. Ids are compared without a trailing .desktop on
    // either side but with case, and the name plays no part: "Editor again" is refused for its id
    // alone.
    EXPECT_FALSE(model.pickInstalledApp("Editor again", "org.example.Editor"));
    EXPECT_FALSE(model.pickInstalledApp("Files", "org.gnome.Nautilus"));        // the stored id ends in .desktop
    EXPECT_FALSE(model.pickInstalledApp("Editor", "org.example.Editor.desktop")); // the picked one does
    EXPECT_TRUE(model.pickInstalledApp("Other editor", "org.example.editor"));    // case counts
    // Two rules at the start plus the two accepted picks; the three refused ones left nothing
    // behind.
    EXPECT_EQ(model.mode().apps.size(), 4);
    EXPECT_NE(model.mode().apps[2].id, model.mode().apps[3].id);
}

TEST(ModeEditorModel, RunningAppsAreAppendedUnchangedAndRulesRemovedById) {
    ModeEditorModel model(mode("M", std::nullopt, std::nullopt, {app("Editor", "org.example.Editor")}), false);
    const ModeApp running = app("java", std::nullopt, "/home/u/.minecraft/runtime/bin/java");
    // Unlike a pick from the installed list, this does no duplicate check. Appending the same rule
    // twice therefore makes three entries, and removing by its id brings the list back to one.
    model.appendApp(running);
    ASSERT_EQ(model.mode().apps.size(), 2);
    EXPECT_EQ(model.mode().apps.last(), running);

    model.appendApp(running); // two rules with one id leave together
    model.removeApp(running.id);
    ASSERT_EQ(model.mode().apps.size(), 1);
    EXPECT_EQ(model.mode().apps[0].name, "Editor");
    model.removeApp(model.mode().apps[0].id);
    EXPECT_TRUE(model.saved().apps.isEmpty());
}

TEST(ModeEditorModel, MouseFooterAsksForAMouseOnlyWhileNoneIsConnected) {
    EXPECT_EQ(ModeEditorModel::mouseFooter(false), std::optional<QString>("Connect a supported mouse to choose its profiles."));
    // With a mouse connected there is no footer at all, which the caller can tell from an empty
    // text.
    EXPECT_EQ(ModeEditorModel::mouseFooter(true), std::nullopt);
}

} // namespace
