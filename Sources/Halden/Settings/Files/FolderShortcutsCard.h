#pragma once

#include "Halden/Settings/Files/FinderPaneModel.h"
#include "Halden/Settings/HighlightableListRow.h"

#include <QPointer>
#include <QWidget>

class ConfigManager;
class QNLabel;
class QNSettingsAddButton;
class QNSettingsCard;
class QNSettingsEditButton;
class QNSettingsFooterText;
class QNSettingsListItem;
class QNSettingsRowList;
class ShortcutRecorderView;

// One folder shortcut: folder, name and path, the recorder of its combination, "Edit" to re-point it, delete.
// Every edit writes the whole configuration; the row finds its element by id each time.
class FolderShortcutRow : public HighlightableListRow {
    Q_OBJECT
public:
    FolderShortcutRow(ConfigManager& configManager, const AppLauncherBinding& shortcut, FolderChooser chooseFolder,
                      QWidget* parent = nullptr);

    QString shortcutId() const { return m_id; }
    void display(const AppLauncherBinding& shortcut);
    // What the edit button does.
    void browse();

    QNLabel* nameLabel() const { return m_name; }
    QNLabel* pathLabel() const { return m_path; }
    ShortcutRecorderView* recorder() const { return m_recorder; }
    QNSettingsEditButton* editButton() const { return m_edit; }
    QNSettingsListItem* item() const { return m_item; }

private:
    void edit(const std::function<void(AppLauncherBinding&)>& change);
    std::optional<AppLauncherBinding> current() const;

    ConfigManager& m_configManager;
    QString m_id;
    FolderChooser m_chooseFolder;
    QNLabel* m_name;
    QNLabel* m_path;
    ShortcutRecorderView* m_recorder;
    QNSettingsEditButton* m_edit;
    QNSettingsListItem* m_item;
};

// The folder shortcuts card, its "Add Folder" row and the footer under it.
class FolderShortcutsCard : public QWidget {
    Q_OBJECT
public:
    FolderShortcutsCard(ConfigManager& configManager, FolderChooser chooseFolder, QWidget* parent = nullptr);

    // Asks for a folder and appends a shortcut for it.
    void addFolder();
    QList<FolderShortcutRow*> rows() const { return m_rows; }
    FolderShortcutRow* row(const QString& id) const;
    void setHighlightTarget(const std::optional<QString>& viewId);

    QNLabel* emptyText() const { return m_empty; }
    QNSettingsAddButton* addButton() const { return m_add; }
    QNSettingsFooterText* footer() const { return m_footer; }

private:
    void reload();

    ConfigManager& m_configManager;
    FolderChooser m_chooseFolder;
    QNSettingsCard* m_card;
    QNSettingsRowList* m_list;
    QNLabel* m_empty;
    QNSettingsAddButton* m_add;
    QNSettingsFooterText* m_footer;
    QList<FolderShortcutRow*> m_rows;
    std::optional<QString> m_highlight;
};

// The pane's empty-list line: the text at 13 in the muted colour, padded 16 x 8.
QNLabel* finderEmptyRow(const QString& text);
