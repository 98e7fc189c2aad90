#pragma once

#include "Halden/Settings/Integrations/WhatsAppPaneModel.h"

#include <QAbstractListModel>
#include <QSet>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QListView;
class QNLabel;
class QNLineEdit;
class QNSheetView;

// The candidates that match the search, each with whether it is selected.
class ImportCandidateListModel : public QAbstractListModel {
    Q_OBJECT
public:
    ImportCandidateListModel(const QList<WhatsAppPaneModel::ImportCandidate>& candidates, const QSet<QUuid>& selection,
                             QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_visible.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    const WhatsAppPaneModel::ImportCandidate& candidate(int row) const { return m_candidates[m_visible[row]]; }
    bool isSelected(int row) const { return m_selection.contains(candidate(row).id); }
    // Shows the candidates of `indices` (into the whole list).
    void setVisible(QList<qsizetype> indices);
    // The selection changed: every row may look different.
    void selectionChanged();

private:
    const QList<WhatsAppPaneModel::ImportCandidate>& m_candidates;
    const QSet<QUuid>& m_selection;
    QList<qsizetype> m_visible;
};

// "Select Contacts": a search over the address book's candidates, Select All / None / Visible, a list in which a
// click selects or deselects, the count of the selection (hidden candidates too) and "Import Selected".
class ContactSelectionPage : public QWidget {
    Q_OBJECT
public:
    // `onImport` gets the selected ids; `onCancel` closes the page without importing.
    ContactSelectionPage(QList<WhatsAppPaneModel::ImportCandidate> candidates, std::function<void(const QSet<QUuid>&)> onImport,
                         std::function<void()> onCancel, QWidget* parent = nullptr);

    const QSet<QUuid>& selection() const { return m_selection; }
    QList<WhatsAppPaneModel::ImportCandidate> visibleCandidates() const;
    void setQuery(const QString& query);
    void toggle(const QUuid& id);
    void selectAll();
    void selectNone();
    void selectVisible();

    QNSheetView* sheet() const { return m_sheet; }
    QNLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }
    QNLabel* noMatches() const { return m_noMatches; }
    QNLabel* countLabel() const { return m_count; }
    QAbstractButton* selectAllButton() const { return m_selectAll; }
    QAbstractButton* selectNoneButton() const { return m_selectNone; }
    QAbstractButton* selectVisibleButton() const { return m_selectVisible; }

private:
    void refresh();

    QList<WhatsAppPaneModel::ImportCandidate> m_candidates;
    QStringList m_lowerNames;
    QSet<QUuid> m_selection;
    QList<qsizetype> m_visible;
    ImportCandidateListModel* m_model = nullptr;
    QNSheetView* m_sheet = nullptr;
    QNLineEdit* m_search = nullptr;
    QListView* m_list = nullptr;
    QWidget* m_listCard = nullptr;
    QNLabel* m_noMatches = nullptr;
    QNLabel* m_count = nullptr;
    QAbstractButton* m_selectAll = nullptr;
    QAbstractButton* m_selectNone = nullptr;
    QAbstractButton* m_selectVisible = nullptr;
};
