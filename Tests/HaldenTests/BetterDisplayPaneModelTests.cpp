/*
 * Checks, without a window, the rules behind the display settings: the texts, tones and list edits
 * of BetterDisplayPaneModel and the two editor models that turn a form into a stored value. The
 * pane model's functions are static and take what they need as arguments, so cases are tables of
 * input and expected result. An editor model is built from a stored value or none, filled by
 * load(), changed through its public fields and read back with canSave() and saved(). saved()
 * takes a function that supplies the id of a new item, which lets the tests fix that id.
 */
#include "Halden/Settings/Display/BetterDisplayPaneModel.h"
#include "Halden/Settings/Display/ProfileEditorModel.h"
#include "Halden/Settings/Display/ScheduleEditorModel.h"

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The profile has just an id, a name and an icon until set runs, so each adjustment a test doesn't
// touch stays unset and what the summary shows comes from the one field under test.
DisplayProfile profile(std::function<void(DisplayProfile&)> set) {
    DisplayProfile p{.id = "p", .name = "P", .iconName = "display"};
    set(p);
    return p;
}

// The empty display name stands for all displays, and 8:00 matches the time a new schedule starts
// with.
DisplayScheduleEntry entry(const QString& id, const QString& profileId, bool enabled = true) {
    return {.id = id, .profileId = profileId, .hour = 8, .minute = 0, .displayName = "", .isEnabled = enabled};
}

QStringList ids(const QList<DisplayScheduleEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << e.id;
    return out;
}

// The locale the schedule rows' times are written in, for one test.
struct LocaleScope {
    // A default-constructed QLocale copies the current default locale. Member initialisers run
    // before the constructor's body, so this holds the old default by the time setDefault replaces
    // it, and the destructor can put it back even when an assertion leaves the test early.
    QLocale previous;
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous); }
};

} // namespace

TEST(BetterDisplayPaneModel, Summaries) {
    const QList<DisplayProfile> defaults = DisplayProfile::defaults();
    // Numbers are cut, not rounded: 0.29 * 100 is 28.999… in a double and gives 28%, and 6550.7
    // gives 6550K. Values too large for an int stop at its limits, so 1e20 reads 2147483647%. A
    // stored off has words of its own, "No Night Light" or "Light", while an unset field adds
    // nothing. Gain, gamma, True Tone and an intensity alone aren't mentioned, which leaves "No
    // adjustments".
    const QList<std::pair<DisplayProfile, QString>> cases{
        {defaults[0], "Brightness 80% · No Night Light · Light"},
        {defaults[1], "Brightness 60% · 4500K · Night Light · Dark"},
        {defaults[2], "Brightness 30% · 3500K · Night Light · Dark"},
        {profile([](auto& p) { p.brightness = 0.29; }), "Brightness 28%"},
        {profile([](auto& p) { p.contrast = 0.505; p.temperature = 6550.7; }), "6550K · Contrast 50%"},
        {profile([](auto& p) { p.gain = 0.5; }), "No adjustments"},
        {profile([](auto& p) { p.gamma = 2.2; }), "No adjustments"},
        {profile([](auto& p) { p.nightShiftValue = 0.4; }), "No adjustments"},
        {profile([](auto& p) { p.trueTone = true; }), "No adjustments"},
        {profile([](auto& p) { p.brightness = 1e20; }), "Brightness 2147483647%"},
        {profile([](auto& p) { p.temperature = -1e30; }), "-2147483648K"},
    };
    for (const auto& [p, text] : cases) EXPECT_EQ(BetterDisplayPaneModel::profileSummary(p), text);
}

// Text, tone and hint are checked together for each status. The hint goes with a finished check
// that found nothing or a desktop that reaches neither a monitor nor a backlight; a check under
// way has tone none but no hint.
TEST(BetterDisplayPaneModel, TheStatusSaysWhatWasFound) {
    using S = BetterDisplayPaneModel::Status;
    using Tone = BetterDisplayPaneModel::Tone;
    using Reach = DisplayUtility::Reach;
    const DisplayUtility::Location tool{"/usr/local/bin/betterdisplaycli", DisplayUtility::Transport::outsideTool};
    const DisplayUtility::Location desktop{"this desktop", DisplayUtility::Transport::desktop};
    // A check's result: finished or under way, what was found, what it reaches, the tool's edition.
    const auto status = [](bool checked, std::optional<DisplayUtility::Location> found = std::nullopt,
                           std::optional<Reach> reach = std::nullopt, bool pro = false) {
        S s;
        // The two flags are set as opposites here, so a status is either under way or finished,
        // never both.
        s.isChecking = !checked;
        s.wasChecked = checked;
        s.found = std::move(found);
        s.reach = std::move(reach);
        s.isProAvailable = pro;
        return s;
    };
    // Returned as an optional because an absent reach and an empty one differ: a desktop without
    // any reach gets the general text in the last case.
    const auto reach = [](std::function<void(Reach&)> set) {
        Reach r;
        set(r);
        return std::optional<Reach>(r);
    };
    struct Case {
        S status;
        QString text;
        Tone tone;
        bool hint;
    };
    const QList<Case> cases{
        {status(false), "Looking for display control…", Tone::none, false},
        {status(true), "Nothing to control: no display tool, DDC/CI monitor, backlight or color ramps found",
         Tone::none, true},
        {status(true, tool, std::nullopt, true),
         "Display tool at /usr/local/bin/betterdisplaycli — Pro features available", Tone::full, false},
        {status(true, tool), "Display tool at /usr/local/bin/betterdisplaycli — some features require Pro",
         Tone::full, false},
        // The desktop's own: its edition answer is never shown.
        {status(true, desktop, reach([](Reach& r) {
               // Two names give the plural "monitors" joined by "and"; the next case has one name
               // and the singular.
               r.monitors = {"DELL U2720Q", "LG HDR 4K"};
               r.backlight = "intel_backlight";
               // The count itself isn't shown. Two outputs read "color ramps" here, and one output
               // does too in the cases below.
               r.colourOutputs = 2;
               r.darkMode = true;
           }), true),
         "Found DDC/CI monitors DELL U2720Q and LG HDR 4K, the backlight (intel_backlight), color ramps and Dark Mode",
         Tone::full, false},
        {status(true, desktop, reach([](Reach& r) { r.monitors = {"DELL U2720Q"}; })),
         "Found DDC/CI monitor DELL U2720Q", Tone::full, false},
        {status(true, desktop, reach([](Reach& r) {
               // Color ramps alone can't change brightness, so the tone drops to partial and the
               // text says what is absent. With a monitor or the backlight in reach, the same
               // ramps are one more item in the "Found" list.
               r.colourOutputs = 1;
               r.darkMode = true;
           })),
         "Color ramps only (color temperature and gamma) and Dark Mode; no DDC/CI monitor or backlight for brightness",
         Tone::partial, true},
        {status(true, desktop, reach([](Reach& r) { r.colourOutputs = 1; })),
         "Color ramps only (color temperature and gamma); no DDC/CI monitor or backlight for brightness", Tone::partial, true},
        {status(true, desktop, reach([](Reach& r) {
               // No color ramps either, so the text opens with "Only" and ramps join the list of
               // absent things. The desktop cases above leave settings empty and still get their
               // texts.
               r.nightLight = true;
               r.darkMode = true;
               r.settings = {"nightShift", "darkMode"};
           })),
         "Only Night Light and Dark Mode; no DDC/CI monitor, backlight or color ramps", Tone::partial, true},
        {status(true, desktop), "This desktop's display control", Tone::partial, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BetterDisplayPaneModel::statusSubtitle(c.status), c.text);
        // The expected text is printed on failure because a tone or a bool alone wouldn't tell
        // which row of the table failed.
        EXPECT_EQ(BetterDisplayPaneModel::tone(c.status), c.tone) << c.text.toStdString();
        EXPECT_EQ(BetterDisplayPaneModel::showsInstallHint(c.status), c.hint) << c.text.toStdString();
    }
}

TEST(BetterDisplayPaneModel, ScheduleRows) {
    // Must be in place before the titles are made: the locale decides between "7:05 PM" and a
    // 24-hour time.
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    const QList<DisplayProfile> profiles = DisplayProfile::defaults();
    DisplayScheduleEntry day = entry("a", "day");
    EXPECT_EQ(BetterDisplayPaneModel::scheduleTitle(day, profiles), "8:00 AM → Day");
    EXPECT_EQ(BetterDisplayPaneModel::scheduleSubtitle(day), "All displays");
    // No default profile has the id "gone". The title falls back to "Unknown" and the row keeps
    // its time, 19:05 written as 7:05 PM.
    DisplayScheduleEntry gone = entry("b", "gone");
    gone.hour = 19;
    gone.minute = 5;
    gone.displayName = "DP-1";
    EXPECT_EQ(BetterDisplayPaneModel::scheduleTitle(gone, profiles), "7:05 PM → Unknown");
    EXPECT_EQ(BetterDisplayPaneModel::scheduleSubtitle(gone), "DP-1");
}

TEST(BetterDisplayPaneModel, ListEdits) {
    BetterDisplayConfig section;
    // Profiles are left at the three defaults, day, evening and night. Two of the four entries
    // name day, at positions 0 and 2, so removing them has to skip over one that stays.
    section.schedules = {entry("1", "day"), entry("2", "night"), entry("3", "day"), entry("4", "evening")};
    DisplayProfile added{.id = "mine", .name = "Mine", .iconName = "film"};
    BetterDisplayPaneModel::appendProfile(section, added);
    EXPECT_EQ(section.profiles.last(), added);

    DisplayProfile evening = section.profiles[1];
    evening.name = "Dusk";
    // The profile is matched by its id and replaced where it stands: evening keeps index 1 and the
    // count stays 4, three defaults plus the appended one.
    EXPECT_TRUE(BetterDisplayPaneModel::replaceProfile(section, evening));
    EXPECT_EQ(section.profiles[1].name, "Dusk");
    EXPECT_EQ(section.profiles.size(), 4);
    // A full copy, so the comparison shows that a replacement with an unknown id neither appends
    // the profile nor changes anything else.
    const BetterDisplayConfig before = section;
    EXPECT_FALSE(BetterDisplayPaneModel::replaceProfile(section, DisplayProfile{.id = "vanished", .name = "V", .iconName = "eye"}));
    EXPECT_EQ(section, before);

    BetterDisplayPaneModel::removeProfile(section, "day");
    // Profile and entries are removed by separate calls, and a caller deleting a profile needs
    // both. Entries 1 and 3 go, 2 and 4 keep their order, and the four profiles become three.
    BetterDisplayPaneModel::removeEntriesOfProfile(section, "day");
    EXPECT_EQ(ids(section.schedules), (QStringList{"2", "4"}));
    EXPECT_EQ(section.profiles.size(), 3);

    EXPECT_TRUE(BetterDisplayPaneModel::setEntryEnabled(section, "4", false));
    // After the removal index 0 is entry "2" and index 1 is entry "4", so this checks that the
    // neighbour wasn't switched off too.
    EXPECT_EQ(section.schedules[0].isEnabled, true);
    EXPECT_EQ(section.schedules[1].isEnabled, false);
    EXPECT_FALSE(BetterDisplayPaneModel::setEntryEnabled(section, "nope", false));

    DisplayScheduleEntry moved = section.schedules[0];
    moved.hour = 21;
    EXPECT_TRUE(BetterDisplayPaneModel::replaceEntry(section, moved));
    EXPECT_EQ(section.schedules[0].hour, 21);
    // As with profiles, an unknown id returns false; the last check, where just "4" is left, also
    // shows that "nope" wasn't added.
    EXPECT_FALSE(BetterDisplayPaneModel::replaceEntry(section, entry("nope", "night")));
    BetterDisplayPaneModel::removeEntry(section, "2");
    EXPECT_EQ(ids(section.schedules), QStringList{"4"});
}

TEST(BetterDisplayPaneModel, NewIdsAreUpperCaseUuids) {
    const QString id = BetterDisplayPaneModel::newId();
    // The pattern is anchored at both ends and has no braces, so an id in the braced form
    // QUuid::toString() gives by default would fail, as would lower-case digits.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(id).hasMatch())
        << id.toStdString();
    EXPECT_NE(id, BetterDisplayPaneModel::newId());
}

// --- the profile editor ----------------------------------------------------------------------------------------------

TEST(ProfileEditorModel, ANewProfileWithEveryAdjustmentOffSetsNothing) {
    ProfileEditorModel m;
    m.load();
    EXPECT_EQ(m.title(), "New Profile");
    EXPECT_EQ(m.iconName, "display");
    EXPECT_FALSE(m.canSave());
    // Blanks and tabs at the ends are dropped from the saved name. The name is the one thing a new
    // profile needs before it can be saved; the icon already has a default.
    m.name = "  Reading\t";
    ASSERT_TRUE(m.canSave());
    const DisplayProfile p = m.saved([] { return QStringLiteral("NEW-ID"); });
    // Comparing the whole profile shows that each adjustment stays unset, rather than being stored
    // as zero or off.
    EXPECT_EQ(p, (DisplayProfile{.id = "NEW-ID", .name = "Reading", .iconName = "display"}));
}

TEST(ProfileEditorModel, NamesOfBlanksCannotBeSavedAndLineBreaksStay) {
    ProfileEditorModel m;
    for (const char* blank : {"", " ", "\t \t"}) {
        m.name = blank;
        EXPECT_FALSE(m.canSave()) << blank;
    }
    // Trimming stops at the line breaks: the outer spaces go, the "\n" on both sides stay, and a
    // name with text between them can be saved.
    m.name = " \nNight\n ";
    EXPECT_TRUE(m.canSave());
    EXPECT_EQ(m.saved([] { return QString("x"); }).name, "\nNight\n");
}

TEST(ProfileEditorModel, LoadedProfilesRoundTripUnchanged) {
    QList<DisplayProfile> profiles = DisplayProfile::defaults();
    // Values a control might not offer, such as a brightness of 1.7, a contrast of -0.2 and an
    // unknown icon, must pass through load() and saved() as they are. Clamping them on load would
    // change a profile the user merely opened.
    profiles << DisplayProfile{.id = "odd", .name = "Odd", .iconName = "not.an.option", .brightness = 1.7, .temperature = 6550,
                               .contrast = -0.2, .gain = 0.25, .gamma = 2.35, .nightShift = false, .nightShiftValue = 0.9,
                               .darkMode = true, .trueTone = false};
    for (const DisplayProfile& stored : profiles) {
        ProfileEditorModel m(stored);
        m.load();
        EXPECT_EQ(m.title(), "Edit Profile");
        // The id function returns another id on purpose: were it used for a stored profile, the
        // comparison would fail.
        EXPECT_EQ(m.saved([] { return QStringLiteral("unused"); }), stored) << stored.id.toStdString();
    }
    // Day stores off for Night Shift and Dark Mode: both load as set and off, and stay off.
    ProfileEditorModel day(DisplayProfile::defaults()[0]);
    day.load();
    // Each adjustment has two parts: enabled says whether the profile sets it at all, on says
    // which way. That is how a stored false differs from an unset value such as Day's True Tone.
    EXPECT_TRUE(day.nightShift.enabled);
    EXPECT_FALSE(day.nightShift.on);
    EXPECT_TRUE(day.darkMode.enabled);
    EXPECT_FALSE(day.darkMode.on);
    EXPECT_FALSE(day.trueTone.enabled);
}

TEST(ProfileEditorModel, SwitchesDecideWhatIsSaved) {
    ProfileEditorModel m(DisplayProfile::defaults()[2]); // Night
    m.load();
    EXPECT_DOUBLE_EQ(m.brightness.value, 0.3);
    // The intensity is kept when Night Shift itself is no longer set.
    m.nightShift.enabled = false;
    DisplayProfile p = m.saved([] { return QString(); });
    EXPECT_EQ(p.nightShift, std::nullopt);
    EXPECT_EQ(p.nightShiftValue, 0.8);
    // A value switched off and on again is the one it had.
    m.brightness.enabled = false;
    // Switching off leaves the value in the model and just keeps it out of the saved profile,
    // which is why 0.3 is back once the switch is on again.
    EXPECT_EQ(m.saved([] { return QString(); }).brightness, std::nullopt);
    m.brightness.enabled = true;
    EXPECT_EQ(m.saved([] { return QString(); }).brightness, 0.3);
    // Dark Mode chosen Off is stored off.
    m.darkMode.on = false;
    EXPECT_EQ(m.saved([] { return QString(); }).darkMode, false);
    EXPECT_EQ(m.saved([] { return QString(); }).id, "night");
}

TEST(ProfileEditorModel, ValueTexts) {
    // Same cutting as in the summaries: 6549.9 gives 6549K and 0.29 gives 28%. "%" takes a
    // fraction and multiplies by 100, "K" takes the number as it is.
    const QList<std::tuple<double, QString, QString>> cases{
        {5000, "K", "5000K"}, {6550, "K", "6550K"}, {6549.9, "K", "6549K"}, {0.8, "%", "80%"},
        {1.0, "%", "100%"},   {2.35, "%", "235%"},  {0.29, "%", "28%"},     {1e20, "%", "2147483647%"},
    };
    for (const auto& [value, unit, text] : cases) EXPECT_EQ(ProfileEditorModel::valueText(value, unit), text) << value;
}

// --- the schedule editor ----------------------------------------------------------------------------------------------

TEST(ScheduleEditorModel, ANewEntryStartsWithTheFirstProfileAtEight) {
    ScheduleEditorModel m(std::nullopt, DisplayProfile::defaults());
    m.load();
    EXPECT_EQ(m.title(), "New Schedule");
    EXPECT_EQ(m.selectedProfileId, "day");
    EXPECT_TRUE(m.canSave());
    const DisplayScheduleEntry e = m.saved([] { return QStringLiteral("FRESH"); });
    EXPECT_EQ(e, (DisplayScheduleEntry{.id = "FRESH", .profileId = "day", .hour = 8, .minute = 0, .displayName = "", .isEnabled = true}));

    // Without profiles load() has none to select, and an entry can't be saved without one.
    ScheduleEditorModel none(std::nullopt, {});
    none.load();
    EXPECT_FALSE(none.canSave());
}

TEST(ScheduleEditorModel, EditingKeepsIdStateAndOddMinutes) {
    // The profile no longer exists and 7 is an unusual minute, yet saving must stay possible and
    // give back the same entry, including its id and its switched-off state.
    const DisplayScheduleEntry stored{.id = "E1", .profileId = "gone", .hour = 22, .minute = 7, .displayName = "HDMI-1", .isEnabled = false};
    ScheduleEditorModel m(stored, DisplayProfile::defaults());
    m.load();
    EXPECT_EQ(m.title(), "Edit Schedule");
    EXPECT_TRUE(m.canSave());
    EXPECT_EQ(m.saved([] { return QStringLiteral("unused"); }), stored);
    m.displayName = " \t DELL U2720Q  ";
    EXPECT_EQ(m.saved([] { return QString(); }).displayName, "DELL U2720Q");
    m.displayName = "   ";
    EXPECT_EQ(m.saved([] { return QString(); }).displayName, "");
    // Blanks and tabs are trimmed as in profile names, and a line break at the end stays. A name
    // of blanks alone becomes empty, which means all displays.
    m.displayName = "Left\n";
    EXPECT_EQ(m.saved([] { return QString(); }).displayName, "Left\n");
}
