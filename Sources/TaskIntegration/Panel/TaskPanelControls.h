#pragma once

#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "TaskIntegration/Panel/TaskRowPaintCache.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <optional>

// The editor's text field look: 11 pt `QNColors::text`, no border, 6 pt padding, a `QNColors::surface` rounded
// rectangle (radius 7).
class TaskEditorField : public QLineEdit {
    Q_OBJECT
public:
    explicit TaskEditorField(const QString& text, const QString& placeholder, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The notes field in the editor field's look. It grows with its content from 4 to 10 lines (wrapped lines
// count) and scrolls within itself beyond that.
class TaskNotesEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int minimumLines = 4;
    static constexpr int maximumLines = 10;

    explicit TaskNotesEditor(const QString& text, const QString& placeholder, QWidget* parent = nullptr);

    // Lines the text takes at the current width, and the lines the field shows for it.
    int contentLines() const;
    int shownLines() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
    int heightFor(int lines) const;
};

// A quick day button: the title (11 pt semibold) on a 24 pt capsule, accent with white text when selected,
// `QNColors::surface` with `QNColors::text` otherwise.
class TaskDayButton : public QNButton {
    Q_OBJECT
public:
    TaskDayButton(const QString& title, bool selected, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
};

// A bordered button of the panel: an optional symbol and the label (12 pt medium) in `color` on a
// `QNColors::surface` rounded rectangle with a `QNColors::glassBorder` edge. Disabled: dim text, no clicks.
class TaskBorderedButton : public QNButton {
    Q_OBJECT
public:
    TaskBorderedButton(const QString& label, const std::optional<QString>& symbol, const QNColorToken& color,
                       QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_symbol;
    QNColorToken m_color;
};

// The month grid of the due date: the selected day on an accent circle, today in the accent colour, days of
// the neighbouring months dim; the month and year above it with arrows to step through the months.
class TaskMonthCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    TaskMonthCalendar(QDate selected, const QLocale& locale, QWidget* parent = nullptr);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
};

// A link of the reader: its symbol, title and subtitle (10 pt, dim, shortened in the middle) on a
// `QNColors::surface` rounded rectangle (radius 8); a click anywhere but on the trailing view opens it.
class TaskLinkRow : public QNButton {
    Q_OBJECT
public:
    TaskLinkRow(const QString& symbol, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    QString title() const { return text(); }
    QString subtitle() const { return m_subtitle; }
    // A view at the trailing end (the folder button); the row takes ownership.
    void setTrailing(QWidget* trailing);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_symbol;
    QString m_subtitle;
    QWidget* m_trailing = nullptr;
};

// A plain button that is just its glyph: no bezel, no hover look.
class TaskGlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    TaskGlyphButton(const QIcon& glyph, QSize size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_glyph;
    QSize m_size;
};

// A row's line of small facts: each item its glyph and text 4 pt apart, items 10 pt apart, 11 pt text in one
// colour; the last item is shortened at its end when the line runs out of room.
class TaskMetaLine : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QIcon glyph;
        QString text;
    };
    TaskMetaLine(QList<Item> items, const QColor& color, QWidget* parent = nullptr);
    const QList<Item>& items() const { return m_items; }
    // Shows other items (a row that shows a task's next revision).
    void setItems(QList<Item> items);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Item> m_items;
    QColor m_color;
    TaskRowPaintCache m_drawn;
};
