#pragma once

#include "HaldenCore/UI/Modifiers/QNButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

// Small pieces of the Mouse pane.

// The plain "Revert" button: 12 pt medium in the muted colour, padded 8 on each side.
class MousePlainButton : public QNButton {
public:
    explicit MousePlainButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The colour well of the lighting row: the colour in a rounded square; a click opens the colour dialog.
class MouseColorWell : public QAbstractButton {
public:
    explicit MouseColorWell(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 22}; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// The apply bar's rounded ground in the window colour, so the content scrolling under it does not show through.
class MouseApplyBarGround : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
