#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QWidget>

// The break's large countdown. Digits keep one width, so the text stands still as it changes, and each glyph is
// drawn once per colour and reused: a large font's outlines are costly to fill on every second's repaint.
class CountdownView : public QWidget {
    Q_OBJECT
public:
    explicit CountdownView(const QFont& font, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& glyph(QChar c);
    int advance(QChar c) const;

    QFont m_font;
    QString m_text;
    QColor m_color;
    int m_digitWidth = 0;
    QHash<quint64, QPixmap> m_glyphs; // by character, colour and device pixel ratio
};
