#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QWidget>

// The break's large countdown. Digits keep one width, so the text stands still as it changes, and each glyph is
// drawn once per colour and reused: a large font's outlines are costly to fill on every second's repaint. The view
// paints its own (opaque) background, and a change of the same length repaints only the characters that changed.
class CountdownView : public QWidget {
    Q_OBJECT
public:
    explicit CountdownView(const QFont& font, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override;
    // Where the character at `index` of the shown text is drawn.
    QRect cellRect(qsizetype index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& glyph(QChar c, const QColor& background);
    int advance(QChar c) const;
    int textLeft() const;

    QFont m_font;
    QString m_text;
    QColor m_color;
    int m_digitWidth = 0;
    int m_lineHeight = 0;
    struct Glyph {
        QChar character;
        QRgb color, background;
        qreal ratio;
        QPixmap pixmap;
    };
    QList<Glyph> m_glyphs; // a dozen characters in one or two colours
};
