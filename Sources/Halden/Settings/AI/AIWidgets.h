#pragma once

#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <initializer_list>

class QNLabel;

// A plain button in the accent colour (or another, such as red for removing): an optional leading symbol, the
// text and an optional trailing symbol.
class AccentTextButton : public QPushButton {
    Q_OBJECT
public:
    explicit AccentTextButton(const QString& text, QWidget* parent = nullptr);
    void setTrailingSymbol(const QString& symbol);
    void setLeadingSymbol(const QString& symbol);
    void setColor(const QNColorToken& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_leading;
    QString m_trailing;
    QNColorToken m_color = QNColors::accent;
};

// One status line: a spinner, a green tick or a red cross (or nothing) and a wrapped text.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    enum class Look { none, busy, passed, failed };
    explicit StatusLine(QWidget* parent = nullptr);
    void set(Look look, const QString& text);
    Look look() const { return m_look; }
    QString text() const;

private:
    Look m_look = Look::none;
    QNSpinner* m_busy;
    QWidget* m_icon;
    QNLabel* m_text;
};

// One line of text that shortens itself with an ellipsis instead of growing its row.
class ElidedText : public QWidget {
    Q_OBJECT
public:
    ElidedText(const QString& text, const QFont& font, const QNColorToken& color, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QNColorToken m_color;
};

// A frameless single-line field for rows that draw the input chrome themselves; text and placeholder in the
// kit's colours.
class BareLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit BareLineEdit(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Widgets stacked top to bottom, without margins.
QWidget* stackedColumn(std::initializer_list<QWidget*> widgets, int spacing);
// One control at the leading edge of an otherwise empty row.
QWidget* leadingRow(QWidget* control);
