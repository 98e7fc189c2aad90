#pragma once

#include "Halden/Settings/Files/FinderPaneModel.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <QWidget>

class ConfigManager;
class QNLabel;
class QNLineEdit;
class QNPagePresented;
class QNRowIcon;
class QNSettingsAddButton;
class QNSettingsEditButton;
class QNSettingsListItem;
class QNSettingsRowList;
class QNTextEditor;

// Adds or edits one file type filter: alias (kept to lower-case letters and numbers as it is typed), icon name
// with its preview, extensions as one comma-separated text. Save is refused while the alias is empty; Return
// does not save.
class FilterEditSheet : public QNSheetView {
    Q_OBJECT
public:
    FilterEditSheet(const CustomFileTypeFilter& filter, bool isNew, std::function<void(const CustomFileTypeFilter&)> onSave,
                    std::function<void()> onCancel, QWidget* parent = nullptr);

    QString parsedAlias() const;
    QStringList parsedExtensions() const;
    // What Save hands over.
    CustomFileTypeFilter result() const;

    QNLineEdit* aliasField() const { return m_alias; }
    QNLineEdit* iconField() const { return m_icon; }
    QNRowIcon* iconPreview() const { return m_preview; }
    QNTextEditor* extensionsField() const { return m_extensions; }

private:
    void aliasEdited(const QString& text);

    QString m_id;
    QNLineEdit* m_alias;
    QNLineEdit* m_icon;
    QNRowIcon* m_preview;
    QNTextEditor* m_extensions;
};

// The extensions pill of a filter row: summary or "No extensions" (orange).
class ExtensionsPill : public QWidget {
    Q_OBJECT
public:
    explicit ExtensionsPill(const QStringList& extensions, QWidget* parent = nullptr);
    QString text() const;
    bool isWarning() const { return m_warning; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QNLabel* m_label;
    QNRowIcon* m_icon;
    bool m_warning;
};

// One filter: its icon, "!" and the alias, the extensions pill, Edit and delete.
class FilterRow : public QWidget {
    Q_OBJECT
public:
    FilterRow(ConfigManager& configManager, const CustomFileTypeFilter& filter, QWidget* parent = nullptr);

    QString filterId() const { return m_filter.id; }
    // The sheet's save: the element with this row's id becomes `filter`.
    void save(const CustomFileTypeFilter& filter);
    // Opens the edit sheet.
    void edit();

    QNRowIcon* icon() const { return m_icon; }
    QNLabel* aliasLabel() const { return m_alias; }
    ExtensionsPill* pill() const { return m_pill; }
    QNSettingsEditButton* editButton() const { return m_edit; }
    QNSettingsListItem* item() const { return m_item; }

private:
    ConfigManager& m_configManager;
    CustomFileTypeFilter m_filter;
    QNRowIcon* m_icon;
    QNLabel* m_alias;
    ExtensionsPill* m_pill;
    QNSettingsEditButton* m_edit;
    QNSettingsListItem* m_item;
    QNPagePresented* m_sheet;
};

// The "File Type Filters" card, "Add Filter" and the footer under it.
class FileTypeFiltersCard : public QWidget {
    Q_OBJECT
public:
    explicit FileTypeFiltersCard(ConfigManager& configManager, QWidget* parent = nullptr);

    // The new-filter sheet's save.
    void append(const CustomFileTypeFilter& filter);
    // Presents the new-filter sheet.
    void showAddFilter();
    QList<FilterRow*> rows() const { return m_rows; }
    QNLabel* emptyText() const { return m_empty; }
    QNSettingsAddButton* addButton() const { return m_add; }

private:
    void reload();

    ConfigManager& m_configManager;
    QNSettingsRowList* m_list;
    QNLabel* m_empty;
    QNSettingsAddButton* m_add;
    QList<FilterRow*> m_rows;
    QList<CustomFileTypeFilter> m_shown;
    bool m_built = false;
    QNPagePresented* m_addSheet;
};
