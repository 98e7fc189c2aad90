#pragma once

#include <QWidget>

// A list row the settings search can point at: while highlighted it fills its whole rect with the highlight
// colour, behind its children.
class HighlightableListRow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    void setHighlighted(bool on);
    bool isHighlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_highlighted = false;
};
