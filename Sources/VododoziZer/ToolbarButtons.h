#pragma once

#include "VododoziZer/Protocol.h"

#include <QAbstractButton>
#include <QColor>

namespace VododoziZer {

// The overlay's own colours beside the palette's: foreground white 0.95 and the error red.
namespace OverlayColors {
QColor foreground();
QColor errorRed();
QColor white(double alpha);
} // namespace OverlayColors

// A 30 × 30 symbol button of the tool bar. A tool button shows a light background while selected; an icon button is
// drawn at 0.35 opacity while disabled.
class ToolbarSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { tool, icon };
    ToolbarSymbolButton(const QString& symbol, Kind kind, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    Kind m_kind;
    bool m_selected = false;
};

// The colour control: a dot of the current colour in a light ring.
class ColorDotButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorDotButton(QWidget* parent = nullptr);
    MarkColor color() const { return m_color; }
    void setColor(MarkColor color);
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MarkColor m_color = MarkColor::red;
};

// The tool bar's Send control: a paper plane and the word, lighter while the send panel is open.
class SendToggleButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SendToggleButton(QWidget* parent = nullptr);
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_open = false;
};

// The overlay's text buttons: primary (light, dark text), ghost (faint), ghost danger (red text).
class FeedbackTextButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { primary, ghost, ghostDanger };
    FeedbackTextButton(const QString& text, Style style, QWidget* parent = nullptr);
    Style style() const { return m_style; }
    QColor labelColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
};

// A thin vertical line between groups of the tool bar.
class ToolbarDivider : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace VododoziZer
