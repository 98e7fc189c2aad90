/*
 * Checks the choices, texts and status rows that the KeyboardSetupModel functions return for a
 * given keyboard state. The tests build a Kanata status, an Espanso setup or a trial phase by
 * hand, pass it in and compare the returned value, so no service has to run. The Kanata cases
 * start from one healthy status and change the part under test. User-facing wording is compared
 * literally, so a changed text has to be changed here too.
 */
#include "Halden/Settings/Keyboard/KeyboardSetupModel.h"
#include "HaldenCore/Keyboard/EspansoCLI.h"
#include "Support/TestFolders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace M = KeyboardSetupModel;
using Kind = M::Choice::Kind;

namespace {
// A status in which nothing is missing: program, service, layout, compatible device and active
// layer. It is returned by value, so a test can break one field without touching the next case.
// The diagnosis keeps its default; tests that need one set it themselves.
KanataStatus remapping() {
    KanataStatus s;
    s.binary = "/k";
    s.service = KanataService::Definition{"/k", "/c", 7878};
    s.configExists = true;
    s.compatibility = KanataCompatibility::of(KanataCompatibility::Kind::compatible);
    s.layer = "base";
    return s;
}
} // namespace

TEST(KeyboardSetupModel, NeedsSetupWhenServiceLayoutOrDeviceIsMissing) {
    struct Case {
        const char* name;
        std::function<void(KanataStatus&)> arrange;
        bool needs;
    };
    // The first row is the control: the helper's status must need no setup, or the other rows
    // would prove nothing. The last row removes just the layer, so a Kanata that is set up but not
    // remapping right now does not ask for setup again.
    const Case cases[] = {
        {"all there", [](KanataStatus&) {}, false},
        {"no service", [](KanataStatus& s) { s.service.reset(); }, true},
        {"no layout", [](KanataStatus& s) { s.configExists = false; }, true},
        {"device warning", [](KanataStatus& s) { s.compatibility = {KanataCompatibility::Kind::warning, "x"}; }, true},
        {"device unknown", [](KanataStatus& s) { s.compatibility = KanataCompatibility::of(KanataCompatibility::Kind::unknown); }, true},
        {"not remapping is no set-up matter", [](KanataStatus& s) { s.layer.reset(); }, false},
    };
    for (const Case& c : cases) {
        KanataStatus s = remapping();
        c.arrange(s);
        EXPECT_EQ(M::needsSetup(s), c.needs) << c.name;
    }
}

TEST(KeyboardSetupModel, ChoosingALevel) {
    // Keeps the layer "base", so the refusal expected for this status can't come from a missing
    // layer; it has to come from the diagnosis.
    const auto busy = [] {
        KanataStatus s = remapping();
        s.diagnosis = KanataDiagnosis::of(KanataDiagnosis::Kind::keyboardBusy);
        return s;
    }();
    struct Case {
        const char* name;
        KanataLevel picked;
        std::optional<KanataLevel> current;
        bool saving;
        std::optional<KanataStatus> status;
        M::Choice expected;
    };
    const M::Choice proMessage{Kind::message, M::proNeedsKanataText};
    // Rows that meet two conditions at once pin their order. Picking the current level gives the
    // default Choice even while saving, and a save under way blocks beginner although pro to
    // beginner is otherwise a plain switch. Going to beginner works without a status; going to pro
    // does not.
    const Case cases[] = {
        {"same level", KanataLevel::pro, KanataLevel::pro, true, std::nullopt, {}},
        {"still saving", KanataLevel::beginner, KanataLevel::pro, true, remapping(), {Kind::message, M::stillSavingText}},
        {"beginner from custom asks", KanataLevel::beginner, KanataLevel::custom, false, remapping(), {Kind::confirmBeginner, {}}},
        {"beginner from pro switches", KanataLevel::beginner, KanataLevel::pro, false, std::nullopt, {Kind::useBeginner, {}}},
        {"pro while remapping", KanataLevel::pro, KanataLevel::beginner, false, remapping(), {Kind::startPro, {}}},
        {"pro without status", KanataLevel::pro, KanataLevel::beginner, false, std::nullopt, proMessage},
        {"pro on a busy keyboard", KanataLevel::pro, KanataLevel::custom, false, busy, proMessage},
        {"custom does nothing", KanataLevel::custom, KanataLevel::beginner, false, remapping(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(M::choose(c.picked, c.current, c.saving, c.status), c.expected) << c.name;
}

TEST(KeyboardSetupModel, LayoutPageOptions) {
    const QString reason = "Needs Kanata running, so you can try its fallback first. Finish setup.";
    auto options = M::layoutOptions(KanataLevel::beginner, std::nullopt);
    // Asserted, not just expected, because the next line indexes the list. Pro sits at index 1; a
    // third entry appears when the current level is custom.
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[1].disabledReason, reason);
    EXPECT_FALSE(M::layoutOptions(KanataLevel::pro, std::nullopt)[1].disabledReason) << "Pro already in place stays choosable";
    EXPECT_FALSE(M::layoutOptions(KanataLevel::beginner, remapping())[1].disabledReason);
    options = M::layoutOptions(KanataLevel::custom, std::nullopt);
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[2].title, "Custom");
}

TEST(KeyboardSetupModel, RowsOfTheSetupTab) {
    // Starts as true so that the false expected after the first call must have been written by
    // kanataRow.
    bool reload = true;
    EXPECT_EQ(M::kanataRow(std::nullopt, &reload).title, "Checking Kanata…");
    EXPECT_FALSE(reload);
    KanataStatus s = remapping();
    s.layer = "typing-mode";
    // An active layer outranks a diagnosis: with both set, the row still reports remapping. The
    // layer name is also made readable, from "typing-mode" to "Typing Mode".
    s.diagnosis = KanataDiagnosis::configInvalid();
    EXPECT_EQ(M::kanataRow(s, &reload), (KeyboardStatusRow{"checkmark.circle.fill", "green", "Remapping Active", QString("Layer Typing Mode")}));
    EXPECT_TRUE(reload);
    s.diagnosis.reset();
    s.layer.reset();
    EXPECT_EQ(M::kanataRow(s, &reload).subtitle, "Kanata isn't running. Advanced shows why.");
    // The layer is still unset here, so both reasons apply, and the missing program is the one to
    // be named.
    s.binary.reset();
    EXPECT_EQ(M::kanataRow(s, &reload).subtitle, "Kanata isn't installed. Advanced shows why.");
    // Puts the program back, so that the missing service decides the title.
    s.binary = "/k";
    s.service.reset();
    EXPECT_EQ(M::kanataRow(s, &reload).title, "Not Set Up");
    EXPECT_FALSE(reload);

    bool start = true;
    EXPECT_EQ(M::espansoRow(std::nullopt, false, std::nullopt, std::nullopt, &start).title, "Checking Espanso…");
    const EspansoSetup missing{std::nullopt, std::nullopt, "/c", std::nullopt};
    EXPECT_EQ(M::espansoRow(missing, false, std::nullopt, std::nullopt, &start).title, "Espanso Not Installed");
    const EspansoSetup installed{QString("/usr/bin/espanso"), QString("2.2"), "/c", std::nullopt};
    EXPECT_EQ(M::espansoRow(installed, true, 1, std::nullopt, &start).subtitle, "1 replacements loaded");
    // Without a count there is no subtitle at all, which differs from an empty one.
    EXPECT_EQ(M::espansoRow(installed, true, std::nullopt, std::nullopt, &start).subtitle, std::nullopt);
    EXPECT_EQ(M::espansoRow(installed, false, std::nullopt, QString("no display"), &start).subtitle, "Couldn't start: no display");
    EXPECT_TRUE(start);

    EXPECT_EQ(M::layoutRow(std::nullopt).title, "No Layout Yet");
    EXPECT_EQ(M::layoutRow(KanataLevel::pro).subtitle, "Home row modifiers and extra layers.");
}

TEST(KeyboardSetupModel, ManagedFooterNamesTheLinkTarget) {
    QTemporaryDir dir;
    writeFileBytes(dir.filePath("dotfiles/kanata.kbd"), "x");
    ASSERT_TRUE(QFile::link(dir.filePath("dotfiles/kanata.kbd"), dir.filePath("kanata.kbd")));
    // The second argument acts as the home folder: the link's target lies under it, so that part
    // of the path becomes "~". A plain file, as in the next check, gets no footer.
    EXPECT_EQ(M::managedFooter(dir.filePath("kanata.kbd"), dir.path()), "Managed in ~/dotfiles/kanata.kbd");
    EXPECT_EQ(M::managedFooter(dir.filePath("dotfiles/kanata.kbd"), dir.path()), std::nullopt);
}

TEST(KeyboardSetupModel, TryProPageFollowsThePhase) {
    using P = KanataProTrial::Phase;
    EXPECT_EQ(M::proStatusRow(P::of(P::Kind::applying)).title, "Loading Pro…");
    EXPECT_EQ(M::proStatusRow(P::of(P::Kind::waitingForFallback)).title, "Try It Now");
    EXPECT_EQ(M::proStatusRow(P::failed("because")).subtitle, "because");
    EXPECT_EQ(M::proCancelLabel(P::failed("x")), "Close");
    EXPECT_EQ(M::proCancelLabel(P::of(P::Kind::verified)), "Cancel");
    // Two separate questions: whether Keep is shown, which a failed trial denies, and whether it
    // can be used, which waiting for the fallback denies and a verified trial allows.
    EXPECT_FALSE(M::proShowsKeep(P::failed("x")));
    EXPECT_FALSE(M::proCanKeep(P::of(P::Kind::waitingForFallback)));
    EXPECT_TRUE(M::proCanKeep(P::of(P::Kind::verified)));
}
