#pragma once

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QLabel>

// A plain-text label in a font and a colour token; the text is shown verbatim (no markup, no lookup).
class QNLabel : public QLabel {
    Q_OBJECT
public:
    QNLabel(const QString& text, const QFont& font, const QNColorToken& color, QWidget* parent = nullptr);

    void setColor(const QNColorToken& color);
    const QNColorToken& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QNColorToken m_color;
};

// Sets a palette role only when it differs, so calling it from a paint event does not schedule another paint.
void qnSyncPalette(QWidget* widget, QPalette::ColorRole role, const QColor& color);
