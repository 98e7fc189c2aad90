// Every built pane's titles can be found by the settings search, under the pane's own section.
#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/AI/AIProcessingPane.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "Halden/Settings/Features/AppleShortcutsPane.h"
#include "Halden/Settings/Features/WindowManagementPane.h"
#include "Halden/Settings/Files/FinderPane.h"
#include "Halden/Settings/GeneralPane.h"
#include "Halden/Settings/Integrations/GitHubPane.h"
#include "Halden/Settings/Integrations/HomeAssistantPane.h"
#include "Halden/Settings/Integrations/ReachyPane.h"
#include "Halden/Settings/Integrations/TimeTrackingPane.h"
#include "Halden/Settings/Integrations/ObsidianPane.h"
#include "CommandPalette/Tools/ObsidianCLI.h"
#include "CommandPalette/Tools/ObsidianVaultDetector.h"
#include "Halden/Settings/Integrations/YourlsPane.h"
#include "Halden/Settings/Keyboard/KeyboardPane.h"
#include "Halden/Settings/Keyboard/KeyboardPaneModel.h"
#include "Halden/Settings/Palette/SearchPane.h"
#include "Halden/Settings/WebSearch/WebSearchPane.h"
#include "Halden/Settings/SettingsSearchIndex.h"
#include "Halden/Settings/ShortcutExplorerView.h"
#include "Halden/Settings/TasksPane.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "Support/AITestSupport.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeSecretStore.h"
#include "Support/TestFolders.h"
#include "TaskIntegration/TaskIntegrationModule.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

namespace {

const bool isolated = (isolateUserDefaults(), true);

// The titles a pane shows: card headings and row titles.
QStringList titles(const QWidget* pane) {
    QStringList out;
    for (const QNSettingsCard* card : pane->findChildren<QNSettingsCard*>())
        if (card->titleLabel()) out << card->titleLabel()->text();
    for (const QNRowLabel* label : pane->findChildren<QNRowLabel*>()) out << label->titleLabel()->text();
    out.removeAll(QString());
    out.removeDuplicates();
    return out;
}

// Lines that report a state, not a setting: progress, the version, a provider not yet chosen.
bool isStateLine(const QString& title) {
    return title.startsWith(QLatin1String("Checking ")) || title.startsWith(QLatin1String("Quorlin ")) ||
           title == QLatin1String("No Model Connected");
}

struct Panes {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    KeychainManager keychain{store};
    ChatGPTSession session{&keychain};
    ChatGPTAccount account{session, config};
    OpenRouterSignIn openRouter{config, keychain, [](OpenRouterAuth::Done) { return makeAIRequest(); }};
    UpdateManager updates{nullptr};
    QTemporaryDir dir;
    HaldenHUD hud;
    std::unique_ptr<KanataRuntime> kanata;
    std::unique_ptr<EspansoRuntime> espanso;

    Panes() {
        KanataRuntime::Environment env;
        env.home = dir.path();
        kanata = std::make_unique<KanataRuntime>(env);
        EspansoRuntime::Environment espansoEnv;
        espansoEnv.discover = [this] { return EspansoSetup{std::nullopt, std::nullopt, dir.filePath("espanso"), std::nullopt}; };
        espanso = std::make_unique<EspansoRuntime>(espansoEnv);
    }
    ~Panes() { QThreadPool::globalInstance()->waitForDone(); }

    std::shared_ptr<TaskIntegrationModule> tasks() {
        TaskIntegrationModule::Environment environment;
        environment.directory = dir.filePath("tasks");
        environment.keychain = keychain;
        environment.hud = &hud;
        environment.defaultAPIPort = 0;
        return std::make_shared<TaskIntegrationModule>(environment);
    }
};

TEST(SettingsPaneSearch, EveryTitleOfEveryBuiltPaneIsFoundInItsSection) {
    Panes p;
    p.config.updateConfig([](HaldenConfig& c) {
        c.shortcuts.enabled = true; // the integrations' sections are listed
        for (SettingsSection s : {SettingsSection::yourls, SettingsSection::timeTracking, SettingsSection::reachy, SettingsSection::obsidian,
                                  SettingsSection::github, SettingsSection::homeAssistant})
            c.setIntegrationEnabled(SettingsSections::integrationId(s), true);
    });
    KeyboardPaneEnvironment keyboardEnvironment = KeyboardPaneEnvironment::forRuntime(*p.kanata);
    keyboardEnvironment.configFile = [&p] { return p.dir.filePath("kanata.kbd"); };
    keyboardEnvironment.refresh = [] {};
    ObsidianCLI noCLI{[] { return std::optional<QString>(); }};
    ObsidianVaultDetector vaults{ObsidianVaultDetector::Locations{{}, {p.dir.path()}}, &noCLI};
    const std::pair<SettingsSection, std::function<QWidget*()>> panes[] = {
        {SettingsSection::general, [&] {
             ApplicationLookup none{[](const QString&) { return std::optional<InstalledApplication>(); },
                                    [] { return std::optional<InstalledApplication>(); }};
             return new GeneralPane(p.config, p.updates, none);
         }},
        {SettingsSection::aiProcessing, [&] { return new AIProcessingPane({p.config, p.keychain, p.account, p.openRouter}); }},
        {SettingsSection::tasks, [&] { return new TasksPane(p.config, p.tasks(), std::make_shared<FakePasteboard>()); }},
        {SettingsSection::keyboard, [&] { return new KeyboardPane(*p.kanata, *p.espanso, keyboardEnvironment); }},
        {SettingsSection::shortcuts, [&] { return new ShortcutsPane(p.config); }},
        {SettingsSection::windowManagement, [&] { return new WindowManagementPane(p.config); }},
        {SettingsSection::appleShortcuts, [&] { return new AppleShortcutsPane(nullptr); }},
        {SettingsSection::yourls, [&] { return new YourlsPane(p.config, nullptr); }},
        {SettingsSection::timeTracking, [&] { return new TimeTrackingPane(p.config, nullptr); }},
        {SettingsSection::reachy, [&] { return new ReachyPane(p.config, nullptr); }},
        {SettingsSection::obsidian, [&] { return new ObsidianPane(p.config, vaults, noCLI); }},
        {SettingsSection::github, [&] { return new GitHubPane(p.config, nullptr); }},
        {SettingsSection::homeAssistant, [&] { return new HomeAssistantPane(p.config, nullptr); }},
        {SettingsSection::search, [&] { return new SearchPane(p.config); }},
        {SettingsSection::webSearch, [&] { return new WebSearchPane(p.config); }},
        {SettingsSection::finder, [&] {
             IndexStatusSource idle;
             idle.directoryStats = [] { return QList<FileIndexDirectoryStat>{{"/srv/data", 3}}; };
             idle.scanningDirs = [] { return QSet<QString>(); };
             idle.isIndexing = [] { return false; };
             idle.lastUpdated = [] { return std::optional<QDateTime>(); };
             idle.indexedSubdirectories = [](const QString&) { return QList<FileIndexSubdirectory>(); };
             idle.rebuild = [] {};
             return new FinderPane(p.config, {[](const QString&, const QString&) { return std::optional<QString>(); }, idle});
         }},
    };
    for (const auto& [section, make] : panes) {
        std::unique_ptr<QWidget> pane(make());
        pane->resize(760, 900);
        const QStringList shown = titles(pane.get());
        EXPECT_FALSE(shown.isEmpty()) << SettingsSections::rawValue(section).toStdString();
        for (const QString& title : shown) {
            if (isStateLine(title)) continue;
            bool found = false;
            for (const SettingsSearchResult& r : SettingsSearchIndex::results(title, p.config.config(), p.config.shortcutOverrides()))
                found = found || r.section == section;
            EXPECT_TRUE(found) << SettingsSections::rawValue(section).toStdString() << ": \"" << title.toStdString() << "\"";
        }
    }
}

} // namespace
