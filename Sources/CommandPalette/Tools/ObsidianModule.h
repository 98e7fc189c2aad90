#pragma once

#include "CommandPalette/Tools/ObsidianPaletteMode.h"
#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/ObsidianConfig.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QUrl>

#include <functional>

class ObsidianCLI;
class ObsidianVaultDetector;

// The palette's Obsidian integration: an in-memory index of one vault's Markdown notes as palette entries
// (recent notes, file-name matches, content matches through the command line), opening notes, and putting text
// typed in the palette into the vault (daily note, quick note, new note). Main thread.
class ObsidianModule : public QObject, public HaldenModuleBase, public PaletteObsidian {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("obsidian");

    struct VaultFile {
        QString path;
        QString relative;
        QString name;        // file name without extension, lower-cased
        QString displayName; // file name without extension
        QDateTime modDate;
    };
    struct Vault {
        std::optional<QString> root;
        std::optional<QString> name;
    };

    struct Dependencies {
        ObsidianCLI* cli = nullptr;                      // default: the shared client
        ObsidianVaultDetector* detector = nullptr;       // default: the shared registry
        std::function<bool(const QUrl&)> openURL;        // true when an application took the link
        std::function<void(const QString&)> openFile;    // a note's absolute path
        std::function<void(const QString&)> copyText;    // plain text onto the clipboard
        std::function<QDateTime()> now;                  // default: the current time
    };

    explicit ObsidianModule(Dependencies dependencies, QObject* parent = nullptr);

    // HaldenModule
    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Obsidian"); }
    bool isEnabled() const override { return HaldenModuleBase::isEnabled(); }
    void activate() override;
    void deactivate() override {}
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString&) override {}

    // PaletteObsidian
    bool cliAvailable() const override { return m_cliAvailable; }
    bool hasVaultFiles() const override { return !m_vaultFiles.isEmpty(); }
    QList<CommandItem> filenameSearch(const QString& query) override;
    QList<CommandItem> recentFiles(int limit) override;
    // A newer search stops the one still running (whose `done` then gets no entries).
    void contentSearch(const QString& query, std::function<void(QList<CommandItem>)> done) override;
    void createNewNote(const QString& name) override;
    void quickCapture(const QString& text, std::function<void(bool)> done) override;
    void captureToDaily(const QString& text, std::function<void(bool)> done) override;

    // The "obsidian" section, handed in at start and on each change; searches and captures read its vault.
    void apply(const ObsidianConfig& section) { m_config = section; }
    const ObsidianConfig& config() const { return m_config; }

    void executeAction(const QString& actionId);
    void setOpenFile(std::function<void(const QString&)> openFile) { m_deps.openFile = std::move(openFile); }
    void rebuildIndex();
    void recheckCLI(std::function<void()> done = {});

    const QList<VaultFile>& vaultFiles() const { return m_vaultFiles; }
    std::optional<QString> vaultRoot() const { return m_vault.root; }
    std::optional<QString> vaultName() const override { return m_vault.name; }
    // Runs after each index build has been applied (tests and the settings pane wait for it).
    std::function<void()> onIndexBuilt;

    // The preferred vault when registered, else the entry with the smallest root path.
    static Vault resolveVault(const QMap<QString, QString>& vaults, const std::optional<QString>& preferred);
    static QList<VaultFile> enumerateVaultFiles(const std::optional<QString>& root);
    // Lines of the search output as entries; lines that are absolute or leave the vault are dropped.
    QList<CommandItem> parseSearchResults(const QString& output) const;
    static QString quickNoteName(const QDateTime& when);
    static QUrl link(const QString& host, const QList<QPair<QString, QString>>& items);

private:
    void buildIndex(bool logged);
    CommandItem noteItem(const VaultFile& file) const;
    void fallBack(const QUrl& url, std::function<void(bool)> done, const std::optional<QString>& copy);

    Dependencies m_deps;
    ObsidianConfig m_config;
    ObsidianCLI* m_cli;
    ObsidianVaultDetector* m_detector;
    bool m_cliAvailable = false;
    QList<VaultFile> m_vaultFiles;
    Vault m_vault;
    QPointer<QProcess> m_contentSearch;
};
