#pragma once

#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QWidget>

// The vocabulary's rows, painted in one widget: each the term over its spellings (one line each, cut with an
// ellipsis), an edit and a delete button drawn as the kit's list items draw theirs, and a divider after it. A
// vocabulary of hundreds of terms stays one widget, so a reload after each change neither lays out nor moves
// hundreds of row widgets.
class VocabularyListView : public QWidget {
    Q_OBJECT
public:
    enum class Button { none, edit, remove };

    explicit VocabularyListView(QWidget* parent = nullptr);

    void setTerms(const QList<OndelVocabularyTerm>& terms);
    const QList<OndelVocabularyTerm>& terms() const { return m_terms; }
    int rowHeight() const { return m_rowHeight; }
    // A row's area (divider below it not included) and its buttons, in the widget.
    QRect rowRect(int index) const;
    QRect buttonRect(int index, Button button) const;
    // The row and button under a point.
    std::pair<int, Button> hit(const QPoint& point) const;
    // What a click on a row's button does.
    void click(int index, Button button);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void editRequested(int index);
    void deleteRequested(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setHovered(std::pair<int, Button> hovered);
    void paintButton(QPainter& painter, const QRect& area, Button button, bool hovering) const;

    QList<OndelVocabularyTerm> m_terms;
    QStringList m_details;
    int m_rowHeight;
    std::pair<int, Button> m_hovered{-1, Button::none};
    std::pair<int, Button> m_pressed{-1, Button::none};
};
