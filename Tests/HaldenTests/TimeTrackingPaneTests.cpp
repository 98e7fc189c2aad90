// The time-tracking settings pane offscreen against a fake dashboard on 127.0.0.1: the check on every showing and on
// "Check", the module's answers in the Connection row, overlapping checks, and the fields stored as typed.
#include "CommandPalette/Integrations/TimeTrackingModule.h"
#include "Halden/Settings/Integrations/TimeTrackingPane.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Support/FakeHTTPServer.h"
#include "Support/TestFolders.h"

#include <QTest>

#include <gtest/gtest.h>

#include <future>

namespace {

using Kind = TimeTrackingPaneModel::Connection::Kind;

struct TimeTrackingPaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    FakeHTTPServer server;
    HaldenHUD display; // the module's, shown nowhere
    std::shared_ptr<TimeTrackingModule> module;
    std::unique_ptr<TimeTrackingPane> pane;

    explicit TimeTrackingPaneFixture(bool withModule = true) {
        config.updateConfig([&](HaldenConfig& c) { c.timeTracking.baseURL = server.url().toString(); });
        if (withModule) {
            TimeTrackingModule::Dependencies d;
            d.now = [] { return QDateTime::currentDateTime(); };
            d.hud = &display;
            d.timeoutMs = 3000;
            module = std::make_shared<TimeTrackingModule>(d);
        }
        pane = std::make_unique<TimeTrackingPane>(config, module);
    }
    void setURL(const QString& url) {
        config.updateConfig([&](HaldenConfig& c) { c.timeTracking.baseURL = url; });
    }
    // Shows the pane (which checks) and waits for the check to end.
    QString showAndSettle() {
        pane->show();
        settle();
        return status();
    }
    void settle() { EXPECT_TRUE(waitUntil([&] { return pane->connection().kind != Kind::checking; }, 8000)); }
    QString status() const { return pane->connectionRow()->statusText(); }
    QColor iconColour() const { return pane->connectionRow()->icon()->resolvedColor(); }
    QColor colour(const QNColorToken& token) const { return token(pane->connectionRow()->icon()); }
};

} // namespace

TEST(TimeTrackingPane, ShowsTheDashboardsAnswerInTheModulesWords) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QByteArray contentType;
        QString shown;
        Kind kind;
    };
    const Case cases[] = {
        {"name", 200, R"({"login":"ada","name":"Ada Lovelace"})", "application/json", "Connected as Ada Lovelace", Kind::connected},
        {"null name", 200, R"({"login":"ada","name":null})", "application/json", "Connected as ada", Kind::connected},
        {"no name", 200, R"({"login":"ada"})", "application/json", "Connected as ada", Kind::connected},
        {"unknown account", 403, R"({"detail":"x"})", "application/json", "Brenmark doesn't know this Tailscale account", Kind::failed},
        {"detail", 500, R"({"detail":"x"})", "application/json", "x", Kind::failed},
        {"HTML page", 502, "<html><body>Bad gateway</body></html>", "text/html", "Brenmark answered with error 502", Kind::failed},
        {"plain text", 500, "  database down \n", "text/plain", "database down", Kind::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeTrackingPaneFixture f;
        f.server.script("GET", "/api/me", {{c.status, c.body, c.contentType}});
        EXPECT_EQ(f.showAndSettle(), c.shown);
        EXPECT_EQ(f.pane->connection().kind, c.kind);
        if (c.kind == Kind::connected) {
            EXPECT_EQ(f.pane->connectionRow()->icon()->name(), "checkmark.circle.fill");
            EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::green));
        } else {
            EXPECT_EQ(f.pane->connectionRow()->icon()->name(), "exclamationmark.triangle.fill");
            EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::orange));
        }
    }
}

TEST(TimeTrackingPane, ChecksTheStoredURLAsItIs) {
    struct Case {
        const char* name;
        QString url; // "%1" is the server's address
        QString shown;
        QByteArray path; // where the request went; empty: none was sent
    };
    const Case cases[] = {
        // Inside Settings the pane asks for the URL in its own field, not "in Settings".
        {"empty: never the default", "", "Enter the Dashboard URL above, starting with http:// or https://", ""},
        {"no scheme", "dashboard.local", "Enter the Dashboard URL above, starting with http:// or https://", ""},
        {"other scheme", "ftp://dashboard.local", "Enter the Dashboard URL above, starting with http:// or https://", ""},
        {"surrounding blanks", "  %1  ", "Connected as ada", "/api/me"},
        {"a path", "%1/team", "Connected as ada", "/team/api/me"},
        {"a path with a trailing slash", "%1/team/", "Connected as ada", "/team/api/me"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeTrackingPaneFixture f;
        f.server.setHandler([](const FakeHTTPServer::Request&) { return FakeHTTPServer::Reply{200, R"({"login":"ada"})"}; });
        f.setURL(c.url.contains("%1") ? c.url.arg(f.server.url().toString()) : c.url);
        EXPECT_EQ(f.showAndSettle(), c.shown);
        const auto requests = f.server.requests();
        if (c.path.isEmpty()) {
            EXPECT_TRUE(requests.isEmpty());
        } else {
            ASSERT_EQ(requests.size(), 1);
            EXPECT_EQ(requests[0].method, "GET");
            EXPECT_EQ(requests[0].path, c.path);
        }
        EXPECT_EQ(f.config.config().timeTracking.baseURL, c.url.contains("%1") ? c.url.arg(f.server.url().toString()) : c.url)
            << "a check writes nothing";
    }
}

TEST(TimeTrackingPane, ChecksOnEveryShowingAndOnCheckButNeverTwiceFromTheButton) {
    TimeTrackingPaneFixture f;
    EXPECT_EQ(f.status(), "Checks who the dashboard thinks you are.");
    EXPECT_EQ(f.server.requestCount(), 0) << "nothing is checked before the pane is shown";
    f.server.script("GET", "/api/me", {{200, R"({"login":"ada"})", "application/json", 300}});
    f.pane->show();
    EXPECT_EQ(f.status(), "Checking…");
    EXPECT_FALSE(f.pane->connectionRow()->spinner()->isHidden());
    EXPECT_FALSE(f.pane->connectionRow()->button()->isEnabled());
    f.settle();
    EXPECT_EQ(f.status(), "Connected as ada");
    EXPECT_TRUE(f.pane->connectionRow()->spinner()->isHidden());
    EXPECT_TRUE(f.pane->connectionRow()->button()->isEnabled());

    // Shown again: "Checking…" at once and a fresh request.
    f.pane->hide();
    f.pane->show();
    EXPECT_EQ(f.status(), "Checking…");
    f.settle();
    EXPECT_EQ(f.server.requestCount(), 2);

    QTest::mouseClick(f.pane->connectionRow()->button(), Qt::LeftButton);
    EXPECT_EQ(f.status(), "Checking…");
    QTest::mouseClick(f.pane->connectionRow()->button(), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.server.requestCount(), 3);
}

TEST(TimeTrackingPane, OverlappingChecksEachApplyAndTheLastToEndDecides) {
    std::atomic<int> served = 0; // before the fixture, so it outlives the server that counts with it
    TimeTrackingPaneFixture f;
    // After the fixture, so that it goes first: a test that stops early lets the held answer go.
    std::promise<void> fastShown;
    // The first check is answered once the second's answer shows, the second at once.
    f.server.setHandler([&served, held = fastShown.get_future().share()](const FakeHTTPServer::Request&) {
        if (++served > 1) return FakeHTTPServer::Reply{200, R"({"login":"fast"})"};
        held.wait();
        return FakeHTTPServer::Reply{200, R"({"login":"slow"})"};
    });
    f.pane->show();
    ASSERT_TRUE(waitUntil([&] { return f.server.requestCount() == 1; }));
    f.pane->hide();
    f.pane->show();
    ASSERT_TRUE(waitUntil([&] { return f.status() == "Connected as fast"; })) << f.status().toStdString();
    fastShown.set_value();
    ASSERT_TRUE(waitUntil([&] { return f.status() == "Connected as slow"; })) << f.status().toStdString();
}

TEST(TimeTrackingPane, StoresTheFieldsAsTypedAndKeepsTheResultWhileEditing) {
    TimeTrackingPaneFixture f;
    f.server.script("GET", "/api/me", {{200, R"({"login":"ada"})"}});
    f.showAndSettle();
    QNLineEdit* url = f.pane->baseURLField()->field();
    EXPECT_EQ(url->placeholder(), TimeTrackingConfig::defaultBaseURL());
    url->selectAll();
    QTest::keyClicks(url, " http://x ");
    EXPECT_EQ(f.config.config().timeTracking.baseURL, " http://x ");
    EXPECT_EQ(f.status(), "Connected as ada") << "editing leaves the last result";

    EXPECT_EQ(f.pane->advanced()->id(), "timeTracking");
    QNLineEdit* trigger = f.pane->triggerRow()->field();
    EXPECT_EQ(trigger->text(), "tt ");
    EXPECT_EQ(trigger->placeholder(), "tt");
    trigger->selectAll();
    QTest::keyClick(trigger, Qt::Key_Backspace);
    EXPECT_EQ(f.config.config().search.trigger(TimeTrackingConfig::paletteEntry()), "");
    EXPECT_TRUE(trigger->isPlaceholderShown());
    QTest::keyClicks(trigger, "log ");
    EXPECT_EQ(f.config.config().search.trigger(TimeTrackingConfig::paletteEntry()), "log ");
    EXPECT_EQ(f.server.requestCount(), 1) << "edits do not check";
}

TEST(TimeTrackingPane, WithoutItsModuleItSaysSoAndIsTheSectionsPane) {
    TimeTrackingPaneFixture f(false);
    EXPECT_EQ(f.showAndSettle(), "Integration is unavailable");
    EXPECT_EQ(f.server.requestCount(), 0);
    EXPECT_TRUE(f.pane->connectionRow()->button()->isEnabled());

    std::unique_ptr<QWidget> fromTable(SettingsPanes::detailPane(SettingsSections::timeTracking, {f.config, {}}));
    EXPECT_NE(dynamic_cast<TimeTrackingPane*>(fromTable.get()), nullptr);
    const QStringList known = SymbolIcons::knownSymbols();
    for (const char* symbol : {"globe", "network", "checkmark.circle.fill", "exclamationmark.triangle.fill"})
        EXPECT_TRUE(known.contains(QString::fromLatin1(symbol))) << symbol;
}
