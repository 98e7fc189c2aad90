/*
 * Declares a button made of a symbol name, a glyph size and a colour token; the size is set once,
 * so a new symbol needs a repaint but no new layout.
 */
#pragma once

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QAbstractButton>

// A borderless button that is just a tinted symbol glyph.
class QNSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    QNSymbolButton(const QString& symbol, qreal size, const QNColorToken& color, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_size;
    QNColorToken m_color;
};
