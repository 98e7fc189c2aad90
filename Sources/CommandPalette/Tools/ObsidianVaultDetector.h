#pragma once

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWaitCondition>

#include <functional>
#include <optional>

class ObsidianCLI;

// The registry of the user's Obsidian vaults (root folder → name): from Obsidian's own vault list, else from a
// search of the usual folders for ".obsidian" markers, and refreshable from the Obsidian command line. Answers
// which vault holds a file and the link that opens it in Obsidian. Safe from any thread: a reader waits while a
// scan runs, so a caller that comes before the start-up scan has finished gets its result.
class ObsidianVaultDetector {
public:
    struct Locations {
        QStringList vaultLists;    // "obsidian.json" files, read in order until one yields a vault
        QStringList searchFolders; // searched down to depth 3 when no list yields a vault
    };
    struct VaultInfo {
        QString vaultName;
        QString relativePath;
        bool operator==(const VaultInfo&) const = default;
    };
    static constexpr int maxDepth = 3;

    // The XDG config folder's list (then Flatpak's copy) and the home folder, "Documents" and "Desktop".
    static Locations standardLocations();
    // `cli` none: the shared command-line client.
    explicit ObsidianVaultDetector(Locations locations, ObsidianCLI* cli = nullptr);
    // Obsidian's list below `configHome`, the usual folders below `home`.
    ObsidianVaultDetector(const QString& configHome, const QString& home);
    static ObsidianVaultDetector& shared();

    // Ordered by root path, so the first entry is the smallest root path.
    QMap<QString, QString> vaults() const;
    void scanIfNeeded();
    // Runs the first scan on the thread pool; readers wait for it.
    void startScanInBackground();
    void rescan();
    // Main thread: replaces the registry with the command line's listing when it lists at least one vault.
    void refreshViaCLI(std::function<void()> done = {});
    QStringList vaultNames() const;
    bool cliAvailable() const;
    std::optional<VaultInfo> vaultInfo(const QString& path) const;
    bool isInsideVault(const QString& path) const { return vaultInfo(path).has_value(); }
    std::optional<QString> vaultRoot(const QString& name) const;
    QStringList vaultRoots() const { return vaults().keys(); }
    std::optional<QUrl> obsidianURL(const QString& path) const;

    static QMap<QString, QString> parseVaultsOutput(const QString& output);
    static QMap<QString, QString> readVaultList(const QString& file);
    static void scanDirectory(const QString& folder, int depth, QMap<QString, QString>& into);
    static QMap<QString, QString> scan(const Locations& locations);

private:
    void waitForScanLocked() const;

    Locations m_locations;
    ObsidianCLI* m_cli;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_scanEnded;
    QMap<QString, QString> m_vaults;
    bool m_scanned = false;
    bool m_scanning = false;
};
