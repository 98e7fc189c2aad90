#pragma once

#include "HaldenCore/UI/Settings/QNOptionMenu.h"

#include <QWidget>

class QVariantAnimation;

// Equal-width segments, one per option, with an accent indicator behind the selected one. A click selects the
// segment's value (also when it is already selected) and slides the indicator over 0.2 s; a selection set from
// outside moves it at once. Reachable with Tab; Left and Right step through the segments. Screen readers read it
// as a tab list named `accessibilityLabel` (or its row's title), with a tab per segment.
class QNSegmentedControl : public QWidget {
    Q_OBJECT
public:
    QNSegmentedControl(const QList<QNOption>& options, const QVariant& selection,
                       const QString& accessibilityLabel = QString(), QWidget* parent = nullptr);

    QList<QNOption> options() const { return m_options; }
    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant& selection);
    // The segment drawn as selected (first matching option), or -1.
    int selectedIndex() const { return QNOptions::firstMatch(m_options, m_selection); }
    QRectF segmentRect(int index) const;
    // Where the indicator is drawn now (empty when no segment is selected).
    QRectF indicatorRect() const;
    bool isAnimating() const;
    // Acts as a click on segment `index`.
    void click(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void selectionEdited(const QVariant& selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Left and Right move the selection by one segment, as clicks do.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void announceSelection();

    QList<QNOption> m_options;
    QVariant m_selection;
    QVariantAnimation* m_slide;
    QRectF m_from;
};

// A compact pop-up of options showing the selected label and an up-and-down chevron.
class QNDropdown : public QNMenuButton {
    Q_OBJECT
public:
    QNDropdown(const QList<QNOption>& options, const QVariant& selection, QWidget* parent = nullptr)
        : QNMenuButton(options, selection, dropdownStyle(), parent) {}
};
