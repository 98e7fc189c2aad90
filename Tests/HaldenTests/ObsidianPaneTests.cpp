// The Obsidian settings pane offscreen with a fake "obsidian" program and vaults in a temporary folder: where the
// command line's status stands, the cached check, the vault picker, the quick-capture page and the trigger.
#include "CommandPalette/Tools/ObsidianVaultDetector.h"
#include "Halden/Settings/Integrations/ObsidianPane.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeObsidianCLI.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A program that answers "version" and lists one vault ("vaults verbose").
const QString workingCLI = QStringLiteral(
    "case \"$1\" in version) echo 1.8.0 ;; vaults) printf 'Work\\t/srv/work\\nArchive\\t/srv/archive\\n' ;; esac");

struct ObsidianPaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    QTemporaryDir home;
    FakeObsidianProgram program;
    std::unique_ptr<ObsidianVaultDetector> detector;
    QWidget host;
    QNSettingsPageNavigation navigation;
    QPointer<ObsidianPane> pane;

    // `vaults`: folders made with an ".obsidian" marker below the home folder.
    explicit ObsidianPaneFixture(const QString& cliBody, const QStringList& vaults = {}) : program(cliBody) {
        for (const QString& name : vaults) QDir(home.path()).mkpath(name + QStringLiteral("/.obsidian"));
        detector = std::make_unique<ObsidianVaultDetector>(ObsidianVaultDetector::Locations{{}, {home.path()}}, &program.cli());
        QNSettingsPageNavigation::install(&host, &navigation);
        new QVBoxLayout(&host);
        pane = new ObsidianPane(config, *detector, program.cli());
        host.layout()->addWidget(pane);
        host.resize(760, 900);
    }
    ~ObsidianPaneFixture() { navigation.dismissAll(); }
    void show() {
        host.show();
        settle();
    }
    void settle() const { EXPECT_TRUE(waitUntil([&] { return !pane->isChecking(); }, 8000)); }
    int runs(const QString& subcommand) const {
        int n = 0;
        for (const QStringList& call : program.calls()) n += !call.isEmpty() && call.first() == subcommand;
        return n;
    }
    bool rowIsIn(const QNSettingsCard* card) const { return card->isAncestorOf(pane->cliRow()); }
    QStringList pickerChoices() const {
        QStringList labels;
        for (const QNOption& o : pane->vaultPicker()->menuButton()->options()) labels << o.label;
        return labels;
    }
};

} // namespace

// Without a working command line the status leads the pane with its footer; once verified it closes Advanced.
TEST(ObsidianPane, TheCLIStatusStandsFirstUntilVerifiedThenClosesAdvanced) {
    const ExpectedLog cliExit(QStringLiteral("com.quorlin.app.ObsidianCLI"), QStringLiteral("CLI exit"));
    struct Case {
        const char* name;
        QString cli;
        bool verified;
    };
    const Case cases[] = {
        {"answers", workingCLI, true},
        {"fails", QStringLiteral("echo broken >&2; exit 3"), false},
        {"prints nothing", QStringLiteral("exit 0"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObsidianPaneFixture f(c.cli);
        f.show();
        EXPECT_EQ(f.pane->cliDetected(), c.verified);
        EXPECT_EQ(f.pane->cliBlock()->isHidden(), c.verified);
        EXPECT_EQ(f.rowIsIn(f.pane->advancedCard()), c.verified);
        EXPECT_FALSE(f.pane->cliRow()->isHidden());
        EXPECT_EQ(f.pane->cliRow()->icon()->name(), c.verified ? "checkmark.circle.fill" : "terminal");
        EXPECT_EQ(f.pane->cliRow()->statusText(), c.verified ? "Verified. Content search and daily capture are available."
                                                             : "Not detected. Filename search still works.");
        EXPECT_TRUE(f.pane->cliRow()->button()->isEnabled());
        EXPECT_TRUE(f.pane->cliRow()->spinner()->isHidden());
    }
}

// A failed check is cached: showing the pane again runs nothing; "Check" runs it again and, when it now answers,
// moves the status row into Advanced with the command line's vault list.
TEST(ObsidianPane, ACachedFailureIsNotRepeatedUntilCheck) {
    const ExpectedLog cliExit(QStringLiteral("com.quorlin.app.ObsidianCLI"), QStringLiteral("CLI exit"));
    ObsidianPaneFixture f(QStringLiteral("exit 1"), {QStringLiteral("Scanned")});
    f.show();
    ASSERT_FALSE(f.pane->cliDetected());
    EXPECT_EQ(f.runs("version"), 1);

    // A second pane over the same shared command line: the failure is shown at once, nothing runs.
    ObsidianPane again(f.config, *f.detector, f.program.cli());
    again.show();
    EXPECT_FALSE(again.isChecking());
    EXPECT_EQ(again.cliRow()->statusText(), "Not detected. Filename search still works.");
    QTest::qWait(200);
    EXPECT_EQ(f.runs("version"), 1) << "a cached failure was checked again";
    EXPECT_EQ(again.detectedVaults(), QStringList{"Scanned"});

    f.program.setBody(workingCLI);
    again.cliRow()->button()->click();
    EXPECT_TRUE(again.isChecking());
    EXPECT_FALSE(again.cliRow()->button()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !again.isChecking(); }, 8000));
    EXPECT_EQ(f.runs("version"), 2);
    EXPECT_TRUE(again.cliDetected());
    EXPECT_TRUE(again.cliBlock()->isHidden());
    EXPECT_TRUE(again.advancedCard()->isAncestorOf(again.cliRow()));
    EXPECT_EQ(again.detectedVaults(), (QStringList{"Archive", "Work"})) << "the listing replaces the scanned vaults";
    EXPECT_EQ(f.runs("vaults"), 1);
}

// The picker is there only with vaults; "Active Vault" stores no vault at all; a stored vault that is gone stays.
TEST(ObsidianPane, VaultPickerAndItsStoredChoice) {
    const ExpectedLog cliExit(QStringLiteral("com.quorlin.app.ObsidianCLI"), QStringLiteral("CLI exit"));
    {
        ObsidianPaneFixture f(QStringLiteral("exit 1"));
        f.show();
        EXPECT_EQ(f.pane->vaultPicker(), nullptr);
        EXPECT_TRUE(f.pane->vaultCard()->findChildren<QNSettingsRowDivider*>().isEmpty());
        EXPECT_FALSE(f.pane->quickCaptureRow()->isHidden());
    }
    ObsidianPaneFixture f(QStringLiteral("exit 1"), {QStringLiteral("Notes"), QStringLiteral("Diary")});
    f.config.updateConfig([](HaldenConfig& c) { c.obsidian.preferredVault = QStringLiteral("Gone"); });
    f.show();
    ASSERT_TRUE(f.pane->vaultPicker());
    EXPECT_EQ(f.pickerChoices(), (QStringList{"Active Vault", "Diary", "Notes"}));
    EXPECT_EQ(f.pane->vaultCard()->findChildren<QNSettingsRowDivider*>().size(), 1);
    EXPECT_EQ(f.config.config().obsidian.preferredVault, "Gone") << "an unknown stored vault is kept";

    Q_EMIT f.pane->vaultPicker()->selectionEdited(QStringLiteral("Notes"));
    EXPECT_EQ(f.config.config().obsidian.preferredVault, "Notes");
    Q_EMIT f.pane->vaultPicker()->selectionEdited(QString());
    EXPECT_EQ(f.config.config().obsidian.preferredVault, std::nullopt);
    EXPECT_FALSE(f.config.config().obsidian.toJson().toObject().contains("preferredVault"));
}

// The quick-capture page writes a card's mode at once and the row follows; "Done" only closes the page.
TEST(ObsidianPane, QuickCapturePageWritesTheChosenModeAtOnce) {
    const ExpectedLog cliExit(QStringLiteral("com.quorlin.app.ObsidianCLI"), QStringLiteral("CLI exit"));
    ObsidianPaneFixture f(QStringLiteral("exit 1"));
    f.show();
    EXPECT_EQ(f.pane->quickCaptureRow()->value(), "Daily Note");
    f.pane->quickCaptureRow()->click();
    ASSERT_TRUE(f.navigation.currentPage());
    auto* page = qobject_cast<QuickCapturePage*>(f.navigation.currentPage()->content.data());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleLabel()->text(), "Quick Capture");
    EXPECT_EQ(page->saveButton(), nullptr);
    ASSERT_EQ(page->choices()->cards().size(), 2);

    page->choices()->cards()[1]->click();
    EXPECT_EQ(f.config.config().obsidian.quickCaptureMode, ObsidianConfig::QuickCaptureMode::quickNote);
    EXPECT_EQ(f.pane->quickCaptureRow()->value(), "Quick Note");

    page->cancelButton()->click();
    EXPECT_TRUE(f.navigation.pages().isEmpty());
    EXPECT_FALSE(f.pane->quickCapturePresented()->isPresented());
    EXPECT_EQ(f.config.config().obsidian.quickCaptureMode, ObsidianConfig::QuickCaptureMode::quickNote);
}

TEST(ObsidianPane, TriggerIsStoredAsTyped) {
    const ExpectedLog cliExit(QStringLiteral("com.quorlin.app.ObsidianCLI"), QStringLiteral("CLI exit"));
    ObsidianPaneFixture f(QStringLiteral("exit 1"));
    f.show();
    EXPECT_EQ(f.pane->triggerRow()->text(), "ob ");
    f.pane->triggerRow()->field()->setFocus();
    f.pane->triggerRow()->field()->selectAll();
    QTest::keyClicks(f.pane->triggerRow()->field(), "obs ");
    EXPECT_EQ(f.config.config().search.trigger(ObsidianConfig::paletteEntry()), "obs ");
}

// A pane that goes while its check runs is never touched; the check still ends and is cached.
TEST(ObsidianPane, APaneClosedDuringItsCheckIsLeftAlone) {
    ObsidianPaneFixture f(QStringLiteral("sleep 0.3; echo 1.8.0"));
    f.host.show();
    ASSERT_TRUE(f.pane->isChecking());
    delete f.pane.data();
    ASSERT_TRUE(waitUntil([&] { return f.program.cli().isAvailable(); }, 8000));
    QTest::qWait(50);
}
