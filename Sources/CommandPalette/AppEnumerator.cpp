#include "CommandPalette/AppEnumerator.h"

#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/UI/Icons/ApplicationIcons.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

Q_LOGGING_CATEGORY(lcApps, "com.quorlin.CommandPalette.AppEnumerator")

namespace {

std::optional<quint64> windowOf(const QList<ClientWindow>& windows, const InstalledApplication& app) {
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) // newest first
        if (windowBelongsTo(*it, app)) return it->window;
    return std::nullopt;
}

QList<CommandItem> itemsFor(const QList<InstalledApplication>& apps, const QList<ClientWindow>& clients) {
    QList<CommandItem> items;
    items.reserve(apps.size());
    for (const InstalledApplication& app : apps) {
        CommandItem item;
        item.id = QStringLiteral("app.") + app.id;
        item.title = app.name;
        // What the application is, as its entry says; the desktop id is a file name, not for people.
        if (windowOf(clients, app)) item.subtitle = QStringLiteral("Running");
        else if (!app.genericName.isEmpty()) item.subtitle = app.genericName;
        else if (!app.comment.isEmpty()) item.subtitle = app.comment;
        item.iconBundleId = app.id;
        item.category = CommandItem::Category::app;
        item.moduleId = QStringLiteral("commandPalette");
        item.actionId = QStringLiteral("launch.") + app.id;
        items.append(item);
    }
    return items;
}

} // namespace

AppEnumerator::AppEnumerator(std::shared_ptr<ApplicationCatalogue> catalogue, std::shared_ptr<ApplicationWindows> windows,
                             QObject* parent)
    : QObject(parent), m_catalogue(std::move(catalogue)), m_windows(std::move(windows)) {}

AppEnumerator::~AppEnumerator() = default;

QList<CommandItem> AppEnumerator::scan(ApplicationCatalogue* catalogue, ApplicationWindows* windows) {
    if (!catalogue) return {};
    return itemsFor(catalogue->applications(), windows ? windows->clientWindows() : QList<ClientWindow>{});
}

QList<CommandItem> AppEnumerator::items() {
    if (!m_scanning && (m_lastRefresh == 0 || now() - m_lastRefresh > cacheLifetimeMs)) startScan();
    return m_cachedApps;
}

void AppEnumerator::startScan() {
    if (!m_catalogue) return;
    m_scanning = true;
    QPointer<AppEnumerator> self = this;
    auto catalogue = m_catalogue;
    auto windows = m_windows;
    QThreadPool::globalInstance()->start([self, catalogue, windows] {
        const QList<InstalledApplication> apps = catalogue->applications();
        const QList<ClientWindow> clients = windows ? windows->clientWindows() : QList<ClientWindow>{};
        const QList<CommandItem> items = itemsFor(apps, clients);
        QMetaObject::invokeMethod(qApp, [self, apps, items] {
            if (!self) return;
            self->m_scanning = false;
            self->m_lastRefresh = self->now();
            for (const InstalledApplication& app : apps) self->m_applications.insert(app.id, app);
            bool changed = items.size() != self->m_cachedApps.size();
            for (qsizetype i = 0; !changed && i < items.size(); ++i)
                changed = items[i].id != self->m_cachedApps[i].id || items[i].title != self->m_cachedApps[i].title ||
                          items[i].subtitle != self->m_cachedApps[i].subtitle;
            self->m_cachedApps = items;
            if (changed) Q_EMIT self->itemsChanged();
        }, Qt::QueuedConnection);
    });
}

void AppEnumerator::launchApp(const QString& desktopId) {
    const auto known = m_applications.constFind(desktopId);
    const InstalledApplication app = known != m_applications.cend() ? *known : InstalledApplication{desktopId, desktopId, {}, {}};
    if (m_windows) {
        if (auto window = windowOf(m_windows->clientWindows(), app)) {
            if (m_windows->activate(*window)) return;
        }
    }
    if (!m_catalogue) return;
    if (auto launched = m_catalogue->launch(desktopId); !launched) {
        qCWarning(lcApps).noquote() << QStringLiteral("Could not open %1: %2").arg(desktopId, launched.error().description());
        (hud ? *hud : HaldenHUD::shared()).showError(QStringLiteral("Could not open ") + app.name);
    }
}

QIcon AppEnumerator::icon(const QString& desktopId) {
    if (const auto cached = m_icons.constFind(desktopId); cached != m_icons.cend()) return *cached;
    const QIcon icon = ApplicationIcons::fromEntryIcon(m_applications.value(desktopId).iconName);
    m_icons.insert(desktopId, icon);
    return icon;
}
