#include "CommandPalette/CommandPaletteModule.h"


#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/OpenFailure.h"
#include "Platform/PanelWindowing.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>

bool CommandPaletteModule::openWithDesktop(const QUrl& url) {
    const auto workspace = PlatformRegistry::shared().get<Workspace>();
    if (workspace ? workspace->open(url).has_value() : QDesktopServices::openUrl(url)) return true;
    HaldenHUD::shared().showError(OpenFailure::message(url));
    return false;
}

CommandPaletteModule::Services CommandPaletteModule::Services::standard() {
    auto& registry = PlatformRegistry::shared();
    Services s;
    s.catalogue = registry.get<ApplicationCatalogue>();
    s.windows = registry.get<ApplicationWindows>();
    s.windowing = registry.get<PanelWindowing>();
    return s;
}

CommandPaletteModule::CommandPaletteModule() : CommandPaletteModule(std::make_unique<PaletteViewModel>(), Services::standard()) {}

CommandPaletteModule::CommandPaletteModule(std::unique_ptr<PaletteViewModel> viewModel, Services services)
    : m_viewModel(std::move(viewModel)), m_services(std::move(services)),
      m_appEnumerator(std::make_unique<AppEnumerator>(m_services.catalogue, m_services.windows)) {
    if (!m_services.openURL) m_services.openURL = [](const QUrl& url) { openWithDesktop(url); };
    QPointer<CommandPaletteModule> self = this;
    m_viewModel->onRefreshItems = [self] { if (self) self->gatherItems(); };
    connect(m_appEnumerator.get(), &AppEnumerator::itemsChanged, this, &CommandPaletteModule::refreshItemsIfShowing);
}

void CommandPaletteModule::refreshItemsIfShowing() {
    if (m_panel && m_panel->isVisible()) gatherItems();
}

CommandPaletteModule::~CommandPaletteModule() {
    // Uses of the last minute are kept too.
    m_viewModel->frecencyTracker().saveSynchronously();
}

// --- items ----------------------------------------------------------------------------------------------------------

void CommandPaletteModule::gatherItems() {
    QList<CommandItem> items = gatherAllItems ? gatherAllItems() : QList<CommandItem>{};
    items += m_appEnumerator->items();
    m_viewModel->setItems(deduplicateAppItems(items));
}

QList<CommandItem> CommandPaletteModule::commandPaletteItems() { return m_appEnumerator->items(); }

QList<CommandItem> CommandPaletteModule::deduplicateAppItems(const QList<CommandItem>& items) {
    auto isLauncherApp = [](const CommandItem& i) {
        return i.moduleId == QLatin1String("applicationLauncher") && i.category == CommandItem::Category::app && i.iconBundleId;
    };
    QHash<QString, QString> hints;
    for (const CommandItem& i : items)
        if (isLauncherApp(i) && i.shortcutHint) hints.insert(*i.iconBundleId, *i.shortcutHint);
    QList<CommandItem> out;
    QSet<QString> seen;
    for (const CommandItem& i : items) {
        if (isLauncherApp(i)) continue;
        if (i.category != CommandItem::Category::app || !i.iconBundleId) {
            out.append(i);
            continue;
        }
        if (seen.contains(*i.iconBundleId)) continue;
        seen.insert(*i.iconBundleId);
        const auto hint = hints.constFind(*i.iconBundleId);
        if (hint == hints.cend()) {
            out.append(i);
            continue;
        }
        CommandItem copy;
        copy.id = i.id;
        copy.title = i.title;
        copy.subtitle = i.subtitle;
        copy.iconSystemName = i.iconSystemName;
        copy.iconBundleId = i.iconBundleId;
        copy.imagePreview = i.imagePreview;
        copy.category = i.category;
        copy.moduleId = i.moduleId;
        copy.actionId = i.actionId;
        copy.filePath = i.filePath;
        copy.detailMetadata = i.detailMetadata;
        copy.shortcutHint = *hint;
        out.append(copy);
    }
    return out;
}

// --- life cycle -----------------------------------------------------------------------------------------------------

void CommandPaletteModule::activate() {
    PaletteContentView::Environment content;
    content.postExecuted = [](const QVariantMap& info) { NotificationCenter::shared().post(Notifications::paletteItemExecuted, info); };
    content.appIcon = [this](const QString& desktopId) { return m_appEnumerator->icon(desktopId); };
    content.afterClosing = [](int delayMs, std::function<void()> work) { QTimer::singleShot(delayMs, qApp, std::move(work)); };

    PaletteKeyCommands::Environment keys;
    keys.postExecuted = content.postExecuted;
    keys.openURL = m_services.openURL;
    keys.copyText = [](const QString& text) {
        if (QClipboard* c = QGuiApplication::clipboard()) {
            c->clear();
            c->setText(text);
        }
    };
    keys.showSuccess = [](const QString& message) { HaldenHUD::shared().showSuccess(message); };
    keys.openFolder = [open = m_services.openURL](const QString& folder) { open(QUrl::fromLocalFile(folder)); };
    keys.isFolder = [](const QString& path) { return QFileInfo(path).isDir(); };
    keys.later = [](int delayMs, std::function<void()> work) { QTimer::singleShot(delayMs, qApp, std::move(work)); };

    m_contentEnvironment = std::move(content);
    m_keyEnvironment = std::move(keys);
    makePanel();
    // Once start-up's own work is done, the panel loads what its first opening would.
    QTimer::singleShot(prepareDelayMs, this, [this] {
        if (m_panel) m_panel->prepare();
    });
    m_executionObserver = NotificationCenter::shared().observe(Notifications::paletteItemExecuted, this,
                                                               [this](const QVariantMap& info) { handlePaletteExecution(info); });
    m_appEnumerator->items(); // the first scan starts now, so the first opening has applications
}

void CommandPaletteModule::makePanel() {
    m_panel = std::make_unique<PalettePanel>(*m_viewModel, m_services.windowing, m_contentEnvironment, m_keyEnvironment);
}

void CommandPaletteModule::deactivate() {
    if (m_panel) m_panel->orderOut();
    m_panel.reset();
    disconnect(m_executionObserver);
    m_viewModel->frecencyTracker().saveSynchronously();
}

QList<ShortcutBinding> CommandPaletteModule::registerShortcuts() {
    return {ShortcutBinding{QStringLiteral("palette.toggle"), moduleId, QStringLiteral("Toggle Command Palette"),
                            GeneralConfig::defaultPaletteShortcutKeyCode, GeneralConfig::defaultPaletteShortcutModifiers,
                            ModifierMatchStrategy::sideAgnostic}};
}

void CommandPaletteModule::handleShortcut(const QString& id) {
    if (id != QLatin1String("palette.toggle")) return;
    if (m_panel && m_panel->isVisible() && !m_panel->isDismissing()) return m_panel->animateDismiss();
    show();
}

void CommandPaletteModule::show() {
    m_viewModel->refreshConfig();
    m_viewModel->reset();
    ++m_viewModel->focusTrigger;
    if (m_panel) m_panel->showCentered();
    NotificationCenter::shared().post(Notifications::paletteDidShow);
    gatherItems();
}

void CommandPaletteModule::showFiltered(const QString& prefix) {
    m_viewModel->refreshConfig();
    gatherItems();
    m_viewModel->reset();
    m_viewModel->handleSearchInput(prefix);
    ++m_viewModel->focusTrigger;
    if (m_panel) m_panel->showCentered();
    NotificationCenter::shared().post(Notifications::paletteDidShow);
}

void CommandPaletteModule::updateToggleShortcut(quint16 keyCode, ModifierSet modifiers) {
    if (!m_panel) return;
    m_panel->toggleShortcut = {keyCode, modifiers};
}

void CommandPaletteModule::handlePaletteExecution(const QVariantMap& userInfo) {
    const QVariant action = userInfo.value(QStringLiteral("actionId"));
    if (action.typeId() != QMetaType::QString) return;
    const QString actionId = action.toString();
    if (!actionId.startsWith(QLatin1String("launch."))) return;
    m_appEnumerator->launchApp(actionId.mid(7));
    if (m_panel) m_panel->animateDismiss();
}
