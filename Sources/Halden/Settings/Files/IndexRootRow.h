#pragma once

#include "Halden/Settings/Files/IndexStatusModel.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

class ConfigManager;
class QNLabel;
class QNSymbolButton;

// The subfolders of one open root, as the index lists them.
class SubdirListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Replaces the list; nothing happens when it is the same.
    void setItems(const QList<FileIndexSubdirectory>& items);
    const QList<FileIndexSubdirectory>& items() const { return m_items; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<FileIndexSubdirectory> m_items;
};

// Paints one subfolder row: indentation by depth, icon, name and badge in the state's colours.
class SubdirDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 18;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list of subfolders, as tall as its rows (the pane scrolls, not the list); only visible rows are painted.
class SubdirListView : public QListView {
    Q_OBJECT
public:
    explicit SubdirListView(QWidget* parent = nullptr);
    SubdirListModel* listModel() const { return m_model; }
    void setItems(const QList<FileIndexSubdirectory>& items);

private:
    SubdirListModel* m_model;
};

// A root's maximum indexing depth: minus, the depth, plus. It writes the depth under the root's folder shortcut.
class DepthStepper : public QWidget {
    Q_OBJECT
public:
    DepthStepper(ConfigManager& configManager, const QString& folderPath, QWidget* parent = nullptr);
    qint64 depth() const;
    QNSymbolButton* minusButton() const { return m_minus; }
    QNSymbolButton* plusButton() const { return m_plus; }
    QNLabel* valueLabel() const { return m_value; }
    // Shows the stored depth again.
    void refresh();

private:
    void step(int direction);

    ConfigManager& m_configManager;
    QString m_folderPath;
    QNSymbolButton* m_minus;
    QNSymbolButton* m_plus;
    QNLabel* m_value;
};

// One indexed root: chevron, folder, name, file count or "Scanning…", depth; open, its subfolders below.
class IndexRootRow : public QWidget {
    Q_OBJECT
public:
    IndexRootRow(ConfigManager& configManager, const FileIndexDirectoryStat& stat, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    void setCount(qint64 fileCount, bool scanning);
    // Shows or hides the subfolders; `items` is what the index lists now (ignored when closed).
    void setExpanded(bool expanded, const QList<FileIndexSubdirectory>& items = {});
    bool isExpanded() const { return m_expanded; }

    QNSymbolButton* chevron() const { return m_chevron; }
    QNLabel* nameLabel() const { return m_name; }
    QNLabel* countLabel() const { return m_count; }
    DepthStepper* stepper() const { return m_stepper; }
    SubdirListView* subdirList() const { return m_list; }   // null while closed
    QNLabel* emptyLine() const { return m_empty; }           // null unless open without subfolders

Q_SIGNALS:
    void toggled();

private:
    // "Show subfolders of <name>" while closed, "Hide …" while open.
    void nameChevron();

    QString m_path;
    bool m_expanded = false;
    QNSymbolButton* m_chevron;
    QNLabel* m_name;
    QNLabel* m_count;
    DepthStepper* m_stepper;
    SubdirListView* m_list = nullptr;
    QNLabel* m_empty = nullptr;
    QWidget* m_emptyRow = nullptr;
};
