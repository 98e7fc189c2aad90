#pragma once

#include "VododoziZer/DrawnMark.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

namespace VododoziZer {

class FeedbackController;
class TextEntry;

// Laid over the target window's content: shows the frozen picture with the screen's marks, and turns presses,
// drags and releases into drawing, selecting, moving and reshaping marks and into editing text marks.
// Its coordinates are the window's.
class CanvasView : public QWidget {
    Q_OBJECT
public:
    explicit CanvasView(FeedbackController& controller, QWidget* parent = nullptr);

    // The current screen's marks with the draft in place of its mark (or on top for a new one).
    QList<DrawnMark> displayed() const;
    TextEntry* textEntry() const { return m_entry; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Role { draw, move, handle, tap };
    struct Drag {
        Role role;
        DrawnMark mark;
        DrawnMark::Handle handle;
        QPointF start;
    };

    // The picture with the marks under and over the mark being dragged, drawn once per change of the marks, so a
    // drag repaints two pixmaps and one mark.
    struct Layers {
        QList<DrawnMark> marks;
        std::optional<QString> excluded;
        std::optional<QString> selection;
        qint64 image = 0;
        QSize size;
        qreal ratio = 0;
        QPixmap below, above;
    };
    void updateLayers();
    // Where a mark draws, with its outline, selection frame and handles.
    QRect areaOf(const DrawnMark& mark) const;
    // What changes on screen when the draft goes from `before` to `after`: for rectangles the outlines and the
    // tinted area that was added or taken away, else both areas.
    QRegion changedArea(const std::optional<DrawnMark>& before, const std::optional<DrawnMark>& after) const;

    void press(QPointF p);
    void changed(QPointF p);
    void ended(QPointF p);
    void syncEntry();

    FeedbackController& m_controller;
    std::optional<Drag> m_drag;
    TextEntry* m_entry = nullptr;
    Layers m_layers;
    std::optional<DrawnMark> m_shownDraft;
};

} // namespace VododoziZer
