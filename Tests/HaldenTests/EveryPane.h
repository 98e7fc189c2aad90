/*
 * Builds the settings pane of a given section on services that answer from memory or from a
 * temporary folder, and walks through the panes of all sections. A section goes through make(), is
 * installed in a shared page navigation, shown and left to settle before the visitor sees it. The
 * longer walk then clicks the buttons that open pages and hands over those pages too. Panes use
 * services owned by the surrounding object, so each one is destroyed before the next is built, and
 * the object must outlive them all.
 */
#pragma once

// Every settings section's pane, built offscreen on in-memory services, for tests that walk all of them.
#include "BetterDisplayIntegration/BetterDisplayClient.h"
#include "CommandPalette/Tools/ObsidianCLI.h"
#include "CommandPalette/Tools/ObsidianVaultDetector.h"
#include "EverySectionOn.h"
#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/AI/AIProcessingPane.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "Halden/Settings/Advanced/AdvancedPane.h"
#include "Halden/Settings/Apps/ApplicationsPane.h"
#include "Halden/Settings/Display/BetterDisplayPane.h"
#include "Halden/Settings/Features/AppleShortcutsPane.h"
#include "Halden/Settings/Features/ClipboardPane.h"
#include "Halden/Settings/Features/TextCleanupPane.h"
#include "Halden/Settings/Features/WindowManagementPane.h"
#include "Halden/Settings/Files/FinderPane.h"
#include "Halden/Settings/GeneralPane.h"
#include "Halden/Settings/Integrations/GitHubPane.h"
#include "Halden/Settings/Integrations/HomeAssistantPane.h"
#include "Halden/Settings/Integrations/ObsidianPane.h"
#include "Halden/Settings/Integrations/ReachyPane.h"
#include "Halden/Settings/Integrations/TimeTrackingPane.h"
#include "Halden/Settings/Integrations/WhatsAppPane.h"
#include "Halden/Settings/Integrations/YourlsPane.h"
#include "Halden/Settings/Keyboard/KeyboardPane.h"
#include "Halden/Settings/Keyboard/KeyboardPaneModel.h"
#include "Halden/Settings/Modes/ModesPane.h"
#include "Halden/Settings/Mouse/ConnectedMice.h"
#include "Halden/Settings/Mouse/MousePane.h"
#include "Halden/Settings/Palette/SearchPane.h"
#include "Halden/Settings/Routine/RoutinePane.h"
#include "Halden/Settings/ShortcutExplorerView.h"
#include "Halden/Settings/Store/IntegrationStorePane.h"
#include "Halden/Settings/TasksPane.h"
#include "Halden/Settings/Typing/TypingSimulatorPane.h"
#include "Halden/Settings/Voice/VoiceTranscriptionPane.h"
#include "Halden/Settings/WebSearch/WebSearchPane.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "RazidodOruzuvudi/RoutineModule.h"
#include "Support/AITestSupport.h"
#include "Support/FakeAddressBook.h"
#include "Support/FakeDisplayUtility.h"
#include "Support/FakeMouseDevice.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeRoutineParts.h"
#include "Support/FakeSecretStore.h"
#include "Support/TestFolders.h"
#include "TaskIntegration/TaskIntegrationModule.h"
#include "VoiceTranscription/Ondel/OndelEngine.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

// The services the panes are built on: a private configuration with every section switched on, a keyring in
// memory, no outside tools, a mouse, a display tool and a calendar that answer from memory.
struct EveryPane {
    // The runtimes, the engine and the task and routine modules get paths under this folder. It is
    // declared first and so removed last, after everything that may still use it.
    QTemporaryDir dir;
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    KeychainManager keychain{store};
    ChatGPTSession session{&keychain};
    ChatGPTAccount account{session, config};
    // The request factory ignores the completion callback and returns a test request, so a sign-in
    // begun from a pane is not completed through it.
    OpenRouterSignIn openRouter{config, keychain, [](OpenRouterAuth::Done) { return makeAIRequest(); }};
    UpdateManager updates{nullptr};
    HaldenHUD hud;
    // Handed to the mouse and modes panes for their background work, which allows settle() to wait
    // for exactly that work.
    QThreadPool pool;
    std::unique_ptr<KanataRuntime> kanata;
    std::unique_ptr<EspansoRuntime> espanso;
    std::unique_ptr<ObsidianCLI> noCLI;
    std::unique_ptr<ObsidianVaultDetector> vaults;
    std::shared_ptr<FakeMouseDevice> mouse = std::make_shared<FakeMouseDevice>();
    std::shared_ptr<FakeDisplayUtility> displayTool = std::make_shared<FakeDisplayUtility>();
    std::unique_ptr<BetterDisplayClient> display;
    std::unique_ptr<OndelEngine> engine;
    std::shared_ptr<RoutineModule> routine;
    QNSettingsPageNavigation navigation;

    EveryPane() {
        // Filled in before any pane exists, so that the panes are built with every section already
        // on.
        config.updateConfig([](HaldenConfig& c) { c = everySectionOn(); });
        KanataRuntime::Environment kanataEnvironment;
        kanataEnvironment.home = dir.path();
        kanata = std::make_unique<KanataRuntime>(kanataEnvironment);
        EspansoRuntime::Environment espansoEnvironment;
        // Reports an installation with nothing found except a folder under `dir`. It captures
        // `this`, so the runtime must not be asked after this object is gone.
        espansoEnvironment.discover = [this] {
            return EspansoSetup{std::nullopt, std::nullopt, dir.filePath("espanso"), std::nullopt};
        };
        espanso = std::make_unique<EspansoRuntime>(espansoEnvironment);
        // The command-line tool's lookup finds nothing. It is created before the vault detector,
        // which takes a plain pointer to it, and is declared before it as well, so it is also
        // destroyed later.
        noCLI = std::make_unique<ObsidianCLI>([] { return std::optional<QString>(); });
        vaults = std::make_unique<ObsidianVaultDetector>(ObsidianVaultDetector::Locations{{}, {dir.path()}}, noCLI.get());
        // The fake needs this answer in advance, because the client asks it by the text of the
        // command.
        displayTool->answer("get -proAvailable", QStringLiteral("on"));
        display = std::make_unique<BetterDisplayClient>(QList<std::shared_ptr<DisplayUtility>>{displayTool});
        OndelEngine::Options engineOptions;
        engineOptions.dataDirectory = dir.filePath("Ondel");
        // No executable is found, so the transcription pane can be given a real engine object
        // without a process behind it.
        engineOptions.locateExecutable = [] { return std::optional<QString>(); };
        engine = std::make_unique<OndelEngine>(engineOptions);
        RoutineModule::Services routineServices;
        routineServices.presence = std::make_unique<FakePresence>();
        routineServices.calendar = std::make_shared<FakeCalendar>();
        routineServices.overlay = std::make_unique<FakeOverlay>();
        routineServices.confirmation = std::make_unique<FakePrompt>();
        // The services hold unique pointers and cannot be copied, hence the move;
        // `routineServices` must not be used afterwards.
        routine = std::make_shared<RoutineModule>(dir.filePath("routine"), std::move(routineServices));
    }
    // Open pages go first, then both thread pools are drained. This has to happen in the body:
    // members declared after `pool` are destroyed before it, and a running task could still be
    // using one of them.
    ~EveryPane() {
        navigation.dismissAll();
        pool.waitForDone();
        QThreadPool::globalInstance()->waitForDone();
    }

    // Makes a new module at each call, working in the same folder under `dir`. It gets a plain
    // pointer to `hud`, so whoever keeps the module must let it go before this object.
    std::shared_ptr<TaskIntegrationModule> tasks() {
        TaskIntegrationModule::Environment environment;
        environment.directory = dir.filePath("tasks");
        environment.keychain = keychain;
        environment.hud = &hud;
        environment.defaultAPIPort = 0;
        return std::make_shared<TaskIntegrationModule>(environment);
    }

    // The pane of `section`, as the settings window would show it.
    QWidget* make(SettingsSection section) {
        using S = SettingsSection;
        // The pane is created without a parent, so the caller owns it. A section without a branch
        // here falls through to the null at the end, which forEach reports as a failure; a new
        // section therefore needs its own branch.
        if (section == S::general) {
            // Both lookups find no application, which keeps the pane's content independent of what
            // is installed on the machine.
            ApplicationLookup none{[](const QString&) { return std::optional<InstalledApplication>(); },
                                   [] { return std::optional<InstalledApplication>(); }};
            return new GeneralPane(config, updates, none);
        }
        if (section == S::shortcuts) return new ShortcutsPane(config);
        if (section == SettingsSections::keyboard) {
            // Starts from the environment made for the runtime and replaces just two parts: the
            // configuration file, now under `dir`, and the refresh, which does nothing.
            KeyboardPaneEnvironment environment = KeyboardPaneEnvironment::forRuntime(*kanata);
            environment.configFile = [this] { return dir.filePath("kanata.kbd"); };
            environment.refresh = [] {};
            return new KeyboardPane(*kanata, *espanso, environment);
        }
        if (section == S::advanced) {
            AdvancedPane::Environment environment;
            environment.pasteboard = std::make_shared<FakePasteboard>();
            environment.analyticsPage.installedAppName = [](const QString&) { return std::nullopt; };
            // An empty result stands for a cancelled choice, so neither export nor import opens a
            // file dialog or touches a file.
            environment.chooseExportFile = [](QWidget*) { return std::optional<QString>(); };
            environment.chooseImportFile = [](QWidget*) { return std::optional<QString>(); };
            // A fixed version keeps the pane's text the same from one build to the next.
            environment.version = QStringLiteral("1.0.0");
            environment.buildNumber = [] { return std::optional<QString>(); };
            return new AdvancedPane(config, environment);
        }
        if (section == S::windowManagement) return new WindowManagementPane(config);
        if (section == S::clipboard) {
            ClipboardPane::Environment environment;
            environment.picker.scan = [] { return QList<CommandItem>(); };
            // Answers no, so a click on the clear button during a test removes nothing and opens
            // no question.
            environment.confirmClear = [](QWidget*) { return false; };
            return new ClipboardPane(config, nullptr, environment);
        }
        if (section == S::finder) {
            // Describes an index at rest with a single directory, so the pane has a row to show
            // instead of an empty list, and no progress that could change while it is being
            // visited.
            IndexStatusSource idle;
            idle.directoryStats = [] { return QList<FileIndexDirectoryStat>{{"/srv/data", 3}}; };
            idle.scanningDirs = [] { return QSet<QString>(); };
            idle.isIndexing = [] { return false; };
            idle.lastUpdated = [] { return std::optional<QDateTime>(); };
            idle.indexedSubdirectories = [](const QString&) { return QList<FileIndexSubdirectory>(); };
            idle.rebuild = [] {};
            return new FinderPane(config, {[](const QString&, const QString&) { return std::optional<QString>(); }, idle});
        }
        if (section == SettingsSections::mouse) {
            MousePane::Environment environment;
            environment.pool = &pool;
            // The capture copies the shared pointer, so a scan on a pool thread keeps the fake
            // mouse alive and does not reach back into this object.
            environment.mice = std::make_shared<ConnectedMice>([mouse = mouse] { return ConnectedMice::Devices{mouse}; }, &pool);
            return new MousePane(config, environment);
        }
        if (section == SettingsSections::modes) {
            ModesPane::Environment environment;
            // Unlike the mouse pane, this one sees no devices at all.
            environment.mouseScan = [] { return ConnectedMice::Devices(); };
            environment.mousePool = &pool;
            environment.layers.configFile = [this] { return dir.filePath("kanata.kbd"); };
            environment.layers.pool = &pool;
            // Installs no watcher, so the callback is not run and the pane is not refreshed behind
            // the test's back.
            environment.watchKanataConfig = [](QObject*, std::function<void()>) {};
            environment.editor.picker.scan = [] { return QList<CommandItem>(); };
            return new ModesPane(config, environment);
        }
        if (section == S::search) return new SearchPane(config);
        if (section == S::applications) {
            ApplicationsPane::Environment environment;
            environment.picker.scan = [] { return QList<CommandItem>(); };
            return new ApplicationsPane(config, environment);
        }
        if (section == S::webSearch) return new WebSearchPane(config);
        // The callback for moving to another section does nothing; the walk itself decides which
        // pane comes next.
        if (section == S::integrationStore) return new IntegrationStorePane(config, *kanata, [](SettingsSection) {});
        if (section == SettingsSections::aiProcessing) return new AIProcessingPane({config, keychain, account, openRouter});
        if (section == S::voiceTranscription) {
            VoiceTranscriptionPane::Environment environment;
            environment.engine = engine.get();
            // Both permissions read as granted, so the pane shows its ordinary state and has no
            // reason to ask the desktop.
            environment.accessibilityAuthorized = [] { return true; };
            environment.requestAccessibility = [] {};
            environment.screenRecordingAuthorized = [] { return true; };
            environment.requestScreenRecording = [] { return true; };
            environment.soundSettingsAvailable = [] { return false; };
            environment.openSoundInputSettings = [] { return false; };
            environment.describeMissingMicrophone = [](QObject*, std::function<void(QString)>) {};
            environment.showError = [](const QString&) {};
            environment.importAvailable = [] { return false; };
            // Drops the completion callback, so an import would not report back. The check above
            // it already says that no import is available.
            environment.runImport = [](OndelEngine&, QObject*, VoiceTranscriptionPane::ImportDone) {};
            // Gives empty statistics whatever the retention, without reading any history.
            environment.insightsLoader = [](const std::optional<OndelHistoryRetention>&) { return OndelHistoryStats{}; };
            return new VoiceTranscriptionPane(config, environment);
        }
        // The null stands where a running application passes a live object. This pane and the
        // others below that get one must be able to build and show themselves without it.
        if (section == SettingsSections::github) return new GitHubPane(config, nullptr);
        if (section == SettingsSections::obsidian) return new ObsidianPane(config, *vaults, *noCLI);
        if (section == SettingsSections::whatsapp) return new WhatsAppPane(config, std::make_shared<FakeAddressBook>());
        if (section == SettingsSections::betterDisplay) return new BetterDisplayPane(config, *display);
        if (section == SettingsSections::homeAssistant) return new HomeAssistantPane(config, nullptr);
        if (section == SettingsSections::reachy) return new ReachyPane(config, nullptr);
        if (section == SettingsSections::yourls) return new YourlsPane(config, nullptr);
        if (section == SettingsSections::timeTracking) return new TimeTrackingPane(config, nullptr);
        if (section == SettingsSections::appleShortcuts) return new AppleShortcutsPane(nullptr);
        if (section == SettingsSections::tasks) return new TasksPane(config, tasks(), std::make_shared<FakePasteboard>());
        // Shares the one routine module of this object, while the tasks pane above gets a new
        // module each time it is built.
        if (section == SettingsSections::routine) return new RoutinePane(config, routine);
        if (section == SettingsSections::textCleanup) return new TextCleanupPane(config, nullptr);
        if (section == SettingsSections::typingSimulator) {
            TypingSimulatorPane::Environment environment;
            environment.canType = [] { return true; };
            environment.chooseFile = [](QWidget*) { return std::optional<QString>(); };
            // Both questions are answered no, so the pane's settings and entries stay as they were
            // even if a reset or delete button is pressed.
            environment.confirmReset = [](QWidget*) { return false; };
            environment.confirmDelete = [](QWidget*) { return false; };
            environment.hud = &hud;
            environment.homePath = dir.path();
            return new TypingSimulatorPane(config, nullptr, environment);
        }
        return nullptr;
    }

    // Builds each section's pane in turn, lays it out in a page area and hands it to `visit`, after the pane's
    // own first work (device scans, tool checks) has settled.
    void forEach(const std::function<void(SettingsSection, QWidget*)>& visit) {
        for (SettingsSection section : SettingsSections::allCases()) {
            // Takes ownership at once, so the pane is freed on the `continue` path and also if the
            // visitor throws.
            std::unique_ptr<QWidget> pane(make(section));
            if (!pane) {
                // A non-fatal failure: the walk goes on, and a single run names all the sections
                // that lack a pane.
                ADD_FAILURE() << "no pane for " << SettingsSections::rawValue(section).toStdString();
                continue;
            }
            // Comes before show(), so that the pane already has its navigation when it is first
            // laid out and when its buttons are clicked.
            QNSettingsPageNavigation::install(pane.get(), &navigation);
            // A fixed size gives every pane the same room, so layout checks do not depend on a
            // window or a screen.
            pane->resize(820, 1200);
            pane->show();
            settle();
            // The mouse editor comes a card at a time; the lighting card is the last.
            if (section == SettingsSections::mouse) {
                // Waits up to five seconds while events keep running. If the card does not come,
                // the failure is recorded but the pane is still visited.
                EXPECT_TRUE(QTest::qWaitFor([&] { return pane->findChild<QWidget*>(QStringLiteral("mouse.color")) != nullptr; }, 5000));
            }
            visit(section, pane.get());
            // Pages over the pane are closed while it still exists. The second settle() then lets
            // remaining work and events run out before the next pane is built.
            navigation.dismissAll();
            pane.reset();
            settle();
        }
    }

    // forEach, and after each pane every page it opens over itself (sub-pages, add and edit sheets), each handed
    // to `visit` with where it is ("advanced > Import ..."). A dialog a button opens instead of a page is closed.
    void forEachView(const std::function<void(SettingsSection, const std::string& where, QWidget*)>& visit) {
        // Has to live through the whole walk. A modal dialog runs its own event loop inside
        // click(), so the code after the click would not be reached until something closes the
        // dialog; the timer fires within that loop and does so.
        DialogCloser closer;
        forEach([&](SettingsSection section, QWidget* pane) {
            const std::string where = SettingsSections::rawValue(section).toStdString();
            // The pane itself is visited before any button is pressed, in the state in which it
            // was built.
            visit(section, where, pane);
            // The list is taken once per pane. A click may rebuild part of the pane and delete
            // buttons still to come; their QPointers then turn null and are skipped. Buttons
            // created meanwhile, and those on the opened pages, are not followed.
            for (const QPointer<QAbstractButton>& opener : pageOpeners(pane)) {
                if (!opener || !opener->isVisibleTo(pane)) continue;
                // Buttons without text, such as those showing just an icon, are named by their
                // accessible name. It is read before the click, since the click may delete the
                // button.
                const QString label = opener->text().isEmpty() ? opener->accessibleName() : opener->text();
                opener->click();
                settle();
                // There is no page when the button opened a dialog instead, and then nothing is
                // visited for it.
                if (const auto page = navigation.currentPage(); page && page->content)
                    visit(section, where + " > " + label.toStdString(), page->content);
                // Returns to the bare pane, so that the next button is not pressed underneath a
                // page left open.
                navigation.dismissAll();
                settle();
            }
        });
    }

    // Waits for the pool first, because finished work may have posted its results as events, and
    // then runs the event loop five times, so that events which lead to further events are handled
    // as well. Work handed to the global pool is not waited for here; the destructor does that.
    void settle() {
        pool.waitForDone();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

private:
    // The buttons that open a page over the pane: sub-pages, add and edit sheets.
    static QList<QPointer<QAbstractButton>> pageOpeners(const QWidget* pane) {
        // Guarded pointers, because the caller clicks these buttons one after another and a click
        // can delete the others.
        QList<QPointer<QAbstractButton>> openers;
        // Searches the whole widget tree below the pane. A button counts if it is enabled, would
        // be visible with the pane, and is a navigation row, an add button or an edit button;
        // ordinary buttons are left out and so not pressed.
        for (QAbstractButton* b : pane->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(pane) && b->isEnabled() &&
                (qobject_cast<QNSettingsNavigationRow*>(b) || qobject_cast<QNSettingsAddButton*>(b) || qobject_cast<QNSettingsEditButton*>(b)))
                openers << b;
        return openers;
    }

    // Closes whatever dialog or menu a button opens instead of a page (a file chooser, a question).
    struct DialogCloser {
        // Owned by the closer, so the closing ends with the walk and does not affect dialogs that
        // a later test opens on purpose.
        QTimer timer;
        DialogCloser() {
            QObject::connect(&timer, &QTimer::timeout, [] {
                // Closes at most one modal dialog and one popup per tick. If a dialog has opened a
                // second one, the upper goes first and the lower at the next tick.
                if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
                if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            });
            // Every 20 milliseconds, so a dialog holds up the walk for a moment only.
            timer.start(20);
        }
    };
};
