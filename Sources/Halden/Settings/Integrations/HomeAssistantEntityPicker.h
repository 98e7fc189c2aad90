#pragma once

#include "CommandPalette/Integrations/HomeAssistantCatalog.h"
#include "Halden/Settings/Integrations/HomeAssistantPaneModel.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <QAbstractListModel>
#include <QSet>

#include <functional>

class ConfigManager;
class QAbstractButton;
class QListView;
class QNLabel;
class QNLineEdit;

// The entities the picker lists, filtered by the query, with the selection being edited. Rows of unavailable
// entities are not enabled and cannot be toggled.
class HAEntityListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { selectedRole = Qt::UserRole + 1, availableRole, subtitleRole, iconRole, recommendedRole, entityIdRole };

    explicit HAEntityListModel(QList<HAEntityInfo> entities, QSet<QString> selection, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setQuery(const QString& query);
    const HAEntityInfo& entityAt(int row) const { return m_entities[m_rows[row]]; }
    // The entity ids shown, in order.
    QStringList shownIds() const;

    const QSet<QString>& selection() const { return m_selection; }
    void setSelection(QSet<QString> selection);
    // Toggles the row's entity when it is available.
    void toggleRow(int row);
    void useRecommended();

Q_SIGNALS:
    void selectionChanged();

private:
    QList<HAEntityInfo> m_entities;
    QList<HomeAssistantPaneModel::SearchKey> m_keys;
    QList<int> m_rows; // indices into m_entities that pass the query
    QSet<QString> m_selection;
};

// The page on which the user chooses the entities the palette offers. Save stores the selection as a sorted
// list, runs `onSaved` (the pane's refresh) and closes at once; Cancel writes nothing.
class HomeAssistantEntityPickerSheet : public QNSheetView {
    Q_OBJECT
public:
    HomeAssistantEntityPickerSheet(ConfigManager& configManager, const QList<HAEntityInfo>& entities, std::function<void()> onSaved,
                                   QWidget* parent = nullptr);

    QNLineEdit* searchField() const { return m_search; }
    QAbstractButton* recommendedButton() const { return m_recommended; }
    QAbstractButton* selectNoneButton() const { return m_selectNone; }
    QNLabel* countLabel() const { return m_count; }
    QListView* list() const { return m_list; }
    HAEntityListModel* model() const { return m_model; }
    void save();

private:
    void showCount();

    ConfigManager& m_configManager;
    std::function<void()> m_onSaved;
    HAEntityListModel* m_model;
    QNLineEdit* m_search;
    QAbstractButton* m_recommended;
    QAbstractButton* m_selectNone;
    QNLabel* m_count;
    QListView* m_list;
};
