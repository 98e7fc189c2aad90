#pragma once

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QLabel>

#include <optional>

// A plain-text label in a font and a colour token; the text is shown verbatim (no markup, no lookup).
class QNLabel : public QLabel {
    Q_OBJECT
public:
    QNLabel(const QString& text, const QFont& font, const QNColorToken& color, QWidget* parent = nullptr);

    void setColor(const QNColorToken& color);
    const QNColorToken& color() const { return m_color; }

    // QLabel lays a wrapped text out again for every question a layout asks; the answer is kept for the last
    // width while the text, font and geometry-relevant settings stay the same.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QNColorToken m_color;
    struct HeightKey {
        int width;
        QString text;
        QFont font;
        bool wordWrap;
        QMargins margins;
        int margin;
        int indent;
        Qt::Alignment alignment;
        bool operator==(const HeightKey&) const = default;
    };
    mutable std::optional<std::pair<HeightKey, int>> m_height;
};

// Sets a palette role only when it differs, so calling it from a paint event does not schedule another paint.
void qnSyncPalette(QWidget* widget, QPalette::ColorRole role, const QColor& color);
