#pragma once

#include <QLayout>
#include <QList>

// A grid whose column count follows its width: as many columns of at least `minimum` as fit, each at most
// `maximum` wide, `spacing` between columns and rows. Each row is as tall as its tallest item (height for
// width); a grid narrower than its widest columns is centred.
class AdaptiveGridLayout : public QLayout {
public:
    struct Columns {
        int count = 1;
        int width = 0;
        bool operator==(const Columns&) const = default;
    };
    static Columns columns(int width, int minimum, int maximum, int spacing);

    AdaptiveGridLayout(int minimum, int maximum, int spacing, QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (or only measures); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_minimum;
    int m_maximum;
    int m_spacing;
};
