#pragma once

#include "HaldenCore/Palette/CommandItem.h"
#include "Platform/ApplicationCatalogue.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QObject>

#include <functional>
#include <memory>

// The installed applications as palette items ("app." and "launch." followed by the desktop id). The scan
// runs in the background and is cached for 60 s; while a new one runs the older list serves. Main thread.
class HaldenHUD;

class AppEnumerator : public QObject {
    Q_OBJECT
public:
    static constexpr int cacheLifetimeMs = 60000;

    AppEnumerator(std::shared_ptr<ApplicationCatalogue> catalogue, std::shared_ptr<ApplicationWindows> windows,
                  QObject* parent = nullptr);
    ~AppEnumerator() override;

    // The cached items; starts a background scan when the cache is older than 60 s (or there is none yet).
    QList<CommandItem> items();
    bool isScanning() const { return m_scanning; }
    // For tests and the benchmark: a scan on the calling thread, without the cache.
    static QList<CommandItem> scan(ApplicationCatalogue* catalogue, ApplicationWindows* windows);

    // Brings a running window of the application to the front, else starts it; a failure shows in the HUD.
    void launchApp(const QString& desktopId);

    // The application's icon from its entry (theme name or file), cached.
    QIcon icon(const QString& desktopId);

    // Injected clock for the cache (milliseconds since 1970).
    std::function<qint64()> now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // Where a failed start is told; none: the shared display.
    HaldenHUD* hud = nullptr;

Q_SIGNALS:
    // A scan finished with a different list; the palette gathers its items again.
    void itemsChanged();

private:
    void startScan();

    std::shared_ptr<ApplicationCatalogue> m_catalogue;
    std::shared_ptr<ApplicationWindows> m_windows;
    QList<CommandItem> m_cachedApps;
    QHash<QString, InstalledApplication> m_applications;
    QHash<QString, QIcon> m_icons;
    qint64 m_lastRefresh = 0;
    bool m_scanning = false;
};
