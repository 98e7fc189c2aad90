#pragma once

#include "Halden/Settings/Files/FinderPaneModel.h"
#include "Halden/Settings/Files/IndexStatusModel.h"

#include <QPointer>
#include <QWidget>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class ExcludedFoldersCard;
class FileTypeFiltersCard;
class FolderShortcutsCard;
class IndexStatusSection;
class PaneShortcutsSection;
class QNSettingsAdvanced;
class QNSettingsPane;
class SettingsHighlightState;

// Settings > File Manager: the folder shortcuts, the file manager action shortcuts, and under "Advanced" the file
// type filters, the excluded folders and the search index card. Every list edit writes the whole configuration.
class FinderPane : public QWidget {
    Q_OBJECT
public:
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    struct Environment {
        FolderChooser chooseFolder;   // default: the kit's folder panel
        IndexStatusSource index;      // default: the shared file index
        static Environment standard(QWidget* panelParent);
    };

    explicit FinderPane(ConfigManager& configManager, QWidget* parent = nullptr);
    FinderPane(ConfigManager& configManager, Environment environment, QWidget* parent = nullptr);

    QNSettingsPane* pane() const { return m_pane; }
    FolderShortcutsCard* folderShortcuts() const { return m_folders; }
    PaneShortcutsSection* actionShortcuts() const { return m_actions; }
    QNSettingsAdvanced* advanced() const { return m_advanced; }
    FileTypeFiltersCard* fileTypeFilters() const { return m_filters; }
    ExcludedFoldersCard* excludedFolders() const { return m_excluded; }
    IndexStatusSection* indexStatus() const { return m_index; }

private:
    void highlightChanged(const std::optional<QString>& target);

    QNSettingsPane* m_pane;
    FolderShortcutsCard* m_folders;
    PaneShortcutsSection* m_actions;
    QNSettingsAdvanced* m_advanced;
    FileTypeFiltersCard* m_filters;
    ExcludedFoldersCard* m_excluded;
    IndexStatusSection* m_index;
    QPointer<SettingsHighlightState> m_highlight;
};
