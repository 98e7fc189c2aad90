/*
 * Fills one map of root path to name on the first scanIfNeeded() call and answers lookups from it
 * afterwards. Until that call the map is empty, so vaultRoot() finds nothing. The folder search
 * runs only when the vault list gave no entry.
 */
#include "TaskIntegration/Panel/ObsidianVaultDetector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

ObsidianVaultDetector::ObsidianVaultDetector(QString configHome, QString home)
    : m_configHome(std::move(configHome)), m_home(std::move(home)) {}

ObsidianVaultDetector& ObsidianVaultDetector::shared() {
    static ObsidianVaultDetector detector(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                          QDir::homePath());
    return detector;
}

void ObsidianVaultDetector::scanIfNeeded() {
    if (m_scanned) return;
    // Set before the work, so a scan that finds nothing is not repeated by later calls.
    m_scanned = true;
    scanObsidianList();
    if (!m_vaults.isEmpty()) return;
    searchFolders(m_home, 3);
    searchFolders(m_home + QStringLiteral("/Documents"), 3);
    searchFolders(m_home + QStringLiteral("/Desktop"), 3);
}

void ObsidianVaultDetector::scanObsidianList() {
    QFile file(m_configHome + QStringLiteral("/obsidian/obsidian.json"));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QJsonObject vaults = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("vaults")).toObject();
    for (const QJsonValue& vault : vaults) {
        const QString path = QDir::cleanPath(vault.toObject().value(QStringLiteral("path")).toString());
        // A missing path reads as an empty string and must not become a root.
        if (path.isEmpty() || path == QLatin1String(".")) continue;
        m_vaults.insert(path, QFileInfo(path).fileName());
    }
}

void ObsidianVaultDetector::searchFolders(const QString& folder, int depth) {
    const QDir dir(folder);
    if (!dir.exists()) return;
    if (dir.exists(QStringLiteral(".obsidian"))) {
        m_vaults.insert(QDir::cleanPath(dir.absolutePath()), dir.dirName());
        return;
    }
    // The folder itself is tested before this check: from home at depth 3, home/a/b/c can still be
    // found, home/a/b/c/d cannot.
    if (depth == 0) return;
    for (const QString& child : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        searchFolders(dir.filePath(child), depth - 1);
}

std::optional<QString> ObsidianVaultDetector::vaultRoot(const QString& name) const {
    // Hash order is unspecified, so when two vaults share a name either root may come back.
    for (auto it = m_vaults.cbegin(); it != m_vaults.cend(); ++it)
        if (it.value() == name) return it.key();
    return std::nullopt;
}
