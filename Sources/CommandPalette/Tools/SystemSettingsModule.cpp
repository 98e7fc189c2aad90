/*
 * Offers the system switches and the desktop's settings panes as one list of palette entries, and
 * carries out their actions. Activation starts two independent jobs, one loading the pane entries
 * into m_items and one reading the switches into m_toggleStates and m_missing; each announces a
 * change through onItemsLoaded. commandPaletteItems() merges these three fields afresh on every
 * call. handleShortcut() routes an action id by its prefix to flip() or openPane(). Reading and
 * setting switches goes through the toggle queue, while the fields are changed in the callbacks.
 */
#include "CommandPalette/Tools/SystemSettingsModule.h"

#include "CommandPalette/Tools/SystemSettingsIndex.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/PlatformRegistry.h"

#include <QPointer>
#include <QThreadPool>

SystemSettingsModule::SystemSettingsModule() : SystemSettingsModule(Dependencies{}) {}

SystemSettingsModule::SystemSettingsModule(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    // The service dependencies are functions called at each use, so a service is looked up anew
    // every time and may be null; every caller here checks for that.
    if (!m_deps.switches) m_deps.switches = [] { return PlatformRegistry::shared().get<SystemSwitches>(); };
    if (!m_deps.settings) m_deps.settings = [] { return PlatformRegistry::shared().get<DesktopSettings>(); };
    if (!m_deps.showSuccess) m_deps.showSuccess = [](const QString& text) { HaldenHUD::shared().showSuccess(text); };
    if (!m_deps.showError) m_deps.showError = [](const QString& text) { HaldenHUD::shared().showError(text); };
    if (!m_deps.toggleQueue) m_deps.toggleQueue = &QuickToggles::queue();
    setEnabled(true);
}

SystemSettingsModule::~SystemSettingsModule() { QObject::disconnect(m_paletteObserver); }

// Sends switch work to the toggle queue so that reads and changes do not overlap. The callback
// gets whatever the work returns.
template <class T> void SystemSettingsModule::onToggleQueue(std::function<T()> work, std::function<void(T)> done) {
    runOnWorker<T>(this, std::move(work), std::move(done), m_deps.toggleQueue);
}

QString SystemSettingsModule::displayName(QuickToggle t) {
    return systemSwitchName(t);
}

QStringList SystemSettingsModule::builtInKeywords(QuickToggle t) {
    // There is no default case, so a compiler that checks enum switches can warn when a new switch
    // has no keywords here.
    switch (t) {
    case QuickToggle::wifi: return {QStringLiteral("wifi"), QStringLiteral("wireless"), QStringLiteral("internet")};
    case QuickToggle::bluetooth: return {QStringLiteral("bt")};
    case QuickToggle::darkMode: return {QStringLiteral("light mode"), QStringLiteral("appearance"), QStringLiteral("theme")};
    case QuickToggle::nightShift: return {QStringLiteral("blue light"), QStringLiteral("warm screen")};
    case QuickToggle::mute: return {QStringLiteral("unmute"), QStringLiteral("sound"), QStringLiteral("volume")};
    case QuickToggle::keepAwake: return {QStringLiteral("caffeinate"), QStringLiteral("stay awake"), QStringLiteral("prevent sleep")};
    case QuickToggle::dockAutohide: return {QStringLiteral("dock"), QStringLiteral("show dock"), QStringLiteral("autohide")};
    case QuickToggle::hiddenFiles: return {QStringLiteral("dotfiles"), QStringLiteral("show hidden")};
    }
    return {};
}

// --- life -----------------------------------------------------------------------------------------------------------

void SystemSettingsModule::activate() {
    // Callbacks may arrive after the module is destroyed; the pointer is null by then and they
    // return without touching anything.
    QPointer<SystemSettingsModule> self(this);
    const std::shared_ptr<DesktopSettings> settings = m_deps.settings();
    // No queue is passed, so looking up the panels does not wait behind switch jobs.
    runOnWorker<QList<CommandItem>>(
        this,
        [settings] {
            // Without a settings service the list still holds General.
            if (!settings) return SystemSettingsIndex::items({{SystemSettingsIndex::generalPane, {}}});
            return SystemSettingsIndex::loadItems(*settings);
        },
        [self](QList<CommandItem> items) {
            if (!self) return;
            self->m_items = items;
            if (self->onItemsLoaded) self->onItemsLoaded();
        });
    // May finish before or after the panel look-up: each callback fills its own fields and asks
    // for a rebuild, so the order does not matter.
    refreshToggleStates();
    if (!m_paletteObserver)
        m_paletteObserver = NotificationCenter::shared().observe(Notifications::paletteDidShow, this, [self](const QVariantMap&) {
            if (self) self->refreshToggleStates();
        });
}

void SystemSettingsModule::deactivate() {
    // Stops the refresh on palette show. The loaded entries and states are kept, and the emptied
    // handle lets the next activate() register again.
    QObject::disconnect(m_paletteObserver);
    m_paletteObserver = {};
}

namespace {

// One pass over the switches. A switch in neither set could not be read; it stays on offer with an
// unknown state.
struct ToggleReading {
    QHash<QuickToggle, bool> states;
    QSet<QuickToggle> missing;
};

// For these two a read that answers notAvailable removes the entry from the palette; for the
// others the same answer just leaves the state unknown.
bool isDisplaySwitch(QuickToggle t) { return t == QuickToggle::darkMode || t == QuickToggle::nightShift; }

} // namespace

void SystemSettingsModule::refreshToggleStates() {
    const std::shared_ptr<SystemSwitches> switches = m_deps.switches();
    QPointer<SystemSettingsModule> self(this);
    onToggleQueue<ToggleReading>(
        [switches] {
            ToggleReading reading;
            // An empty reading replaces the stored one, so states known earlier become unknown
            // when the service is gone.
            if (!switches) return reading;
            for (QuickToggle t : QuickToggles::allCases()) {
                const auto state = switches->read(t);
                if (state) reading.states.insert(t, *state);
                else if (isDisplaySwitch(t) && state.error().kind == PlatformError::Kind::notAvailable) reading.missing.insert(t);
            }
            return reading;
        },
        [self](ToggleReading reading) {
            // The callback runs after every palette show, so an equal reading returns early and
            // spares a rebuild of the entries.
            if (!self || (reading.states == self->m_toggleStates && reading.missing == self->m_missing)) return;
            self->m_toggleStates = reading.states;
            self->m_missing = reading.missing;
            if (self->onItemsLoaded) self->onItemsLoaded();
        });
}

// --- entries --------------------------------------------------------------------------------------------------------

QList<CommandItem> SystemSettingsModule::commandPaletteItems() { return items(m_toggleStates, m_items, offeredToggles()); }

// With no switch service all switches are listed, and flip() then explains that they are
// unavailable. Otherwise a switch needs a backend and must not have been found missing by the last
// read.
QList<QuickToggle> SystemSettingsModule::offeredToggles() const {
    const std::shared_ptr<SystemSwitches> switches = m_deps.switches ? m_deps.switches() : nullptr;
    if (!switches) return QuickToggles::allCases();
    QList<QuickToggle> out;
    for (QuickToggle t : QuickToggles::allCases())
        if (switches->hasBackend(t) && !m_missing.contains(t)) out.append(t);
    return out;
}

// Takes the panes by value because it removes those that a switch entry absorbs; the caller's
// m_items stays whole for the next call.
QList<CommandItem> SystemSettingsModule::items(const QHash<QuickToggle, bool>& toggleStates, QList<CommandItem> settings,
                                               const QList<QuickToggle>& toggles) {
    QList<CommandItem> result;
    for (QuickToggle t : toggles) {
        // contains() is needed because value() alone would return false for an absent switch and
        // show an unknown state as off.
        const std::optional<bool> state = toggleStates.contains(t) ? std::optional<bool>(toggleStates.value(t)) : std::nullopt;
        const auto target = QuickToggles::settingsTarget(t);
        const std::optional<QString> openAction =
            target ? std::optional<QString>(SystemSettingsIndex::openPrefix + *target) : std::nullopt;
        QStringList absorbed;
        if (openAction) {
            const QString name = SystemSettingsIndex::normalised(displayName(t));
            for (qsizetype i = 0; i < settings.size(); ++i) {
                // Both the action and the name must match. A pane with the right action but
                // another title keeps its own entry beside the switch, since dropping it would
                // hide that title from the palette.
                if (settings[i].actionId != *openAction || SystemSettingsIndex::normalised(settings[i].title) != name) continue;
                // The keywords are copied before the row is removed, so the words that found the
                // pane now find the switch.
                absorbed = settings[i].keywords;
                settings.removeAt(i);
                break;
            }
        }
        CommandItem item;
        item.id = togglePrefix + QuickToggles::rawValue(t);
        // The action id equals the entry id, and handleShortcut() strips togglePrefix from it to
        // get the raw value back.
        item.actionId = item.id;
        item.title = QuickToggles::title(t, state);
        item.subtitle = QuickToggles::stateText(t, state) + (openAction ? QStringLiteral(" · Alt+Enter opens Settings") : QString());
        item.iconSystemName = QuickToggles::iconSystemName(t, state);
        item.category = CommandItem::Category::system;
        item.moduleId = moduleId;
        // A name written "Wi-Fi" gets the alias "WiFi", so typing it without the hyphen matches
        // too.
        item.alias = displayName(t).remove(QLatin1Char('-'));
        item.keywords = builtInKeywords(t) + absorbed;
        item.alternateActionId = openAction;
        result.append(item);
    }
    return result + settings;
}

// --- actions --------------------------------------------------------------------------------------------------------

void SystemSettingsModule::handleShortcut(const QString& id) {
    if (id.startsWith(togglePrefix)) {
        // A raw value that names no switch is ignored.
        if (const auto toggle = QuickToggles::fromRawValue(id.mid(togglePrefix.size()))) flip(*toggle);
        return;
    }
    if (id.startsWith(SystemSettingsIndex::openPrefix)) openPane(id);
}

// Works in two queued jobs: the first reads the present state, and its callback queues the second,
// which sets the opposite. Reading first means the change does not rest on m_toggleStates, which
// may be out of date.
void SystemSettingsModule::flip(QuickToggle toggle) {
    const std::shared_ptr<SystemSwitches> switches = m_deps.switches();
    const QString name = displayName(toggle);
    if (!switches) return m_deps.showError(name + QStringLiteral(" is not available on this system."));
    QPointer<SystemSettingsModule> self(this);
    const auto sleep = m_deps.sleep;
    onToggleQueue<std::optional<bool>>(
        [switches, toggle] { return QuickToggles::read(toggle, *switches); },
        [self, switches, toggle, name, sleep](std::optional<bool> current) {
            if (!self) return;
            // An unreadable switch counts as off: on gives false, while off and unknown both give
            // true.
            const bool wanted = !current.value_or(false);
            self->onToggleQueue<Result<void, PlatformError>>(
                [switches, toggle, wanted, sleep] { return QuickToggles::set(toggle, wanted, *switches, sleep); },
                [self, toggle, wanted, name](Result<void, PlatformError> outcome) {
                    if (!self) return;
                    if (!outcome) {
                        if (outcome.error().kind == PlatformError::Kind::notAvailable)
                            return self->m_deps.showError(name + QStringLiteral(" is not available on this system."));
                        return self->m_deps.showError(QStringLiteral("Couldn't change ") + name);
                    }
                    // The wanted state can be stored without another read, because set() succeeds
                    // when its own read afterwards showed that state. After a failure the stored
                    // state is left as it was.
                    self->m_toggleStates.insert(toggle, wanted);
                    if (self->onItemsLoaded) self->onItemsLoaded();
                    self->m_deps.showSuccess(QuickToggles::stateText(toggle, wanted));
                });
        });
}

// Opens the pane's panel; a pane this settings application has no panel for opens its main window.
void SystemSettingsModule::openPane(const QString& actionId) {
    const auto identifier = SystemSettingsIndex::paneIdentifier(actionId);
    const SystemSettingsIndex::Pane* pane = identifier ? SystemSettingsIndex::pane(*identifier) : nullptr;
    // An id without a pane identifier, or with one the table lacks, does nothing and shows no
    // message.
    if (!pane) return;
    const std::shared_ptr<DesktopSettings> settings = m_deps.settings();
    if (!settings || settings->application() == DesktopSettings::Application::none) return m_deps.showError(unavailableText);
    // None becomes the empty name, the same value General has. A switch's Alt+Enter action can
    // lead here for a pane that has no panel in this application, as Wallpaper has none on KDE.
    const QString panel = SystemSettingsIndex::panelName(*pane, settings->application()).value_or(QString());
    if (const auto opened = settings->openPanel(panel); !opened) m_deps.showError(opened.error().description());
}
