#pragma once

#include "Halden/Settings/Integrations/ConnectionRow.h"
#include "Halden/Settings/Integrations/TokenConnectionModel.h"
#include "HaldenCore/Sections/GitHubConfig.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "Halden/Settings/SettingsSection.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class GitHubModule;
class QNChoiceList;
class QNLabel;
class QNPagePresented;
class QNSettingsAdvanced;
class QNSettingsEditButton;
class QNSettingsDeleteButton;
class QNSettingsNavigationRow;
class QNSettingsSecureField;
class QNSettingsTriggerRow;
class QNSettingsAddButton;
class QNSettingsRow;
class QVBoxLayout;

// Asks the user for one folder: the panel's prompt and the folder it opens at; none when cancelled.
using FolderChooser = std::function<std::optional<QString>(const QString& prompt, const QString& startFolder)>;
// The interface kit's folder panel.
std::optional<QString> chooseFolderWithPanel(const QString& prompt, const QString& startFolder);

// One clone folder: its name over the stored path, then edit and delete buttons.
class GitHubFolderRow : public QWidget {
    Q_OBJECT
public:
    GitHubFolderRow(const QString& path, const QString& home, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    QNLabel* nameLabel() const { return m_name; }
    QNSettingsEditButton* editButton() const { return m_edit; }
    QNSettingsDeleteButton* deleteButton() const { return m_delete; }

Q_SIGNALS:
    void editRequested();
    void deleteRequested();

private:
    QString m_path;
    QNLabel* m_name;
    QNSettingsEditButton* m_edit;
    QNSettingsDeleteButton* m_delete;
};

// The chooser of one palette quick action: a choice per action, written to the configuration when picked;
// "Done" only closes the page.
class GitHubQuickActionPage : public QNSheetView {
    Q_OBJECT
public:
    using Field = GitHubQuickAction GitHubConfig::*;
    GitHubQuickActionPage(ConfigManager& configManager, const QString& title, Field field, QWidget* parent = nullptr);

    QNChoiceList* choices() const { return m_choices; }

private:
    ConfigManager& m_configManager;
    Field m_field;
    QNChoiceList* m_choices;
};

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection github{"github"};
} // namespace SettingsSections

// Settings > GitHub: the access token kept in the keyring through the module and tested by refreshing the
// repositories, the folders that hold clones, and (under Advanced) the palette trigger and quick actions.
// Without its module the pane stores and tests nothing.
class GitHubPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    GitHubPane(ConfigManager& configManager, std::shared_ptr<GitHubModule> module, FolderChooser chooseFolder = chooseFolderWithPanel,
               QString home = {}, QWidget* parent = nullptr);

    // Stores the field's trimmed token (if any), then refreshes the module's repositories.
    void saveAndTest();
    void addDirectory();
    void browseFolder(qsizetype index);
    // Reads the module's token state and count, as each showing of the pane does.
    void appear();

    QNSettingsSecureField* tokenField() const { return m_tokenField; }
    ConnectionRow* connectionRow() const { return m_connection; }
    QList<GitHubFolderRow*> folderRows() const;
    QNSettingsRow* emptyFoldersRow() const { return m_emptyFolders; }
    QNSettingsAddButton* addButton() const { return m_add; }
    QNSettingsAdvanced* advanced() const { return m_advanced; }
    QNSettingsTriggerRow* triggerRow() const { return m_trigger; }
    QNSettingsNavigationRow* ctrlEnterRow() const { return m_ctrlEnter; }
    QNSettingsNavigationRow* shiftEnterRow() const { return m_shiftEnter; }
    QNPagePresented* ctrlEnterPage() const { return m_ctrlEnterPage; }
    QNPagePresented* shiftEnterPage() const { return m_shiftEnterPage; }
    bool isFetching() const { return m_isFetching; }
    bool hasToken() const { return m_hasToken; }
    // The pane waits for the keyring's answer about the stored token.
    bool isReadingKeyring() const { return m_keyring == TokenConnectionModel::KeyringState::reading; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTokenCard();
    QWidget* buildFoldersCard();
    QWidget* buildAdvanced();
    void finishRefresh();
    void showOutcome(const std::optional<FetchProblem>& problem, bool tested);
    void writeFolders(const QStringList& folders);
    void showFolders();
    void showStoredValues();
    void refresh();

    ConfigManager& m_configManager;
    std::shared_ptr<GitHubModule> m_module;
    FolderChooser m_chooseFolder;
    QString m_home;
    QString m_tokenInput;
    bool m_hasToken = false;
    TokenConnectionModel::KeyringState m_keyring = TokenConnectionModel::KeyringState::answered;
    int m_tokenGeneration = 0; // a read that began before the last save is stale
    std::optional<QString> m_statusMessage;
    bool m_isFetching = false;
    int m_repoCount = 0;
    bool m_fetchFailed = false; // the module's last fetch
    QStringList m_shownFolders;
    bool m_foldersShown = false;
    QNSettingsSecureField* m_tokenField = nullptr;
    ConnectionRow* m_connection = nullptr;
    QVBoxLayout* m_folderRows = nullptr;
    QNSettingsRow* m_emptyFolders = nullptr;
    QNSettingsAddButton* m_add = nullptr;
    QNSettingsAdvanced* m_advanced = nullptr;
    QNSettingsTriggerRow* m_trigger = nullptr;
    QNSettingsNavigationRow* m_ctrlEnter = nullptr;
    QNSettingsNavigationRow* m_shiftEnter = nullptr;
    QNPagePresented* m_ctrlEnterPage = nullptr;
    QNPagePresented* m_shiftEnterPage = nullptr;
};
