#pragma once

#include "Halden/Settings/SettingsSearchIndex.h"

#include <QWidget>

#include <functional>

// The search results as painted cards, one per section, with one row per result. The rows are not widgets:
// a keystroke only replaces the list and repaints what is on screen, however many rows match.
class SettingsSearchResultsList : public QWidget {
    Q_OBJECT
public:
    using Groups = QList<std::pair<SettingsSection, QList<SettingsSearchResult>>>;

    explicit SettingsSearchResultsList(std::function<void(const SettingsSearchResult&)> onActivate,
                                       QWidget* parent = nullptr);

    void setGroups(const Groups& groups);
    const Groups& groups() const { return m_groups; }
    int rowCount() const { return int(m_rows.size()); }
    // The row's rectangle in this widget; the result at a point, -1 for none.
    QRect rowRect(int row) const;
    int rowAt(const QPoint& point) const;
    const SettingsSearchResult& result(int row) const;
    int currentRow() const { return m_current; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        int group;
        int index; // within the group
        int top;
        int height;
    };
    struct Card {
        int captionTop;
        int bodyTop;
        int bodyHeight;
    };
    void relayout();
    void setHovered(int row);

    std::function<void(const SettingsSearchResult&)> m_onActivate;
    Groups m_groups;
    QList<Row> m_rows;
    QList<Card> m_cards;
    int m_height = 0;
    int m_hovered = -1;
    int m_current = -1;
};
