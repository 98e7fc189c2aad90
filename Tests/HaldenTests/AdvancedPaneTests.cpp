// The Advanced pane offscreen: its switches, copying the recent log, the usage analytics rows and page, the
// feedback connection test against a recording feedback fake (and once against the fake feedback server with the
// real service and kit), export, import and reset through their panels and alerts, and the version line.
#include "Halden/Feedback/FeedbackService.h"
#include "Halden/Settings/Advanced/AdvancedPane.h"
#include "Halden/Settings/Advanced/AdvancedPaneModel.h"
#include "Halden/Settings/Advanced/FeedbackCard.h"
#include "Halden/Settings/Advanced/FeedbackConnection.h"
#include "Halden/Settings/Analytics/AnalyticsView.h"
#include "Halden/Settings/Integrations/ConnectionRow.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/Services/UsageAnalytics.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Sheets/QNAlert.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Support/FakeFeedbackServer.h"
#include "Support/FakeLogSource.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeSecretStore.h"
#include "Support/TestFolders.h"
#include "VododoziZer/VododoziZer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace APM = AdvancedPaneModel;
using Save = FeedbackService::SaveResult;

namespace {

// Records what the pane asks; saves and checks answer when the test says.
class FakeFeedback : public FeedbackConnection {
public:
    std::optional<QString> tokenOrigin() const override { return origin; }
    bool isAvailable() const override { return available; }
    KeyringRead::State keyringState() const override { return keyring; }
    // Keeps the callback instead of calling it, so the card stays in its saving state until
    // finishSave. The token is stored as it was passed, which lets a test see that the card
    // trimmed it.
    void saveToken(const QString& token, std::function<void(SaveResult)> done) override {
        saved << token;
        pendingSave = std::move(done);
    }
    // Counts the call and ignores the flag; the tests care that it happened between a save and a
    // check.
    void apply(bool) override { ++applies; }
    void canSubmit(std::function<void(bool)> done) override {
        ++checks;
        pendingCheck = std::move(done);
    }
    // Empties the slot before calling, so a callback that starts another save can fill it again
    // without being wiped. A save must be pending: calling an empty std::function throws.
    void finishSave(SaveResult result) { std::exchange(pendingSave, {})(result); }
    // Works like finishSave and needs a check in progress. A test that calls it therefore also
    // proves that the card asked for one.
    void finishCheck(bool ok) { std::exchange(pendingCheck, {})(ok); }
    // Stores the value before it signals, so a listener that reads tokenOrigin() in its slot gets
    // the new origin. Assigning the field directly would tell nobody.
    void setOrigin(std::optional<QString> o) {
        origin = std::move(o);
        Q_EMIT changed();
    }

    std::optional<QString> origin;
    bool available = true;
    KeyringRead::State keyring = KeyringRead::State::answered;
    QStringList saved;
    int applies = 0;
    int checks = 0;
    // These two hold the answers still owed to the card. A second request before the first is
    // finished would replace the earlier callback.
    std::function<void(SaveResult)> pendingSave;
    std::function<void(bool)> pendingCheck;
};

// A fixed clock, so the start of the log window is exact: 14:00 less 300 seconds is 13:55.
const QDateTime now(QDate(2024, 5, 6), QTime(14, 0));

// The pane over a temporary folder with fakes around it. The order of the members matters: the
// folder comes first because the config and the analytics take their paths from it, and the pane
// comes last so that it is destroyed while the objects it refers to still exist. The environment's
// callbacks capture `this`, so a fixture has to stay where it was built.
struct AdvancedFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    UsageAnalytics analytics{folder.file(QStringLiteral("analytics.jsonl")), [] { return true; }, 3600 * 1000};
    QNSettingsPageNavigation navigation;
    std::shared_ptr<FakeFeedback> feedback = std::make_shared<FakeFeedback>();
    std::shared_ptr<FakeLogSource> logs = std::make_shared<FakeLogSource>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    // What the file panels answer; nullopt stands for a cancelled panel. The callbacks read these
    // when called, so a test may set them after the pane is built.
    std::optional<QString> exportTarget, importSource;
    std::unique_ptr<AdvancedPane> pane;

    // `connection` builds the feedback side over the pane's configuration; none: the recording fake.
    explicit AdvancedFixture(const std::function<std::shared_ptr<FeedbackConnection>(ConfigManager&)>& connection = {}) {
        AdvancedPane::Environment environment;
        environment.analytics = &analytics;
        environment.analyticsPage.installedAppName = [](const QString&) { return std::nullopt; };
        // With a connection passed in, the pane never sees the recording fake, and the counters in
        // `feedback` stay at zero.
        environment.feedback = connection ? connection(config) : feedback;
        environment.logs = logs;
        environment.pasteboard = pasteboard;
        environment.now = [] { return now; };
        environment.chooseExportFile = [this](QWidget*) { return exportTarget; };
        environment.chooseImportFile = [this](QWidget*) { return importSource; };
        environment.version = QStringLiteral("0.1.0");
        environment.buildNumber = [] { return std::nullopt; };
        pane = std::make_unique<AdvancedPane>(config, environment);
        // Gives the pane a navigation that the test can inspect; pages it pushes are then found in
        // navigation.pages().
        QNSettingsPageNavigation::install(pane.get(), &navigation);
        pane->resize(800, 900);
        pane->show();
    }
    FeedbackCard* card() const { return pane->feedbackCard(); }
    QString status() const { return card()->connectionRow()->statusText(); }
    QNSettingsAccentButton* testButton() const { return card()->connectionRow()->button(); }
    QString placeholder() const { return card()->tokenField()->field()->placeholder(); }
    // Replaces the token through key events, as a user would. An empty text just clears the field.
    void typeToken(const QString& text) {
        QNLineEdit* field = card()->tokenField()->field();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        if (!text.isEmpty()) QTest::keyClicks(field, text);
    }
    // Writes the configuration instead of typing into the host field, so the card has to pick up
    // the change from the config.
    void setHost(const QString& host) {
        config.updateConfig([&](HaldenConfig& c) { c.feedback.baseURL = host; });
    }
    // Clicks the import question's button `label` as a user does, and lets its answer run.
    void answerImport(const QString& label) {
        // The pointer turns null when the question is destroyed, which is what the wait below
        // looks for. A failed ASSERT in here ends this helper alone; the calling test goes on.
        QPointer<QNAlert> question = pane->importQuestion();
        ASSERT_NE(question, nullptr);
        QNButton* button = question->button(label);
        ASSERT_NE(button, nullptr) << "no button " << label.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !question; }));
        // The answer runs after the question has closed, so the events still queued are handled
        // before the caller looks at the result.
        QApplication::processEvents();
    }
    // Clicks the button of the alert shown now that carries `label`.
    void answerAlert(const QString& label) {
        QMessageBox* box = pane->alert();
        ASSERT_NE(box, nullptr);
        // A button's text may carry an & for its mnemonic, so it is stripped from a copy of the
        // text before comparing.
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove(u'&') == label) {
                b->click();
                // Returns at once, because the click may close the alert and the loop must not go
                // on over its buttons.
                return;
            }
        FAIL() << "no button " << label.toStdString();
    }
};

TEST(AdvancedPane, SwitchesWriteTheGeneralSection) {
    AdvancedFixture f;
    EXPECT_EQ(f.pane->pane()->titleLabel()->text(), QStringLiteral("Advanced"));
    EXPECT_TRUE(f.pane->pane()->isFullWidth());
    QTest::mouseClick(f.pane->debugLoggingToggle()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(f.config.config().general.debugLogging);
    QTest::mouseClick(f.pane->fuzzyExplorerToggle()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(f.config.config().general.enableFuzzyExplorer);
    // The click above had switched this on, so the toggle showing off proves that it follows a
    // change made outside the pane.
    f.config.updateConfig([](HaldenConfig& c) { c.general.debugLogging = false; });
    EXPECT_FALSE(f.pane->debugLoggingToggle()->isOn());
    // A build without a build number shows the version alone.
    EXPECT_EQ(f.pane->versionLabel()->text(), QStringLiteral("0.1.0"));
}

TEST(AdvancedPane, CopyRecentLogsCopiesOurLinesOfTheLastFiveMinutes) {
    AdvancedFixture f;
    const QString ours = QStringLiteral("2024-05-06T13:58:00.000 info com.quorlin.app.Shell: started");
    const QString debug = QStringLiteral("2024-05-06T13:58:01.000 debug com.quorlin.app.Shell: detail");
    // Three lines come back and two are copied: the qt.qpa.xcb line is dropped for its category,
    // while the debug line of the app stays, so the level does not decide.
    f.logs->setAnswer([&](const QDateTime&) {
        return Result<QStringList, QString>(QStringList{ours, QStringLiteral("2024-05-06T13:58:00.500 info qt.qpa.xcb: noise"), debug});
    });
    // A known text on the pasteboard gives the wait below something to see change, since the copy
    // may finish after the click returns.
    f.pasteboard->setPlainText(QStringLiteral("what the user had"));
    QTest::mouseClick(f.pane->copyLogsButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f.pasteboard->plainText() != QStringLiteral("what the user had"); }));
    EXPECT_EQ(f.pasteboard->plainText(), ours + u'\n' + debug);
    EXPECT_EQ(f.logs->asked.last(), now.addSecs(-300));
    QNLabel* subtitle = f.pane->copyLogsRow()->label()->subtitleLabel();
    EXPECT_EQ(subtitle->text(), APM::logsCopied);
    // The note goes away by itself, so the wait gets a longer limit than the default.
    ASSERT_TRUE(waitUntil([&] { return subtitle->text() == APM::copyLogsSubtitle; }, 4000));

    // A log that cannot be read copies nothing and says why for a while.
    f.logs->setAnswer([](const QDateTime&) { return Result<QStringList, QString>(failure(QStringLiteral("No such file or directory"))); });
    // The number of writes is compared rather than the text, because writing the same text again
    // would otherwise go unnoticed.
    const qint64 writes = f.pasteboard->writes;
    f.pane->copyRecentLogs();
    // Waits for the usual subtitle to be replaced, then checks the exact message, so a wrong
    // message fails with its text shown.
    ASSERT_TRUE(waitUntil([&] { return subtitle->text() != APM::copyLogsSubtitle; }));
    EXPECT_EQ(subtitle->text(), QStringLiteral("Couldn't read the log: No such file or directory"));
    EXPECT_EQ(f.pasteboard->writes, writes);
    ASSERT_TRUE(waitUntil([&] { return subtitle->text() == APM::copyLogsSubtitle; }, 4000));
}

TEST(AdvancedPane, AnalyticsRowsShowOnlyWhileRecordingIsOn) {
    AdvancedFixture f;
    EXPECT_FALSE(f.pane->analyticsToggle()->isOn());
    EXPECT_TRUE(f.pane->analyticsRows()->isHidden());
    QTest::mouseClick(f.pane->analyticsToggle()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(f.config.config().general.enableAnalytics);
    ASSERT_TRUE(waitUntil([&] { return f.pane->analyticsRows()->isVisible(); }));
    EXPECT_EQ(f.pane->dataPathLabel()->toolTip(), f.folder.file(QStringLiteral("analytics.jsonl")));
    // Switching off through the config must hide the rows as well, not just a click on the toggle.
    f.config.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = false; });
    EXPECT_FALSE(f.pane->analyticsToggle()->isOn());
    EXPECT_TRUE(f.pane->analyticsRows()->isHidden());
}

TEST(AdvancedPane, ViewAnalyticsPushesTheDashboard) {
    AdvancedFixture f;
    f.config.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = true; });
    // The test does not flush this event, yet the dashboard has to count it.
    f.analytics.recordEvent(QStringLiteral("palette.quorlin.settings.open"));
    QTest::mouseClick(f.pane->viewAnalyticsRow(), Qt::LeftButton);
    ASSERT_EQ(f.navigation.pages().size(), 1);
    auto* view = qobject_cast<AnalyticsView*>(f.navigation.pages().first().content.data());
    ASSERT_NE(view, nullptr);
    // No settings window is here to present the pushed page, so the test shows the view itself
    // before waiting for it to load.
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->isLoaded(); }));
    EXPECT_EQ(view->statistics().events().size(), 1);
    QTest::mouseClick(view->sheet()->cancelButton(), Qt::LeftButton);
    // Closing has to clear both sides: the navigation's list of pages and the pane's own record
    // that its page is presented.
    EXPECT_TRUE(f.navigation.pages().isEmpty());
    EXPECT_FALSE(f.pane->analyticsPage()->isPresented());
}

TEST(AdvancedPane, SaveAndTestWalksFromSavingToConnected) {
    AdvancedFixture f;
    f.setHost(QStringLiteral("https://feedback.example.com/q"));
    EXPECT_EQ(f.status(), APM::notTested);
    EXPECT_EQ(f.placeholder(), QStringLiteral("Paste your token"));
    EXPECT_EQ(f.testButton()->text(), QStringLiteral("Test"));
    // A host alone is not enough. With no saved token and none typed there is nothing to test.
    EXPECT_FALSE(f.testButton()->isEnabled());

    // The spaces are there to be trimmed: " tok " must reach saveToken as "tok".
    f.typeToken(QStringLiteral(" tok "));
    EXPECT_EQ(f.testButton()->text(), QStringLiteral("Save & Test"));
    ASSERT_TRUE(f.testButton()->isEnabled());
    QTest::mouseClick(f.testButton(), Qt::LeftButton);
    EXPECT_EQ(f.feedback->saved, QStringList{"tok"});
    // The fake has not answered yet, so the card is held here with its spinner showing and its
    // button off.
    EXPECT_EQ(f.status(), APM::saving);
    EXPECT_FALSE(f.card()->connectionRow()->spinner()->isHidden());
    EXPECT_FALSE(f.testButton()->isEnabled());
    // Return while a test runs does nothing.
    QTest::keyClick(f.card()->tokenField()->field(), Qt::Key_Return);
    EXPECT_EQ(f.feedback->saved.size(), 1);

    f.feedback->setOrigin(QStringLiteral("https://feedback.example.com:443"));
    f.feedback->finishSave(Save::saved);
    // A saved token leaves the field, which is also why the button goes back from "Save & Test" to
    // "Test".
    EXPECT_TRUE(f.card()->tokenField()->text().isEmpty());
    EXPECT_EQ(f.status(), APM::checking);
    // One apply and one check follow the save; the check is then answered by hand below.
    EXPECT_EQ(f.feedback->applies, 1);
    ASSERT_EQ(f.feedback->checks, 1);
    f.feedback->finishCheck(true);
    EXPECT_EQ(f.status(), QStringLiteral("✓ Connected"));
    EXPECT_TRUE(f.card()->connectionRow()->spinner()->isHidden());
    EXPECT_EQ(f.placeholder(), QStringLiteral("Saved in the keyring"));
    EXPECT_EQ(f.testButton()->text(), QStringLiteral("Test"));
    EXPECT_TRUE(f.testButton()->isEnabled());

    // Test again with the saved token; Return starts it too. The server refuses this time.
    QTest::keyClick(f.card()->tokenField()->field(), Qt::Key_Return);
    // The field is empty now, so this run goes straight to the check and the count of saves stays
    // at one.
    EXPECT_EQ(f.feedback->saved.size(), 1);
    f.feedback->finishCheck(false);
    EXPECT_EQ(f.status(), QStringLiteral("Can't send feedback. Check the host and token."));
}

TEST(AdvancedPane, ATokenOfSpacesOnlyTestsAndAnUnavailableServiceAsksNobody) {
    AdvancedFixture f;
    f.setHost(QStringLiteral("https://feedback.example.com"));
    // Set before the click, because the card looks at it during the run to decide whether a check
    // is worth asking for.
    f.feedback->available = false;
    f.typeToken(QStringLiteral("   "));
    // The label goes by the raw text, three spaces, while the save goes by the trimmed text, which
    // is empty. So the button offers to save and yet nothing is saved.
    EXPECT_EQ(f.testButton()->text(), QStringLiteral("Save & Test"));
    QTest::mouseClick(f.testButton(), Qt::LeftButton);
    EXPECT_TRUE(f.feedback->saved.isEmpty());
    EXPECT_EQ(f.feedback->applies, 1);
    // The service is applied but not asked, and the status goes straight to the failure text
    // without a finishCheck.
    EXPECT_EQ(f.feedback->checks, 0);
    EXPECT_EQ(f.status(), APM::cannotSend);
}

TEST(AdvancedPane, TokenSaveFailuresKeepTheTokenAndSayWhy) {
    const struct {
        Save result;
        const char* text;
    } cases[] = {
        {Save::noHost, "Enter the feedback host first."},
        {Save::insecureHost, "Use an https address for the feedback host."},
        {Save::keyringFailed, "Couldn't save the token in the keyring."},
        {Save::keyringLocked, "Unlock the keyring to save the token."},
        {Save::keyringUnavailable, "The keyring is not available on this system."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new fixture for each result, so no status or token is left over from the case before.
        AdvancedFixture f;
        f.typeToken(QStringLiteral("secret"));
        f.pane->feedbackCard()->saveAndTestFeedback();
        // The fake hands back whatever result it is given, so all five texts can be checked
        // without setting up a host or a keyring that would cause them.
        f.feedback->finishSave(c.result);
        EXPECT_EQ(f.status().toStdString(), c.text);
        // The token stays in the field so the user can try again without pasting it a second time,
        // and the run ends without a check.
        EXPECT_EQ(f.card()->tokenField()->text(), QStringLiteral("secret"));
        EXPECT_FALSE(f.card()->isTesting());
        EXPECT_EQ(f.feedback->checks, 0);
        EXPECT_TRUE(f.testButton()->isEnabled());
    }
}

TEST(AdvancedPane, ATokenSavedForAnotherHost) {
    AdvancedFixture f;
    // The saved token belongs to a.example.com and the host below is b.example.com, so the card
    // must not offer to test with it.
    f.feedback->setOrigin(QStringLiteral("https://a.example.com:443"));
    f.setHost(QStringLiteral("https://b.example.com/feedback"));
    EXPECT_EQ(f.placeholder(), QStringLiteral("Enter it again for this host"));
    EXPECT_EQ(f.status(), APM::otherHost);
    EXPECT_FALSE(f.testButton()->isEnabled());
    // Any typed text counts as a new token for the current host, which lifts the mismatch until
    // the field is cleared again.
    f.typeToken(QStringLiteral("x"));
    EXPECT_EQ(f.status(), APM::notTested);
    EXPECT_TRUE(f.testButton()->isEnabled());
    f.typeToken(QString());
    // Back at the token's own host, in another spelling of the same origin.
    f.card()->hostField()->field()->setText(QString());
    QTest::keyClicks(f.card()->hostField()->field(), QStringLiteral("HTTPS://A.example.com:443/q"));
    // The configuration keeps the address as it was typed; the comparison with the token's origin
    // does not rewrite it.
    EXPECT_EQ(f.config.config().feedback.baseURL, QStringLiteral("HTTPS://A.example.com:443/q"));
    EXPECT_EQ(f.placeholder(), QStringLiteral("Saved in the keyring"));
    EXPECT_EQ(f.status(), APM::notTested);
    EXPECT_EQ(f.testButton()->text(), QStringLiteral("Test"));
    EXPECT_TRUE(f.testButton()->isEnabled());
}

TEST(AdvancedPane, SaveAndTestAgainstTheFeedbackServer) {
    FakeFeedbackServer server;
    // A keychain over a fake store, so the token is saved without touching the keyring of the
    // machine that runs the test.
    KeychainManager keychain(std::make_shared<FakeSecretStore>());
    // Declared out here because the connection is made over a reference to it, and filled in the
    // callback because it needs the config that the fixture owns.
    std::unique_ptr<FeedbackService> service;
    AdvancedFixture f([&](ConfigManager& config) {
        FeedbackService::Environment environment;
        environment.config = &config;
        environment.keychain = &keychain;
        service = std::make_unique<FeedbackService>(environment); // with the real kit
        return FeedbackConnection::over(*service);
    });
    QTest::keyClicks(f.card()->hostField()->field(), server.host().toString());
    EXPECT_EQ(f.config.config().feedback.baseURL, server.host().toString());
    f.typeToken(QStringLiteral("t0k3n"));
    QTest::mouseClick(f.testButton(), Qt::LeftButton);
    // Nothing is answered by hand here: the save and the request to the server run for real, so
    // the test waits with a generous limit until the card is done.
    ASSERT_TRUE(waitUntil([&] { return !f.card()->isTesting(); }, 20'000));
    EXPECT_EQ(f.status(), QStringLiteral("✓ Connected"));
    ASSERT_FALSE(server.requests("config").isEmpty());
    // Looks at the last request, since the server may have been asked for its config more than
    // once. The typed token has to arrive as the bearer token.
    EXPECT_EQ(server.requests("config").last().authorization, "Bearer t0k3n");
    EXPECT_TRUE(service->isAvailable());
    EXPECT_EQ(f.placeholder(), QStringLiteral("Saved in the keyring"));
    // The pane goes first, then the kit is set back to no configuration. The kit is configured
    // without an object of its own, so nothing in this test's scope would undo it.
    f.pane.reset();
    VododoziZer::configure(std::nullopt);
}

TEST(AdvancedPane, ResetAndClearAskFirst) {
    AdvancedFixture f;
    // Flips whatever the default is instead of naming a value, so the test holds if the default
    // changes: different from the default means not reset, equal means reset.
    f.config.updateConfig([](HaldenConfig& c) { c.tasks.enabled = !HaldenConfig().tasks.enabled; });
    QTest::mouseClick(f.pane->resetButton(), Qt::LeftButton);
    ASSERT_NE(f.pane->alert(), nullptr);
    EXPECT_EQ(f.pane->alert()->text(), QStringLiteral("Reset to Basic Configuration?"));
    f.answerAlert(QStringLiteral("Cancel"));
    EXPECT_NE(f.config.config().tasks.enabled, HaldenConfig().tasks.enabled);
    QTest::mouseClick(f.pane->resetButton(), Qt::LeftButton);
    f.answerAlert(QStringLiteral("Reset"));
    EXPECT_EQ(f.config.config().tasks.enabled, HaldenConfig().tasks.enabled);

    f.analytics.recordEvent(QStringLiteral("a"));
    // Puts "a" in the file and leaves "b" in the buffer, so clearing has to deal with both. The
    // count is 1 after Cancel and 0 after Clear.
    f.analytics.flushSynchronously();
    f.analytics.recordEvent(QStringLiteral("b"));
    QTest::mouseClick(f.pane->clearAnalyticsButton(), Qt::LeftButton);
    EXPECT_EQ(f.pane->alert()->text(), QStringLiteral("Clear Analytics Data?"));
    f.answerAlert(QStringLiteral("Cancel"));
    EXPECT_EQ(f.analytics.bufferedCount(), 1);
    QTest::mouseClick(f.pane->clearAnalyticsButton(), Qt::LeftButton);
    f.answerAlert(QStringLiteral("Clear"));
    EXPECT_EQ(f.analytics.bufferedCount(), 0);
    // The file may be removed a little after the buffer is emptied, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(f.folder.file(QStringLiteral("analytics.jsonl"))); }));
}

TEST(AdvancedPane, ImportAsksMergeOrOverwrite) {
    AdvancedFixture f;
    const QString file = f.folder.file(QStringLiteral("import.json"));
    // The file names one section, general. A merge must leave the feedback host set below alone,
    // and an overwrite must reset it.
    writeFileBytes(file, R"({"general":{"enableAnalytics":true}})");
    f.config.updateConfig([](HaldenConfig& c) { c.feedback.baseURL = QStringLiteral("https://kept.example.com"); });
    f.importSource = file;

    QTest::mouseClick(f.pane->importButton(), Qt::LeftButton);
    QNAlert* question = f.pane->importQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("Import Configuration"));
    EXPECT_EQ(question->message(), QStringLiteral("Merge will only update sections present in the imported file. "
                                                  "Overwrite will replace the entire configuration."));
    QStringList labels;
    for (QNButton* b : question->buttons()) labels << b->text();
    EXPECT_EQ(labels, (QStringList{"Merge", "Overwrite", "Cancel"}));
    // Return picks the gentler Merge, and Escape picks Cancel.
    EXPECT_EQ(question->defaultButton(), question->button("Merge"));
    EXPECT_EQ(question->cancelButton(), question->button("Cancel"));
    EXPECT_EQ(question->parentWidget(), f.pane->window());
    // The chosen file is remembered while the question is open and forgotten after any answer,
    // Cancel included.
    EXPECT_EQ(f.pane->importFile(), file);
    EXPECT_FALSE(f.config.config().general.enableAnalytics) << "nothing is read before the answer";
    f.answerImport(QStringLiteral("Cancel"));
    EXPECT_FALSE(f.pane->importFile());
    EXPECT_FALSE(f.config.config().general.enableAnalytics);

    // Escape is Cancel.
    QTest::mouseClick(f.pane->importButton(), Qt::LeftButton);
    ASSERT_NE(f.pane->importQuestion(), nullptr);
    QTest::keyClick(f.pane->importQuestion(), Qt::Key_Escape);
    // Waits for both, as the question closing and the file being dropped need not happen in the
    // same step.
    ASSERT_TRUE(waitUntil([&] { return !f.pane->importQuestion() && !f.pane->importFile(); }));

    QTest::mouseClick(f.pane->importButton(), Qt::LeftButton);
    f.answerImport(QStringLiteral("Merge"));
    EXPECT_TRUE(f.config.config().general.enableAnalytics);
    EXPECT_EQ(f.config.config().feedback.baseURL, QStringLiteral("https://kept.example.com"));
    EXPECT_FALSE(f.pane->importFile());

    QTest::mouseClick(f.pane->importButton(), Qt::LeftButton);
    f.answerImport(QStringLiteral("Overwrite"));
    // This was already true after the merge, so the emptied host below is what tells the two
    // answers apart.
    EXPECT_TRUE(f.config.config().general.enableAnalytics);
    EXPECT_TRUE(f.config.config().feedback.baseURL.isEmpty()) << "the whole configuration was replaced";

    // A file that does not decode: an error alert, and the file is dropped.
    writeFileBytes(file, "not json");
    QTest::mouseClick(f.pane->importButton(), Qt::LeftButton);
    f.answerImport(QStringLiteral("Merge"));
    EXPECT_FALSE(f.pane->importFile());
    // The alert may appear after the answer has run, so it is tested for null before its text is
    // read.
    ASSERT_TRUE(waitUntil([&] { return f.pane->alert() && f.pane->alert()->text() == QStringLiteral("Couldn't import the configuration."); }));

    // A cancelled panel asks nothing.
    f.pane->alert()->close();
    // The old alert has to be gone first, so that the next step starts with nothing open.
    ASSERT_TRUE(waitUntil([&] { return f.pane->alert() == nullptr; }));
    f.importSource = std::nullopt;
    QTest::mouseClick(f.pane->importButton(), Qt::LeftButton);
    EXPECT_EQ(f.pane->importQuestion(), nullptr);
}

// The import's change of the configuration may rebuild the settings window (a new appearance, sections switched
// on): it comes once the question has closed and its press is over, so the pane and its window may go with it.
TEST(AdvancedPane, TheImportRunsOnceTheQuestionHasClosed) {
    AdvancedFixture f;
    const QString file = f.folder.file(QStringLiteral("import.json"));
    writeFileBytes(file, R"({"general":{"appearance":"dark"},"homeAssistant":{"enabled":true}})");
    f.importSource = file;
    // Empty until the configuration changes, then whether the question was still visible at that
    // moment. The empty state gives the wait something to look for.
    std::optional<bool> questionShownDuringImport;
    QObject::connect(&f.config, &ConfigManager::configChanged, [&] {
        questionShownDuringImport = f.pane->importQuestion() && f.pane->importQuestion()->isVisible();
        // Destroys the pane while the config is still sending its signal, so import code that
        // touched the pane after the change would be using a deleted object.
        f.pane.reset(); // the window rebuilt its panes
    });
    QTest::mouseClick(f.pane->importButton(), Qt::LeftButton);
    ASSERT_NE(f.pane->importQuestion(), nullptr);
    // Held separately, because the pane that hands out the question will be gone by the time its
    // end is checked.
    QPointer<QNAlert> question = f.pane->importQuestion();
    QTest::mouseClick(question->button(QStringLiteral("Overwrite")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return questionShownDuringImport.has_value(); }));
    // A false here means that the question had closed before the import changed anything.
    EXPECT_FALSE(*questionShownDuringImport) << "the import ran inside the question's click";
    EXPECT_EQ(f.pane, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !question; }));
    EXPECT_EQ(f.config.config().general.appearance, AppAppearance::dark);
    EXPECT_TRUE(f.config.config().homeAssistant.enabled);
}

TEST(AdvancedPane, ExportWritesTheFileOrSaysWhyNot) {
    AdvancedFixture f;
    f.exportTarget = f.folder.file(QStringLiteral("halden-config.json"));
    QTest::mouseClick(f.pane->exportButton(), Qt::LeftButton);
    // Looks for the "config" key alone and leaves the rest of the format open.
    EXPECT_TRUE(readFileBytes(*f.exportTarget).contains("\"config\""));
    EXPECT_EQ(f.pane->alert(), nullptr);

    // A regular file stands where the export path needs a folder, so the write fails whatever
    // rights the user running the test has.
    writeFileBytes(f.folder.file(QStringLiteral("plain")), "x");
    f.exportTarget = f.folder.file(QStringLiteral("plain/halden-config.json"));
    QTest::mouseClick(f.pane->exportButton(), Qt::LeftButton);
    ASSERT_NE(f.pane->alert(), nullptr);
    EXPECT_EQ(f.pane->alert()->text(), QStringLiteral("Couldn't export the configuration."));
    // The reason must be given, but its wording is left open.
    EXPECT_FALSE(f.pane->alert()->informativeText().isEmpty());
}

TEST(AdvancedPane, IsTheAdvancedSectionsPane) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    // Owned here and declared after the config, so the pane is destroyed before the config it was
    // given.
    std::unique_ptr<QWidget> pane(SettingsPanes::detailPane(SettingsSection::advanced, {config, {}}));
    EXPECT_NE(qobject_cast<AdvancedPane*>(pane.get()), nullptr);
}

} // namespace
