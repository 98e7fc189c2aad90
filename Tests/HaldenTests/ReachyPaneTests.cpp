// The Reachy settings pane offscreen against a fake agent on 127.0.0.1: when "Test" can be pressed, the module's
// report or error in the Connection row, the volume behaviour with its ceiling, and the pane without its module.
#include "CommandPalette/Integrations/ReachyModule.h"
#include "Halden/Settings/Integrations/ReachyPane.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Support/FakeHTTPServer.h"
#include "Support/TestFolders.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

const QByteArray healthy = R"({"ok":true,"ready":true,"robot":{"connected":true,"health_state":"ok","backend_ready":true}})";
const QByteArray voiceIdle = R"({"phase":"idle","running":true})";
// What healthy and voiceIdle give together: health_state and backend_ready show up in the robot
// part, the phase in the voice part.
const QString connectedSummary = QStringLiteral("Process: live · Agent: ready · Robot: connected, ok, backend ready · Voice: idle");

// The pane and the module are declared last and so destroyed first, while the config, server and
// HUD they were given still exist. The module holds &display as a plain pointer, so the fixture
// must not be moved.
struct ReachyPaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    FakeHTTPServer server;
    HaldenHUD display; // the module's, shown nowhere
    std::shared_ptr<ReachyModule> module;
    std::unique_ptr<ReachyPane> pane;

    // setup runs after the server's address is stored, so it can replace it, and before the module
    // and pane are built, so both start from its values.
    explicit ReachyPaneFixture(bool withModule = true, const std::function<void(ReachyConfig&)>& setup = {}) {
        config.updateConfig([&](HaldenConfig& c) {
            c.reachy.baseURL = server.url().toString();
            if (setup) setup(c.reachy);
        });
        if (withModule) {
            ReachyModule::Dependencies d = ReachyModule::Dependencies::standard();
            d.hud = &display;
            // A null volume keeps the module away from the computer's real output.
            d.audio = [] { return std::shared_ptr<OutputVolume>(); };
            module = std::make_shared<ReachyModule>(d);
            module->apply(config.config().reachy);
        }
        // With withModule false the pane gets a null module, the case the last test covers.
        pane = std::make_unique<ReachyPane>(config, module);
        pane->show();
    }
    // Voice answers 200 whatever the health status is, so a failure shown in the pane comes from
    // the health request.
    void agent(int healthStatus, const QByteArray& health, const QByteArray& voice = voiceIdle) {
        server.script("GET", "/api/health", {{healthStatus, health}});
        server.script("GET", "/api/voice", {{200, voice}});
    }
    void setURL(const QString& url) {
        QNLineEdit* field = pane->baseURLField()->field();
        // Selecting everything makes the keys replace the old address. Typing an empty string
        // sends no key at all, so clearing needs a Backspace on the selection.
        field->selectAll();
        if (url.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
        else QTest::keyClicks(field, url);
    }
    QNSettingsAccentButton* button() const { return pane->connectionRow()->button(); }
    QString status() const { return pane->connectionRow()->statusText(); }
    QColor iconColour() const { return pane->connectionRow()->icon()->resolvedColor(); }
    // A token is resolved against a widget; using the icon itself makes the result comparable with
    // iconColour().
    QColor colour(const QNColorToken& token) const { return token(pane->connectionRow()->icon()); }
    // Clicks and waits until the pane is no longer testing. A failed wait leaves just this helper,
    // not the calling test, so the checks after it still run.
    void test() {
        QTest::mouseClick(button(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !pane->isTesting(); }, 8000));
    }
    // Reads the config and not the field, so it shows what the pane has actually saved.
    ReachyConfig stored() const { return config.config().reachy; }
};

} // namespace

TEST(ReachyPane, TestIsPressableForAnyStoredAddress) {
    ReachyPaneFixture f;
    EXPECT_EQ(f.status(), "Not tested");
    EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::orange));
    EXPECT_TRUE(f.button()->isEnabled());

    // Just the empty address disables the button. The pane does not judge the text: a lone "h"
    // enables it again.
    f.setURL("");
    EXPECT_EQ(f.stored().baseURL, "");
    EXPECT_FALSE(f.button()->isEnabled());
    f.setURL("h");
    EXPECT_TRUE(f.button()->isEnabled());

    // Blanks are an address: the module answers that nothing usable is configured.
    f.setURL("   ");
    EXPECT_EQ(f.stored().baseURL, "   ");
    EXPECT_TRUE(f.button()->isEnabled());
    f.test();
    EXPECT_EQ(f.status(), "Reachy is not configured");

    // A well-formed URL with a scheme the module does not take. The request count then covers the
    // blank address as well: neither reached the server.
    f.setURL("ftp://127.0.0.1/");
    f.test();
    EXPECT_EQ(f.status(), "Reachy is not configured");
    EXPECT_EQ(f.server.requestCount(), 0);
}

TEST(ReachyPane, ShowsTheReportOrTheErrorInTheModulesWords) {
    struct Case {
        const char* name;
        int healthStatus;
        QByteArray health;
        QString shown;
        bool ok;
    };
    // The agent's own error text wins over the status code, which is named when there is no text,
    // as in "(HTTP 500)". "[1]" is valid JSON with status 200 but still fails, because an object
    // is expected.
    const Case cases[] = {
        {"healthy", 200, healthy, connectedSummary, true},
        {"error text", 503, R"({"error":"robot asleep"})", "robot asleep", false},
        {"error without text", 500, "", "Reachy request failed (HTTP 500)", false},
        {"not an object", 200, "[1]", "Reachy returned an invalid response", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so the request counts below start at zero.
        ReachyPaneFixture f;
        f.agent(c.healthStatus, c.health);
        f.test();
        EXPECT_EQ(f.status(), c.shown);
        EXPECT_EQ(f.pane->connectionRow()->icon()->name(), c.ok ? "checkmark.circle.fill" : "network");
        EXPECT_EQ(f.iconColour(), f.colour(c.ok ? QNSystemColors::green : QNSystemColors::orange));
        EXPECT_EQ(f.server.requests("/api/health").size(), 1);
        // Voice is asked once even when health failed, so the two requests do not depend on each
        // other's success.
        EXPECT_EQ(f.server.requests("/api/voice").size(), 1);
    }
}

TEST(ReachyPane, ATestKeepsTheLastOutcomeUntilItsOwnArrives) {
    ReachyPaneFixture f;
    f.agent(500, R"({"error":"down"})");
    f.test();
    EXPECT_EQ(f.status(), "down");

    f.server.script("GET", "/api/health", {{200, healthy, "application/json", 300}});
    // Clicked here without test(), which would wait for the end and miss the state in between: old
    // text, spinner shown, button disabled.
    QTest::mouseClick(f.button(), Qt::LeftButton);
    EXPECT_EQ(f.status(), "down");
    EXPECT_FALSE(f.pane->connectionRow()->spinner()->isHidden());
    EXPECT_FALSE(f.button()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !f.pane->isTesting(); }));
    EXPECT_EQ(f.status(), connectedSummary);
    EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::green));
    EXPECT_TRUE(f.pane->connectionRow()->spinner()->isHidden());

    // A different text from the first error, so a leftover "down" could not pass for the new
    // outcome.
    f.agent(500, R"({"error":"down again"})");
    f.test();
    EXPECT_EQ(f.status(), "down again");
    EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::orange));

    // A pane built afresh starts untested.
    ReachyPane again(f.config, f.module);
    // The module is the one that has just been tested, so the outcome belongs to the pane and is
    // not read back from the module.
    EXPECT_EQ(again.connectionRow()->statusText(), "Not tested");
}

TEST(ReachyPane, TheCeilingShowsOnlyWhileLoweringTheVolume) {
    ReachyPaneFixture f;
    EXPECT_EQ(f.pane->advanced()->id(), "reachy");
    QStringList labels;
    for (const QNOption& o : ReachyPaneModel::behaviorOptions()) labels << o.label;
    EXPECT_EQ(labels, (QStringList{"None", "Lower this computer's volume while talking"}));
    // isHidden() tells the widget's own flag, so the check does not depend on whether the section
    // around it is open.
    EXPECT_TRUE(f.pane->ceilingStepper()->isHidden());
    EXPECT_TRUE(f.pane->ceilingDivider()->isHidden());

    // Sends the signal a user's choice would send; the picker carries the enum as an int.
    Q_EMIT f.pane->behaviorPicker()->selectionEdited(int(ReachyMusicBehavior::lowerMacVolume));
    EXPECT_EQ(f.stored().musicBehavior, ReachyMusicBehavior::lowerMacVolume);
    EXPECT_FALSE(f.pane->ceilingStepper()->isHidden());
    EXPECT_FALSE(f.pane->ceilingDivider()->isHidden());
    // No setup was passed, so 20 is the config's default. One step adds 5, hence 25 below.
    EXPECT_EQ(f.pane->ceilingStepper()->readoutText(), "20 %");
    f.pane->ceilingStepper()->stepUp();
    EXPECT_EQ(f.stored().duckVolumePercent, 25);

    Q_EMIT f.pane->behaviorPicker()->selectionEdited(int(ReachyMusicBehavior::none));
    EXPECT_TRUE(f.pane->ceilingStepper()->isHidden());
    EXPECT_EQ(f.stored().duckVolumePercent, 25) << "hiding keeps the value";
    Q_EMIT f.pane->behaviorPicker()->selectionEdited(int(ReachyMusicBehavior::lowerMacVolume));
    EXPECT_EQ(f.pane->ceilingStepper()->value(), 25);
}

TEST(ReachyPane, StoredCeilingsOutsideTheRangeShowClamped) {
    struct Case {
        qint64 stored;
        qint64 shown;
        qint64 afterStepDown;
    };
    // Stepping starts from the clamped value: 150 shows as 100 and goes to 95, not 145. -5 shows
    // as 0 and stays there, as the lower end stops it.
    for (const Case c : {Case{150, 100, 95}, Case{-5, 0, 0}, Case{100, 100, 95}}) {
        SCOPED_TRACE(c.stored);
        ReachyPaneFixture f(true, [&](ReachyConfig& r) {
            r.musicBehavior = ReachyMusicBehavior::lowerMacVolume;
            r.duckVolumePercent = c.stored;
        });
        EXPECT_EQ(f.pane->ceilingStepper()->value(), c.shown);
        f.pane->ceilingStepper()->stepDown();
        EXPECT_EQ(f.pane->ceilingStepper()->value(), c.afterStepDown);
    }
}

TEST(ReachyPane, WithoutItsModuleItSaysSoAndSendsNothing) {
    ReachyPaneFixture f(false);
    // The button works without a module too; the test ends with a message in the status row
    // instead of a request.
    f.test();
    EXPECT_EQ(f.status(), "Integration is unavailable");
    EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::orange));
    EXPECT_EQ(f.server.requestCount(), 0);
    EXPECT_EQ(f.stored().baseURL, f.server.url().toString());

    // The pane built through the settings table gets no module either. It has no parent, so the
    // unique_ptr owns it, and the cast shows that the table picks this pane for the section.
    std::unique_ptr<QWidget> fromTable(SettingsPanes::detailPane(SettingsSections::reachy, {f.config, {}}));
    EXPECT_NE(dynamic_cast<ReachyPane*>(fromTable.get()), nullptr);
    // Symbols are looked up by name, so a misspelt one would not show up when compiling; this list
    // catches it.
    const QStringList known = SymbolIcons::knownSymbols();
    for (const char* symbol : {"globe", "network", "checkmark.circle.fill", "speaker.wave.2", "speaker.wave.1"})
        EXPECT_TRUE(known.contains(QString::fromLatin1(symbol))) << symbol;
}
