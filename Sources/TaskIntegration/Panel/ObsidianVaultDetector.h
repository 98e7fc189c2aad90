#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The known Obsidian vaults (root folder to name), found once: from Obsidian's own vault list
// ($XDG_CONFIG_HOME/obsidian/obsidian.json, key "vaults"), else by looking for folders holding ".obsidian" in
// the home folder, "Documents" and "Desktop" down to depth 3. Main thread only.
class ObsidianVaultDetector {
public:
    ObsidianVaultDetector(QString configHome, QString home);
    static ObsidianVaultDetector& shared();

    void scanIfNeeded();
    std::optional<QString> vaultRoot(const QString& name) const;
    QStringList vaultRoots() const { return m_vaults.keys(); }

private:
    void scanObsidianList();
    void searchFolders(const QString& folder, int depth);

    QString m_configHome;
    QString m_home;
    bool m_scanned = false;
    QHash<QString, QString> m_vaults; // root path -> name
};
