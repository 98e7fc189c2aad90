#pragma once

#include "HaldenCore/Palette/HaldenModule.h"
#include "Platform/FileEvents.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class Pasteboard;

// Pastes the newest files of the Downloads folder into the focused window: the N-th newest, or the N newest one
// after another, oldest first; the palette lists the nine newest with the same actions. The file list follows the
// folder through file events and is read again whenever the module acts. Main thread.
class DownloadsPasteModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("downloadsPaste");

    struct RecentFile {
        QUrl url;
        QDateTime date; // invalid: the file system gave none (sorts after every other)
        qint64 size = 0;
        bool operator==(const RecentFile&) const = default;
    };

    struct Services {
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<FileEvents> fileEvents;
        std::function<void()> postPasteKeystroke;
        std::function<void(const QString& notification)> post;
        QString downloadsFolder;
        // The platform's clipboard, file events and paste key stroke; the user's Downloads folder.
        static Services standard();
    };

    explicit DownloadsPasteModule(Services services, QObject* parent = nullptr);
    ~DownloadsPasteModule() override;

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Downloads Paste"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override;
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    // Puts the file (or, with `asPath`, its path as text) on the clipboard; the history records it as a copy.
    void copyDownloadToClipboard(const QString& path, bool asPath);

    // The folder's files (no hidden ones, no folders), newest first; empty when it cannot be listed. Any thread.
    static QList<RecentFile> listFolder(const QString& folder);
    // "2 hours ago", "1 minute ago", "in 3 days", ...
    static QString relativeAge(const QDateTime& date, const QDateTime& now);
    static QString iconName(const QString& fileName);

    const QList<RecentFile>& recentFiles() const { return m_recentFiles; }
    bool isWatching() const { return m_watch != nullptr; }
    void refreshFileListInBackground();
    bool isRefreshingInBackground() const { return m_isRefreshing; }

private:
    void pastePosition(int n);
    void pasteReverse(int count);
    void writeFile(const QUrl& url);

    Services m_services;
    QList<RecentFile> m_recentFiles;
    std::unique_ptr<FileEventSubscription> m_watch;
    bool m_isRefreshing = false;
    bool m_refreshPending = false;
};
