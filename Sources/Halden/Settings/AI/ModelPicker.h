#pragma once

#include "Halden/Settings/AI/ModelPickerModel.h"

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QFrame>
#include <QPointer>

#include <functional>

class QListView;
class QNLineEdit;
class QNLabel;
class QHBoxLayout;
class QScrollArea;
class QNSymbolButton;

// The model list's items: section headers and model rows, flattened for a lazily drawn list view.
class ModelPickerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { isHeaderRole = Qt::UserRole + 1, secondLineRole, kindRole, rowIdRole, selectedRole, highlightedRole };
    struct Item {
        bool isHeader = false;
        QString text;                        // header title or display name
        std::optional<QString> secondLine;   // model rows
        std::optional<AIProviderKind> kind;  // header glyph
        ModelPickerModel::Row row;
    };

    explicit ModelPickerListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setSections(const QList<ModelPickerModel::Section>& sections, const std::optional<ModelSelection>& selection,
                     const std::optional<QString>& highlighted);
    void setHighlighted(const std::optional<QString>& highlighted);
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    const Item& item(int i) const { return m_items[i]; }
    int indexOf(const QString& rowId) const;

private:
    QList<Item> m_items;
    std::optional<ModelSelection> m_selection;
    std::optional<QString> m_highlighted;
};

// The popover of the model picker: search field (holding the focus), provider chips, and the sectioned list.
// The arrow keys move the highlight and Return picks; a pick closes the popover before `onPick` runs.
class ModelPickerPopup : public QFrame {
    Q_OBJECT
public:
    using OnPick = std::function<void(const QString& groupId, const QString& model)>;
    static constexpr int width = 340;

    ModelPickerPopup(QList<ModelGroup> groups, std::optional<ModelSelection> selection, OnPick onPick, QWidget* parent = nullptr);

    QNLineEdit* searchField() const { return m_search; }
    QListView* listView() const { return m_list; }
    ModelPickerListModel* listModel() const { return m_model; }
    QNLabel* emptyLabel() const { return m_empty; }
    QList<QAbstractButton*> chips() const { return m_chips; }
    QString scope() const { return m_scope; }
    const std::optional<QString>& highlighted() const { return m_highlighted; }
    QList<ModelPickerModel::Row> rows() const { return m_rows; }

    void setQuery(const QString& query);
    void setScope(const QString& scope);
    void moveHighlight(int step);
    void submit();
    void pick(const ModelPickerModel::Row& row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void rebuildChips();

    QList<ModelGroup> m_groups;
    std::optional<ModelSelection> m_selection;
    OnPick m_onPick;
    QString m_query;
    QString m_scope;
    std::optional<QString> m_highlighted;
    QList<ModelPickerModel::Row> m_rows;

    QNLineEdit* m_search;
    QNSymbolButton* m_clear;
    QScrollArea* m_chipArea;
    QHBoxLayout* m_chipRow;
    QList<QAbstractButton*> m_chips;
    std::optional<QString> m_chipsScope; // the scope the chips were built for; none while they are hidden
    QListView* m_list;
    ModelPickerListModel* m_model;
    QNLabel* m_empty;
};

// The picker button: the label text (one line, shortened in the middle, at most `maxWidth`) with an up-and-down
// chevron on a glass rounded rectangle. A click opens the popover; a second click closes it.
class ModelPicker : public QAbstractButton {
    Q_OBJECT
public:
    ModelPicker(const QString& label, qreal maxWidth, QWidget* parent = nullptr);

    void setGroups(const QList<ModelGroup>& groups, const std::optional<ModelSelection>& selection);
    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setOnPick(ModelPickerPopup::OnPick onPick) { m_onPick = std::move(onPick); }
    ModelPickerPopup* popup() const { return m_popup; }
    // What a click does.
    void toggleOpen();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    qreal m_maxWidth;
    QList<ModelGroup> m_groups;
    std::optional<ModelSelection> m_selection;
    ModelPickerPopup::OnPick m_onPick;
    QPointer<ModelPickerPopup> m_popup;
};
