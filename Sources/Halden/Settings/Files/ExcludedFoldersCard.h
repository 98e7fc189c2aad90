#pragma once

#include "Halden/Settings/Files/FinderPaneModel.h"

#include <QWidget>

class ConfigManager;
class QNLabel;
class QNSettingsAddButton;
class QNSettingsListItem;
class QNSettingsRowList;

// "Excluded Folders": one row per entry (folder name over the stored text), Edit and delete by position, and
// "Add Excluded Folder". Folders are stored home-relative; adding skips a text already listed, editing does not.
class ExcludedFoldersCard : public QWidget {
    Q_OBJECT
public:
    ExcludedFoldersCard(ConfigManager& configManager, FolderChooser chooseFolder, QWidget* parent = nullptr);

    void addExcludedFolder();
    void editExcludedFolder(qsizetype index);
    void removeExcludedFolder(qsizetype index);

    QList<QNSettingsListItem*> rows() const { return m_rows; }
    QNLabel* emptyText() const { return m_empty; }
    QNSettingsAddButton* addButton() const { return m_add; }

private:
    void reload();
    QNSettingsListItem* makeRow(const QString& entry, qsizetype index);

    ConfigManager& m_configManager;
    FolderChooser m_chooseFolder;
    QNSettingsRowList* m_list;
    QNLabel* m_empty;
    QNSettingsAddButton* m_add;
    QList<QNSettingsListItem*> m_rows;
    QStringList m_shown;
    bool m_built = false;
};
