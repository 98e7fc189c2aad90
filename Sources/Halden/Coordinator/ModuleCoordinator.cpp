/*
 * Brings the app's modules up in a fixed order and joins them to the shortcut registry, the
 * palette, the AI providers and the desktop services. start() creates the modules, sets their
 * flags and sections, activates them, fills the registry, and then starts the hotkey manager and
 * event tap that feed key presses back into it. Notifications drive later changes, and stop()
 * silences the input sources before it deactivates the modules. The module table decides creation
 * order, activation order and the extra steps of each module. Callbacks handed to longer-lived
 * objects mostly hold their target weakly and do nothing once it is gone.
 */
#include "Halden/Coordinator/ModuleCoordinator.h"

#include "ApplicationLauncher/AppLaunchService.h"
#include "ClipboardManager/ClipboardManagerModule.h"
#include "CommandPalette/FileActions/FileActions.h"
#include "ApplicationLauncher/ApplicationLauncherModule.h"
#include "Halden/Coordinator/LauncherWiring.h"
#include "HaldenCore/Shortcuts/DesktopShortcuts.h"
#include "Halden/Feedback/FeedbackService.h"
#include "Platform/OpenFailure.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"
#include "CommandPalette/Tools/CurrencyService.h"
#include "CommandPalette/FileSearch/FileSearchInstall.h"
#include "CommandPalette/Tools/PaletteTools.h"
#include "CommandPalette/Tools/ObsidianModule.h"
#include "CommandPalette/Tools/ObsidianVaultDetector.h"

#include "Halden/Coordinator/ModuleTable.h"
#include "CommandPalette/Tools/TimerModule.h"
#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "AITextProcessing/AIErrorPanel.h"
#include "AITextProcessing/AIRequestLog.h"
#include "AITextProcessing/AITextProcessingModule.h"
#include "AITextProcessing/UI/AIActionPanelWindows.h"
#include "AITextProcessing/ModelRetry.h"
#include "AITextProcessing/ProcessingHUD.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/KeyPoster.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformRegistry.h"
#include "Halden/Coordinator/ModuleTable.h"
#include "HaldenCore/AI/AINetwork.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Services/UsageAnalytics.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/ModuleRowsPaletteMode.h"
#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "HotkeyEngine/CheatSheetOverlay.h" // before the manager, whose inline accessor needs it
#include "HotkeyEngine/CheatSheetManager.h"
#include "HotkeyEngine/EventTapManager.h"
#include "HotkeyEngine/RemoteControlPassthroughDetector.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Platform/PanelWindowing.h"
#include "TaskIntegration/Panel/TaskOverlayController.h"
#include "TaskIntegration/TaskIntegrationModule.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>

Q_LOGGING_CATEGORY(lcCoordinator, "com.quorlin.app.ModuleCoordinator")

namespace {

// The AI text actions on the shared services and the shared panel windows, which call back into the module.
std::shared_ptr<HaldenModule> makeAITextProcessingModule() {
    AITextProcessingModule::Services services;
    services.pasteboard = PlatformRegistry::shared().get<Pasteboard>();
    services.keyPoster = PlatformRegistry::shared().get<KeyPoster>();
    services.windows = PlatformRegistry::shared().get<ActiveWindowInfo>();
    // Returning null before the shared panels are touched lets createModules leave this id out,
    // and the code that looks the module up later handles its absence.
    if (!services.pasteboard) return nullptr; // no clipboard on this system: no AI text actions
    services.hud = &ProcessingHUD::shared();
    services.errorPanel = &AIErrorPanel::shared();
    services.post = [](const QString& name) { NotificationCenter::shared().post(name, {}); };
    services.modelRetrySucceeded = [](const QString& providerID, const QString& model, const QString& actionID) {
        successfulModelRetry(ConfigManager::shared(), providerID, model, actionID);
    };
    AIActionPanelWindows& panels = AIActionPanelWindows::shared();
    // The link runs both ways: the services carry the panels into the module's constructor, and
    // attach() then gives the panels the module, so it has to wait until the module exists.
    services.panels = &panels;
    auto module = std::make_shared<AITextProcessingModule>(services);
    panels.attach(module.get(), services.pasteboard, services.hud);
    return module;
}

} // namespace

// --- construction -------------------------------------------------------------------------------------------------

ModuleCoordinator::ModuleFactory ModuleCoordinator::standardModules() {
    // Turns a module id into an instance. Ids that need their own construction are tested first,
    // the table row's make function comes after them, and null is a valid answer that
    // createModules skips.
    return [](const QString& id) -> std::shared_ptr<HaldenModule> {
        if (id == TaskIntegrationModule::moduleId) {
            TaskIntegrationModule::Environment environment;
            // The platform lookup and the vault callbacks are set up when the task module calls
            // this factory with its store, not while the module itself is being made.
            environment.overlayFactory = [](TaskStore& store) -> std::unique_ptr<TaskOverlayPresenter> {
                TaskOverlayController::Environment panel;
                panel.windowing = PlatformRegistry::shared().get<PanelWindowing>();
                // The three callbacks capture a reference to the shared detector; the overlay does
                // not own it.
                ObsidianVaultDetector& vaults = ObsidianVaultDetector::shared();
                panel.vaults = {[&vaults] { vaults.scanIfNeeded(); },
                                [&vaults](const QString& name) { return vaults.vaultRoot(name); },
                                [&vaults] { return vaults.vaultRoots(); }};
                return std::make_unique<TaskOverlayController>(store, std::move(panel));
            };
            return std::make_shared<TaskIntegrationModule>(std::move(environment));
        }
        if (id == CommandPaletteModule::moduleId) return std::make_shared<CommandPaletteModule>();
        if (id == QLatin1String("aiTextProcessing")) return makeAITextProcessingModule();
        if (id == ApplicationLauncherModule::moduleId) return std::make_shared<ApplicationLauncherModule>();
        // Both tests are needed: an id may have no row, and a row may have no make function when
        // its module is built by one of the branches above.
        if (const ModuleTable::Row* row = ModuleTable::row(id); row && row->make) return row->make();
        return nullptr; // modules of later builds join here, each at its place in the module table
    };
}

ModuleCoordinator::Environment ModuleCoordinator::Environment::standard() {
    Environment env;
    // The result tells the caller whether something took the address.
    env.openURL = [](const QUrl& url) {
        // Web addresses go to the configured browser, then the desktop's handler; nothing taking them is told.
        if (PlatformRegistry::shared().get<Workspace>()) return AppLaunchService::shared().openWebsite(url);
        if (QDesktopServices::openUrl(url)) return true;
        HaldenHUD::shared().showError(OpenFailure::message(url));
        return false;
    };
    env.setKeyboardToolsEnabled = [](bool enabled) {
        KanataRuntime::shared().setEnabled(enabled);
        EspansoRuntime::shared().setEnabled(enabled);
    };
    env.startFeedback = [] { FeedbackService::shared().start(); };
    env.applyFeedback = [] { FeedbackService::shared().apply(false); };
    env.feedbackAvailable = [] { return FeedbackService::shared().isAvailable(); };
    env.presentFeedback = [](std::function<void()> openSettings) { FeedbackService::shared().present(std::move(openSettings)); };
    env.watchFeedbackAvailability = [](QObject* context, std::function<void()> changed) {
        QObject::connect(&FeedbackService::shared(), &FeedbackService::availabilityChanged, context, [changed] { changed(); });
    };
    // Asks the desktop for the default handler of a scheme type: for "obsidian" the last argument
    // is "x-scheme-handler/obsidian". The call blocks until the tool answers or the wait runs out.
    env.hasSchemeHandler = [](const QString& scheme) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                 QStringLiteral("x-scheme-handler/") + scheme});
        // waitForFinished also returns false when the program could not be started, so a system
        // without the tool and a query running past 2000 ms both count as having no handler.
        if (!query.waitForFinished(2000)) {
            query.kill();
            return false;
        }
        // A zero exit code alone is not enough, since the query can succeed and print no handler;
        // the trimmed output must hold a name.
        return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
    };
    env.copyText = [](const QString& text) {
        if (auto* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(text);
        }
    };
    env.recordEvent = [](const QString& name) { UsageAnalytics::shared().recordEvent(name); };
    return env;
}

ModuleCoordinator::ModuleCoordinator(ConfigManager& configManager, ModuleFactory makeModule, Environment environment,
                                     QObject* parent)
    : QObject(parent), m_configManager(configManager), m_makeModule(std::move(makeModule)),
      m_environment(std::move(environment)), m_shortcutRegistry(std::make_unique<ShortcutRegistry>()),
      m_cheatSheetManager(std::make_unique<CheatSheetManager>()) {
    // Single shot means one timeout runs one pass. The precise type keeps the interval to the
    // millisecond, where Qt's default coarse timer may drift by five percent. Configuration and
    // shortcut reloads have separate timers, so neither delays the other.
    m_configReloadTimer.setTimerType(Qt::PreciseTimer);
    m_configReloadTimer.setSingleShot(true);
    m_configReloadTimer.setInterval(reloadDebounceMs);
    connect(&m_configReloadTimer, &QTimer::timeout, this, &ModuleCoordinator::runConfigReloadPass);
    m_shortcutsReloadTimer.setTimerType(Qt::PreciseTimer);
    m_shortcutsReloadTimer.setSingleShot(true);
    m_shortcutsReloadTimer.setInterval(reloadDebounceMs);
    connect(&m_shortcutsReloadTimer, &QTimer::timeout, this, &ModuleCoordinator::runOverridesPass);
}

// Defined here, where the headers of the classes held by unique_ptr are included, because deleting
// them needs their complete types.
ModuleCoordinator::~ModuleCoordinator() = default;

HaldenConfig ModuleCoordinator::currentConfig() const { return m_configManager.config(); }

// Gives null for an id that was not created, so callers have to test the result.
std::shared_ptr<HaldenModule> ModuleCoordinator::module(const QString& id) const {
    for (const auto& m : m_modules)
        if (m->id() == id) return m;
    return nullptr;
}

// --- start-up -------------------------------------------------------------------------------------------------------

// Made in creation order, kept in activation order; a module this build lacks leaves its place empty.
void ModuleCoordinator::createModules() {
    // The hash separates the two orders. If creation runs A, B, C and the table lists C, A, B, the
    // list ends up as C, A, B; an id whose factory answer was null has no key and is passed over.
    QHash<QString, std::shared_ptr<HaldenModule>> created;
    for (const ModuleTable::Row& row : ModuleTable::creationOrder())
        if (auto m = m_makeModule ? m_makeModule(row.id) : nullptr) created.insert(row.id, m);
    m_modules.clear();
    for (const ModuleTable::Row& row : ModuleTable::rows())
        if (created.contains(row.id)) m_modules.append(created.value(row.id));
    // The typed lookup searches m_modules, so it must follow the loop that fills the list. Many
    // later methods use this cached pointer and test it for null.
    commandPaletteModule = moduleAs<CommandPaletteModule>(CommandPaletteModule::moduleId);
    // Has to run before the palette block, which hands m_fileActions to the view model.
    connectFileActions();
    if (commandPaletteModule) {
        PaletteViewModel& model = commandPaletteModule->viewModel();
        PaletteTools::install(model, moduleAs<TimerModule>(QStringLiteral("timer")), CurrencyService::shared());
        FileSearch::install(model, [](const QString& path) { return ObsidianVaultDetector::shared().isInsideVault(path); });
        model.fileActions = m_fileActions;
        // The modes of the modules whose rows list their own palette rows.
        for (const ModuleTable::Row& row : ModuleTable::rows())
            if (created.contains(row.id)) ModuleRowsPaletteMode::install(model, row, created.value(row.id));
    }
    // These two look modules up by id and use the cached palette pointer, so they follow both. The
    // table's own connect steps run last and find the palette, launcher and clipboard already
    // joined.
    connectLauncher();
    connectClipboard();
    runModuleSteps(&ModuleRow::connect);
}

// Files inside an Obsidian vault open through Obsidian and are marked in the file rows; the Obsidian module's
// notes open the same way.
void ModuleCoordinator::connectFileActions() {
    FileActions::Dependencies fileDeps = FileActions::Dependencies::standard();
    fileDeps.obsidianURL = [](const QString& path) { return ObsidianVaultDetector::shared().obsidianURL(path); };
    m_fileActions = std::make_shared<FileActions>(fileDeps);
    if (const auto obsidian = moduleAs<ObsidianModule>(ObsidianModule::moduleId)) {
        // The note callback does not share ownership of the file actions; once they are gone,
        // opening a note does nothing.
        const std::weak_ptr<FileActions> files = m_fileActions;
        obsidian->setOpenFile([files](const QString& path) {
            if (auto actions = files.lock()) actions->open(path);
        });
    }
}

// The launcher's bindings come from the configuration; a shortcut it does not take goes on to the application.
void ModuleCoordinator::connectLauncher() {
    const auto launcher = moduleAs<ApplicationLauncherModule>(ApplicationLauncherModule::moduleId);
    if (!launcher) return;
    // Set while modules are being created, so the bindings are in place before activateModules
    // asks the launcher for its shortcuts.
    launcher->bindings = LauncherWiring::bindings(currentConfig(), QDir::homePath());
    QPointer<ModuleCoordinator> owner = this;
    // The hotkey manager does not exist yet at this point, since startHotkeys makes it later in
    // start(). The callback therefore tests for it at the time of the call instead of capturing it
    // here.
    launcher->forwardShortcut = [owner](const QString& bindingId) {
        if (owner && owner->m_carbonHotkeyManager) owner->m_carbonHotkeyManager->passThrough(bindingId);
    };
}

// One step of the module table's rows, for every module present whose row has it, in activation order.
void ModuleCoordinator::runModuleSteps(ModuleRow::Step ModuleRow::*step) {
    // The step is a pointer to a member of the row, so one loop serves connect, configure and any
    // other step of the same type. A row whose member is empty is skipped.
    for (const auto& m : m_modules)
        if (const ModuleTable::Row* row = ModuleTable::row(m->id()); row && row->*step) (row->*step)(*this, m);
}

// Sets each module's flag from the source its table row names: the configuration section, a
// constant true, or nothing at all. With keepsOwn the current flag stays, and a module without a
// row is left alone too.
void ModuleCoordinator::applyEnabledFlags(const HaldenConfig& config) {
    for (const auto& m : m_modules) {
        const ModuleTable::Row* row = ModuleTable::row(m->id());
        if (!row) continue;
        switch (row->enabledSource) {
        case ModuleTable::EnabledSource::section: m->setEnabled(config.sectionEnabled(row->section)); break;
        case ModuleTable::EnabledSource::always: m->setEnabled(true); break;
        case ModuleTable::EnabledSource::keepsOwn: break;
        }
    }
    // Keeps a copy of the configuration that the flags now reflect.
    m_appliedConfig = config;
}

// One keyboard flag switches the outside keyboard tools' supervisors (the kanata runtime joins before Espanso).
void ModuleCoordinator::applyKeyboardTools(const KeyboardIntegrationConfig& keyboard) {
    // An environment may leave this hook empty, and calling an empty std::function throws, hence
    // the test.
    if (m_environment.setKeyboardToolsEnabled) m_environment.setKeyboardToolsEnabled(keyboard.enabled);
}

// The order below matters. Modules must exist before flags and sections are set, those must be set
// before activation, and the registry must be filled before the hotkey manager takes its bindings
// over.
void ModuleCoordinator::start() {
    const HaldenConfig config = currentConfig();
    createModules();
    applyEnabledFlags(config);
    runModuleSteps(&ModuleRow::configure);
    applyKeyboardTools(config.keyboard);
    // Seeding may write new actions to the configuration manager, which the local copy taken above
    // does not see. That is why the AI set-up two lines down reads the configuration afresh.
    seedBuiltInActionsIfNeeded();
    connectPalette();
    configureAI(currentConfig().aiProcessing);
    // The shared error panel can outlive this coordinator, so its handler holds a guarded pointer
    // that turns null on destruction.
    QPointer<ModuleCoordinator> self(this);
    // "Open Settings" on an AI error (No API Key and the like) leads to the providers.
    AIErrorPanel::shared().openSettingsHandler = [self] {
        if (self) self->showSettings(QStringLiteral("aiProcessing"));
    };
    // Needs the flags, the configured sections and the AI providers from the steps above.
    activateModules();
    reloadWebSearchSiteBindings();
    NotificationCenter::shared().observe(Notifications::paletteItemExecuted, this,
                                         [this](const QVariantMap& info) { handlePaletteExecution(info); });
    // Runs after the module and web site bindings have been added, and before startHotkeys hands
    // the registry's contents to the hotkey manager.
    runOverridesPass();
    startHotkeys();
    ObsidianVaultDetector::shared().startScanInBackground(); // off the main thread; readers wait for it
    startEventTap(config);
    startRemoteControlDetector(config.general);
    registerOpenSettingsBinding(config.general);
    // Configuration and shortcut changes are observed only from here on, so the write made by
    // seeding does not set off a reload by this coordinator halfway through the start.
    observeNotifications();
    // A change in feedback availability makes the palette gather again, so the Send Feedback row
    // comes or goes without a restart.
    if (m_environment.watchFeedbackAvailability)
        m_environment.watchFeedbackAvailability(this, [this] { Q_EMIT paletteItemsChanged(); });
    if (m_environment.startFeedback) m_environment.startFeedback();
    qCInfo(lcCoordinator).noquote() << QStringLiteral("ModuleCoordinator started — %1 total shortcuts registered")
                                           .arg(m_shortcutRegistry->bindings().size());
}

// A disabled module is neither activated nor asked for shortcuts. For the others the order is
// fixed: activate, register the shortcuts, then run the row's follow-up step, which can count on
// the bindings being in the registry.
void ModuleCoordinator::activateModules() {
    for (const auto& m : m_modules) {
        if (!m->isEnabled()) continue;
        m->activate();
        const qsizetype count = registerModuleShortcuts(m);
        if (const ModuleTable::Row* row = ModuleTable::row(m->id()); row && row->shortcutsRegistered)
            row->shortcutsRegistered(*this, m);
        qCInfo(lcCoordinator).noquote()
            << QStringLiteral("Activated module '%1' — registered %2 shortcuts").arg(m->id()).arg(count);
    }
}

// Adds a module's bindings to the registry and returns how many it offered. The number is used for
// the log line of the activation loop.
qsizetype ModuleCoordinator::registerModuleShortcuts(const std::shared_ptr<HaldenModule>& m) {
    const QList<ShortcutBinding> bindings = m->registerShortcuts();
    std::weak_ptr<HaldenModule> weak = m;
    for (const ShortcutBinding& binding : bindings) {
        // The id is copied because binding refers into a local list that is gone when the handler
        // runs. Pressing "palette.toggle" records the event "shortcut.palette.toggle" and then
        // passes "palette.toggle" to the module, if it still exists.
        m_shortcutRegistry->registerBinding(binding, [this, weak, id = binding.id] {
            m_environment.recordEvent(QStringLiteral("shortcut.") + id);
            if (auto module = weak.lock()) module->handleShortcut(id);
        });
    }
    return bindings.size();
}

void ModuleCoordinator::setShortcutsRegistered(const std::shared_ptr<HaldenModule>& m, bool registered) {
    // The old bindings go first in both cases, so calling this again with true replaces a module's
    // bindings instead of adding to them.
    m_shortcutRegistry->unregisterAll(m->id());
    if (registered) registerModuleShortcuts(m);
}

// Copies one AI section into the request log, the providers, the palette chat and the text module.
// It overwrites values rather than adding to them, so it can be applied again with another
// section.
void ModuleCoordinator::configureAI(const AIProcessingConfig& section) {
    AIRequestLog::setEnabled(section.logRequests);
    // The function passed last reads the section at call time, so code using it sees later edits
    // and not the section given here.
    AIWiring::configureAIProvider(aiProviders, section, this, [this] { return currentConfig().aiProcessing; });
    // Set ahead of the early return below, so palette chat is configured even where the AI text
    // module is missing, as on a system without a clipboard.
    if (commandPaletteModule) commandPaletteModule->viewModel().aiChatProvider = AIWiring::paletteChat(section);
    const auto ai = moduleAs<AITextProcessingModule>(QStringLiteral("aiTextProcessing"));
    if (!ai) return;
    AITextProcessingModule& m = *ai;
    m.providers = aiProviders;
    m.hasProvider = AIWiring::hasActiveProvider(section);
    m.customActions = section.customActions;
    m.globalStyleRules = section.globalStyleRules;
    m.userConstants = section.userConstants;
    m.enabledBuiltInConstants = section.enabledBuiltInConstants;
    m.pasteWhenNoSelection = section.pasteWhenNoSelection;
    m.keepResultInClipboard = section.keepResultInClipboard;
    m.autoCopyPreviewOutput = section.autoCopyPreviewOutput;
}

void ModuleCoordinator::seedBuiltInActionsIfNeeded() {
    // Without a source of built-in actions there is nothing to compare with, and the stored list
    // stays as it is.
    if (!builtInAIActions) return;
    HaldenConfig config = currentConfig();
    // A list comes back only when it should replace the stored one; an empty result skips the
    // write, so an unchanged configuration is not saved again.
    if (auto seeded = AIWiring::withMissingBuiltIns(config.aiProcessing.customActions, builtInAIActions())) {
        config.aiProcessing.customActions = *seeded;
        m_configManager.setConfig(config);
    }
}

std::optional<ShortcutBinding> ModuleCoordinator::paletteToggleOverride(const GeneralConfig& general) {
    // The key code decides whether an override exists. Stored modifiers without a key are ignored,
    // while a key without modifiers takes the default ones.
    if (!general.paletteShortcutKeyCode) return std::nullopt;
    return ShortcutBinding{QStringLiteral("palette.toggle"), QStringLiteral("commandPalette"),
                           QStringLiteral("Toggle Command Palette"), general.paletteShortcutKeyCode,
                           general.paletteShortcutModifiers.value_or(GeneralConfig::defaultPaletteShortcutModifiers),
                           ModifierMatchStrategy::sideAgnostic};
}

// The override goes to two places, the registry that reacts to the key and the palette module that
// keeps its own copy; changing just one would leave them in disagreement.
void ModuleCoordinator::applyPaletteShortcutOverride(const GeneralConfig& general) {
    const auto override = paletteToggleOverride(general);
    if (!override) return;
    m_shortcutRegistry->applyOverride(*override);
    // Reading the key code without a test is valid here because paletteToggleOverride returns a
    // value only when the code is set.
    if (commandPaletteModule) commandPaletteModule->updateToggleShortcut(*override->keyCode, override->modifiers);
}

// The palette's providers; each holds its target weakly.
void ModuleCoordinator::connectPalette() {
    if (!commandPaletteModule) return;
    QPointer<ModuleCoordinator> self = this;
    PaletteViewModel& model = commandPaletteModule->viewModel();
    const auto taskModule = moduleAs<TaskIntegrationModule>(TaskIntegrationModule::moduleId);
    std::weak_ptr<TaskIntegrationModule> tasks = taskModule;
    // The enabled flag is checked on each call, so switching the task module off removes the
    // creation row without connecting the palette again.
    model.taskCreationItemProvider = [tasks](const QString& text) -> std::optional<CommandItem> {
        auto module = tasks.lock();
        if (!module || !module->isEnabled()) return std::nullopt;
        return module->creationItem(text);
    };
    // Task items are gathered on a change only while the palette shows them: a change costs no gathering otherwise.
    if (taskModule)
        taskModule->onTasksChanged = [self] {
            if (self && self->commandPaletteModule) self->commandPaletteModule->refreshItemsIfShowing();
        };
    // Once the coordinator is gone the palette gets an empty list.
    commandPaletteModule->gatherAllItems = [self] { return self ? self->gatherAllItems() : QList<CommandItem>{}; };
    // A row shows its key only while that key is registered (the AI keys only with a provider, for one).
    model.isShortcutRegistered = [self](const QString& hint) { return self && self->m_shortcutRegistry->hasBindingReading(hint); };
    // Modules whose items arrive later (fetches, reloads) ask the palette to gather again.
    connect(this, &ModuleCoordinator::paletteItemsChanged, this, &ModuleCoordinator::refreshPalette, Qt::UniqueConnection);
}

// The clipboard module's two callbacks, the AI actions' history fallback and the palette's full image bytes of
// clipboard rows.
void ModuleCoordinator::connectClipboard() {
    const auto history = moduleAs<ClipboardManagerModule>(ClipboardManagerModule::moduleId);
    if (!history) return;
    QPointer<ModuleCoordinator> self = this;
    // Opens the palette with "#" already entered as its filter.
    history->onToggleClipboardPalette = [self] {
        if (self && self->commandPaletteModule) self->commandPaletteModule->showFiltered(QStringLiteral("#"));
    };
    history->onFileThumbnailsReady = [self] { if (self) self->refreshPalette(); };
    std::weak_ptr<ClipboardManagerModule> clipboard = history;
    // With nothing selected and no text on the clipboard, the AI actions take the newest text of the history.
    if (const auto ai = moduleAs<AITextProcessingModule>(QStringLiteral("aiTextProcessing")))
        ai->clipboardFallbackProvider = [clipboard]() -> std::optional<QString> {
            auto module = clipboard.lock();
            return module ? module->store().newestText() : std::nullopt;
        };
    // The AI fallback above is set before this return, so it works without a palette; only the
    // image provider below needs the view model.
    if (!commandPaletteModule) return;
    commandPaletteModule->viewModel().fullImageDataProvider = [clipboard](const QString& entryId) -> std::optional<QByteArray> {
        auto module = clipboard.lock();
        // fromString gives a null id for malformed text, so a row whose id is not a UUID yields no
        // image instead of a lookup.
        const QUuid id = QUuid::fromString(entryId);
        if (!module || id.isNull()) return std::nullopt;
        return module->fullImageData(id);
    };
}

void ModuleCoordinator::refreshPalette() {
    // Both the palette and its refresh callback may be absent, in which case a refresh request is
    // dropped.
    if (commandPaletteModule && commandPaletteModule->viewModel().onRefreshItems) commandPaletteModule->viewModel().onRefreshItems();
}

void ModuleCoordinator::showSettingsSection(SettingsSection section) {
    // The callback that can open a given section is preferred. With only the plain one set, the
    // settings open without the section, and with neither nothing happens.
    if (onShowSettingsSection) onShowSettingsSection(section);
    else if (onShowSettings) onShowSettings();
}

void ModuleCoordinator::showSettings(const QString& section) {
    // An unknown section name opens nothing, not even the plain settings.
    if (const auto known = SettingsSections::fromRawValue(section)) showSettingsSection(*known);
}

void ModuleCoordinator::showCommandPalette() {
    if (commandPaletteModule) commandPaletteModule->show();
}

// Walks the modules in activation order like runModuleSteps, but needs its own loop because this
// step also takes the tray.
void ModuleCoordinator::connectTray(ModuleTray& tray) {
    for (const auto& m : m_modules)
        if (const ModuleTable::Row* row = ModuleTable::row(m->id()); row && row->connectTray) row->connectTray(*this, tray, m);
}

void ModuleCoordinator::updateConfiguration(const std::function<void(HaldenConfig&)>& change) {
    m_configManager.updateConfig(change);
}

// Key and modifiers fall back to their defaults separately: a configuration with just a key code
// keeps that key and takes the default modifiers.
ShortcutBinding ModuleCoordinator::openSettingsBinding(const GeneralConfig& general) {
    return ShortcutBinding{QStringLiteral("quorlin.openSettings"), QStringLiteral("quorlin"),
                           QStringLiteral("Open Settings"),
                           general.settingsShortcutKeyCode.value_or(GeneralConfig::defaultSettingsShortcutKeyCode),
                           general.settingsShortcutModifiers.value_or(GeneralConfig::defaultSettingsShortcutModifiers),
                           ModifierMatchStrategy::sideAgnostic};
}

void ModuleCoordinator::registerOpenSettingsBinding(const GeneralConfig& general) {
    QPointer<ModuleCoordinator> self = this;
    // onShowSettings is read when the shortcut fires, so it may be assigned after start().
    m_shortcutRegistry->registerBinding(openSettingsBinding(general), [self] {
        if (self && self->onShowSettings) self->onShowSettings();
    });
}

void ModuleCoordinator::startHotkeys() {
    m_carbonHotkeyManager = std::make_unique<CarbonHotkeyManager>();
    // The registry receives a plain pointer; the coordinator keeps ownership of the manager.
    m_shortcutRegistry->setCarbonHotkeyManager(m_carbonHotkeyManager.get());
    QPointer<ModuleCoordinator> self = this;
    // Installed before the manager starts and before any binding is handed to it, so problems met
    // during those steps are reported too.
    m_carbonHotkeyManager->setOnProblem([self](const QString& id, const CarbonHotkeyManager::Problem& problem) {
        if (!self) return;
        using Kind = CarbonHotkeyManager::Problem::Kind;
        switch (problem.kind) {
        // This problem concerns shortcut handling as a whole, so a general message is shown. The
        // two kinds below belong to one binding and are worded with its id and a cause.
        case Kind::notAvailable:
            HaldenHUD::shared().showError(PlatformError::notAvailable(QStringLiteral("Global shortcut handling")).description());
            break;
        case Kind::usedByMacOS:
            self->reportShortcutProblem(id, ShortcutProblemText::Cause::usedByDesktop);
            break;
        case Kind::registrationFailed:
            self->reportShortcutProblem(id, ShortcutProblemText::Cause::heldElsewhere);
            break;
        }
    });
    // Key-down and key-up events come back as binding ids, and the registry finds the matching
    // handler.
    m_carbonHotkeyManager->start(
        [self](const QString& id) { if (self) self->m_shortcutRegistry->executeHandler(id); },
        [self](const QString& id) { if (self) self->m_shortcutRegistry->executeKeyUpHandler(id); });
    // The bindings of modules and web sites were registered before this manager existed, so they
    // are handed over here. A binding without a key code has nothing to grab and is skipped.
    for (const ShortcutBinding& b : m_shortcutRegistry->bindings())
        if (b.keyCode) m_carbonHotkeyManager->registerBinding(b.id, *b.keyCode, b.modifiers);
}

void ModuleCoordinator::startEventTap(const HaldenConfig& config) {
    // The event tap works on the coordinator's registry by reference, so the registry has to
    // outlive it.
    m_eventTapManager = std::make_unique<EventTapManager>(*m_shortcutRegistry);
    m_eventTapManager->setHoldDelay(config.general.cheatSheetHoldDelay);
    QPointer<ModuleCoordinator> self = this;
    m_eventTapManager->setOnModifierHeld([self](ModifierSet held) { if (self) self->showCheatSheet(held); });
    // Undoes showCheatSheet when the modifier is let go: the visible flag is cleared in the event
    // tap first, then the overlay is dismissed.
    m_eventTapManager->setOnModifierReleased([self] {
        if (!self) return;
        self->m_eventTapManager->setCheatSheetIsVisible(false);
        self->m_cheatSheetManager->dismiss();
    });
    // Delay, callbacks and hyper key are all set before start(), so the first key event already
    // meets the full configuration.
    m_eventTapManager->setHyperKeyConfig(config.hyperKey.enabled, config.hyperKey.triggerKey);
    m_eventTapManager->start();
}

// Group titles for every module id a binding can carry, also of modules this build leaves out.
QHash<QString, QString> ModuleCoordinator::cheatSheetModuleNames() {
    // These two ids are carried by bindings and rows that the coordinator makes itself, so their
    // titles are given by hand. A table row with the same id would replace the title, as insert
    // overwrites.
    QHash<QString, QString> names{{QStringLiteral("quorlin"), QStringLiteral("Quorlin")},
                                  {QStringLiteral("webSearch"), QStringLiteral("Web Search")}};
    for (const ModuleTable::Row& row : ModuleTable::rows()) names.insert(row.id, row.displayName);
    return names;
}

void ModuleCoordinator::showCheatSheet(ModifierSet held) {
    // Read at each hold, so switching the cheat sheet on or off takes effect the next time a
    // modifier is held.
    if (!currentConfig().general.enableCheatSheet) return;
    m_eventTapManager->setCheatSheetIsVisible(true);
    QHash<QString, QString> names = cheatSheetModuleNames();
    // The titles of modules that are present overwrite those from the table, which remain for the
    // modules that are not.
    for (const auto& m : m_modules) names.insert(m->id(), m->displayName());
    m_cheatSheetManager->show(m_shortcutRegistry->bindings().values(), names, held);
}

void ModuleCoordinator::startRemoteControlDetector(const GeneralConfig& general) {
    QPointer<ModuleCoordinator> self = this;
    // One change of state drives both input paths. The event tap gets a flag, while the hotkey
    // manager is suspended or resumed under the remote control reason, so this state is told apart
    // from the palette's and the recorder's.
    m_remoteControlDetector = std::make_unique<RemoteControlPassthroughDetector>([self](bool active) {
        if (!self) return;
        if (self->m_eventTapManager) self->m_eventTapManager->setRemoteControlActive(active);
        if (self->m_carbonHotkeyManager) {
            if (active) self->m_carbonHotkeyManager->suspend(SuspensionReason::remoteControl);
            else self->m_carbonHotkeyManager->resume(SuspensionReason::remoteControl);
        }
    });
    // The setting is applied before the detector starts, so its first check already follows the
    // configuration.
    m_remoteControlDetector->setEnabled(general.remoteControlPassthrough);
    m_remoteControlDetector->start();
}

void ModuleCoordinator::observeNotifications() {
    auto& center = NotificationCenter::shared();
    // Shared by the four observers below. Each suspension names its reason and the matching end
    // notice resumes that same reason, so the palette closing is not mistaken for the end of a
    // shortcut recording.
    auto suspendFor = [this](SuspensionReason reason, bool suspended) {
        if (!m_carbonHotkeyManager) return;
        if (suspended) m_carbonHotkeyManager->suspend(reason);
        else m_carbonHotkeyManager->resume(reason);
    };
    // While the palette is shown, the event tap is told of its focus and the global hotkeys are
    // suspended; the hide notice below undoes both.
    center.observe(Notifications::paletteDidShow, this, [this, suspendFor](const QVariantMap&) {
        if (m_eventTapManager) m_eventTapManager->setPaletteFocused(true);
        suspendFor(SuspensionReason::palette, true);
    });
    center.observe(Notifications::paletteDidHide, this, [this, suspendFor](const QVariantMap&) {
        if (m_eventTapManager) m_eventTapManager->setPaletteFocused(false);
        suspendFor(SuspensionReason::palette, false);
    });
    center.observe(Notifications::shortcutRecordingDidBegin, this,
                   [suspendFor](const QVariantMap&) { suspendFor(SuspensionReason::recording, true); });
    center.observe(Notifications::shortcutRecordingDidEnd, this,
                   [suspendFor](const QVariantMap&) { suspendFor(SuspensionReason::recording, false); });
    // These two notices lead to the reloads that follow edits of the settings or of the shortcut
    // overrides.
    center.observe(Notifications::configChanged, this, [this](const QVariantMap&) { configDidChange(); });
    center.observe(Notifications::shortcutsChanged, this, [this](const QVariantMap&) { shortcutsDidChange(); });
}

void ModuleCoordinator::reportShortcutProblem(const QString& bindingId, ShortcutProblemText::Cause cause) {
    // Kept in a local because the iterator found next points into it and is still used for the
    // message at the end.
    const auto bindings = m_shortcutRegistry->bindings();
    const auto binding = bindings.find(bindingId);
    // A binding that is no longer registered has no title or key to name, so its problem is not
    // shown.
    if (binding == bindings.end()) return;
    // Without a desktop session (a bare window manager) the window manager alone says what runs.
    const QString running = DesktopShortcuts::runningDesktops(
        qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
        m_carbonHotkeyManager ? m_carbonHotkeyManager->windowManagerName() : std::nullopt);
    HaldenHUD::shared().showError(ShortcutProblemText::sentence(*binding, cause, running));
}

// --- shutdown -------------------------------------------------------------------------------------------------------

void ModuleCoordinator::stop() {
    AINetwork::abortAll(); // AI requests in flight end with their modules
    // The detector stops first because its callback acts on both the hotkey manager and the event
    // tap. All three stop before the modules are deactivated, so no new key press reaches a module
    // that is shutting down.
    if (m_remoteControlDetector) m_remoteControlDetector->stop();
    if (m_carbonHotkeyManager) m_carbonHotkeyManager->stop();
    if (m_eventTapManager) m_eventTapManager->stop();
    // Mirrors the activation loop: a module that is switched off is not deactivated.
    for (const auto& m : m_modules)
        if (m->isEnabled()) m->deactivate();
    NotificationCenter::shared().disconnect(this); // every observation of this coordinator
}

// --- palette items --------------------------------------------------------------------------------------------------

CommandItem ModuleCoordinator::openSettingsItem() {
    CommandItem item = CommandItem::systemRow(QStringLiteral("quorlin.settings"), QStringLiteral("Open Settings"),
                                              QStringLiteral("Quorlin preferences"), QStringLiteral("gear"),
                                              QStringLiteral("quorlin"), QStringLiteral("settings.open"));
    item.shortcutHint = openSettingsBinding(GeneralConfig()).shortcutHintString();
    return item;
}

CommandItem ModuleCoordinator::sendFeedbackItem() {
    return CommandItem::systemRow(QStringLiteral("quorlin.feedback"), QStringLiteral("Send Feedback…"),
                                  QStringLiteral("Mark up Quorlin and send a note"), QStringLiteral("exclamationmark.bubble"),
                                  QStringLiteral("quorlin"), QStringLiteral("feedback.send"));
}

// Builds the palette's list afresh on each call, in this order: module items in activation order,
// Open Settings, Send Feedback when available, then the web sites. The palette's own module is
// left out, since it is the one asking for the items.
QList<CommandItem> ModuleCoordinator::gatherAllItems() const {
    QList<CommandItem> items;
    for (const auto& m : m_modules)
        if (m->isEnabled() && m->id() != QLatin1String("commandPalette")) items += m->commandPaletteItems();
    items.append(openSettingsItem());
    // The row needs both a hook and a positive answer from it, so an environment without feedback
    // never offers it.
    if (m_environment.feedbackAvailable && m_environment.feedbackAvailable()) items.append(sendFeedbackItem());
    for (const WebSearchSite& site : currentConfig().webSearch.sites) {
        // A template with the placeholder needs search text and cannot open by itself: one ending
        // in "?q={query}" is skipped, while a plain address becomes a row.
        if (site.urlTemplate.contains(QLatin1String("{query}"))) continue;
        CommandItem item;
        // A site with the id "docs" gets the row id "palette.webSite.docs" and the action id
        // "web.openSite.docs", so rows of different sites stay distinct as long as their ids are.
        item.id = QStringLiteral("palette.webSite.") + site.id;
        item.title = site.displayName;
        item.subtitle = site.urlTemplate;
        // The site's own logo is used when it has one; the globe icon is set only in its absence.
        if (site.logoData) item.imagePreview = site.logoData;
        else item.iconSystemName = QStringLiteral("globe");
        item.category = CommandItem::Category::app;
        item.shortcutHint = site.shortcutHint();
        item.moduleId = QStringLiteral("webSearch");
        item.actionId = QStringLiteral("web.openSite.") + site.id;
        item.alias = site.alias;
        items.append(item);
    }
    return items;
}
