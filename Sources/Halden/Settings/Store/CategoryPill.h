#pragma once

#include "HaldenCore/UI/Modifiers/QNButton.h"

#include <QAbstractButton>

// One category filter of the integration store: a capsule with its title (12 pt), semibold white on the accent
// while selected, else muted on a faint surface that brightens under the pointer.
class CategoryPill : public QNButton {
    Q_OBJECT
public:
    CategoryPill(const QString& title, bool isSelected, QWidget* parent = nullptr);

    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_isHovering; }
    QColor fillColor() const;
    QColor titleColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont titleFont() const;

    bool m_isSelected;
    bool m_isHovering = false;
};
