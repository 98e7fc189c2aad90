/*
 * Shows a frozen screen with its marks and turns left-button gestures into changes of them. A
 * press stores a Drag with a copy of the mark concerned, moves recompute the session's draft from
 * that copy, and the release hands the draft to the controller or drops it. The session's changed
 * signal drives the repaint and the text entry, so the mouse code does not call update().
 * updateLayers() keeps the marks at rest in two pixmaps, and paintEvent() draws the draft between
 * them.
 */
#include "VododoziZer/CanvasView.h"

#include "VododoziZer/Controller.h"
#include "VododoziZer/Geometry.h"
#include "VododoziZer/MarksLayer.h"
#include "VododoziZer/TextEntry.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace VododoziZer {

CanvasView::CanvasView(FeedbackController& controller, QWidget* parent) : QWidget(parent), m_controller(controller) {
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("feedbackCanvas"));
    connect(&m_controller.session(), &FeedbackSession::changed, this, [this](FeedbackSession::Property property) {
        using P = FeedbackSession::Property;
        if (property == P::editing || property == P::selection || property == P::marks || property == P::color) syncEntry();
        if (property != P::draft) return update();
        // While a gesture runs only the draft's old and new places are drawn again.
        const auto& draft = m_controller.session().draft();
        // m_shownDraft still holds the previous draft here, so its old place is cleared as well;
        // it may be overwritten only after this.
        update(changedArea(m_shownDraft, draft));
        m_shownDraft = draft;
    });
}

QList<DrawnMark> CanvasView::displayed() const {
    const FeedbackSession& session = m_controller.session();
    QList<DrawnMark> marks = session.currentMarks();
    if (const auto& draft = session.draft()) {
        auto it = std::find_if(marks.begin(), marks.end(), [&](const DrawnMark& m) { return m.id == draft->id; });
        if (it != marks.end()) *it = *draft;
        else marks.append(*draft);
    }
    return marks;
}

// A rectangle drawn from (100, 50) to (40, 90) is normalized to x 40 to 100 and y 50 to 90, then
// grown to 30 to 110 and 40 to 100. Whatever is painted beyond the shape has to fit into these 10,
// or a drag leaves traces.
QRect CanvasView::areaOf(const DrawnMark& mark) const {
    QRectF r;
    if (const auto* rect = std::get_if<DrawnMark::Rect>(&mark.shape)) r = QRectF(rect->a, rect->b).normalized();
    else if (const auto* a = std::get_if<DrawnMark::Arrow>(&mark.shape))
        r = Geometry::arrowPath(a->from, a->to, a->bend).boundingRect().united(QRectF(Geometry::bendPoint(a->from, a->to, a->bend), QSizeF(1, 1)));
    else {
        const auto& t = std::get<DrawnMark::Text>(mark.shape);
        r = DrawnMark::textBox(t, m_controller.session().textMeasure()).united(QRectF(t.at, QSizeF(1, 1)));
    }
    return r.adjusted(-10, -10, 10, 10).toAlignedRect();
}

QRegion CanvasView::changedArea(const std::optional<DrawnMark>& before, const std::optional<DrawnMark>& after) const {
    const auto* oldRect = before ? std::get_if<DrawnMark::Rect>(&before->shape) : nullptr;
    const auto* newRect = after ? std::get_if<DrawnMark::Rect>(&after->shape) : nullptr;
    if (!oldRect || !newRect) {
        QRegion region;
        if (before) region += areaOf(*before);
        if (after) region += areaOf(*after);
        return region;
    }
    // A strip reaching 10 to both sides of the outline. When the rectangle is 20 or less across,
    // the inner part is empty and the whole is repainted.
    auto band = [](const QRect& r) {
        return QRegion(r.adjusted(-10, -10, 10, 10)).subtracted(QRegion(r.adjusted(10, 10, -10, -10)));
    };
    const QRect a = QRectF(oldRect->a, oldRect->b).normalized().toAlignedRect();
    const QRect b = QRectF(newRect->a, newRect->b).normalized().toAlignedRect();
    // The tint inside both rectangles stays the same, so the difference is enough: growing from
    // 100 by 50 to 120 by 50 adds a strip of 20 by 50, besides the outlines.
    return QRegion(a).xored(QRegion(b)) + band(a) + band(b);
}

// Needs a screen, which paintEvent() checks first. The comparison holds the draft's id but not its
// shape, so the steps of a drag leave the layers alone. A new input to the layers has to join it,
// or stale pixmaps stay up.
void CanvasView::updateLayers() {
    const FeedbackSession& session = m_controller.session();
    const auto& screen = session.screen();
    const QList<DrawnMark> marks = session.currentMarks();
    std::optional<QString> excluded;
    if (session.draft()) excluded = session.draft()->id;
    const qint64 image = screen->image.isNull() ? 0 : screen->image.cacheKey();
    const qreal ratio = devicePixelRatioF();
    if (m_layers.marks == marks && m_layers.excluded == excluded && m_layers.selection == session.selection() &&
        m_layers.image == image && m_layers.size == size() && m_layers.ratio == ratio)
        return;
    m_layers = {marks, excluded, session.selection(), image, size(), ratio, QPixmap(size() * ratio), QPixmap(size() * ratio)};
    // Without a draft, or with one not yet among the marks, split stays at the end and the upper
    // layer is empty. With five marks and the draft's at index 2, below gets 0 and 1, above gets 3
    // and 4.
    qsizetype split = marks.size();
    if (excluded)
        for (qsizetype i = 0; i < marks.size(); ++i)
            if (marks[i].id == *excluded) split = i;
    auto paintLayer = [&](QPixmap& layer, qsizetype from, qsizetype to, bool withPicture) {
        layer.setDevicePixelRatio(ratio);
        // An opaque picture layer is copied, not blended, at every repaint.
        layer.fill(withPicture && image ? palette().window().color() : QColor(Qt::transparent));
        QPainter p(&layer);
        // Without a picture (screenshots off) the window shows through under the marks.
        if (withPicture && image) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(QPointF(0, 0), screen->size), screen->image);
        }
        for (qsizetype i = from; i < to; ++i)
            MarksLayer::paintMark(p, marks[i], session.selection() == marks[i].id, session.textMeasure());
    };
    paintLayer(m_layers.below, 0, split, true);
    paintLayer(m_layers.above, std::min(split + 1, marks.size()), marks.size(), false);
}

void CanvasView::paintEvent(QPaintEvent*) {
    const FeedbackSession& session = m_controller.session();
    if (!session.screen()) return;
    updateLayers();
    QPainter p(this);
    p.drawPixmap(0, 0, m_layers.below);
    if (const auto& draft = session.draft()) MarksLayer::paintMark(p, *draft, session.selection() == draft->id, session.textMeasure());
    p.drawPixmap(0, 0, m_layers.above);
    // Handles go over both layers, so a mark higher up cannot hide them. displayed() supplies the
    // draft's shape, which keeps them on the mark during a drag.
    if (const auto& selected = session.selection())
        for (const DrawnMark& m : displayed())
            if (m.id == *selected) {
                MarksLayer::paintHandles(p, m);
                break;
            }
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_controller.session().screen()) return QWidget::mousePressEvent(event);
    press(event->position());
    // Makes the draft at once, before the mouse moves: an unmoved copy of a pressed mark, or a new
    // one without size.
    changed(event->position());
    event->accept();
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_drag) return QWidget::mouseMoveEvent(event);
    changed(event->position());
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_drag || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    ended(event->position());
}

// The order matters: open text is committed before marks are looked up, a handle wins over a mark
// under it, and the tool acts only where neither was hit.
void CanvasView::press(QPointF p) {
    FeedbackSession& session = m_controller.session();
    if (session.editing()) m_controller.commitEditing();
    if (const auto handle = session.handle(p)) {
        for (const DrawnMark& m : session.currentMarks())
            if (session.selection() && m.id == *session.selection()) {
                m_drag = Drag{Role::handle, m, *handle, p};
                return;
            }
    }
    if (const auto mark = session.mark(p)) {
        session.setSelection(mark->id);
        session.setColor(mark->color);
        m_drag = Drag{Role::move, *mark, {}, p};
        return;
    }
    session.setSelection(std::nullopt);
    switch (session.tool()) {
    case Tool::navigate:
    case Tool::text:
        m_drag = Drag{Role::tap, {}, {}, p};
        return;
    case Tool::arrow:
        m_drag = Drag{Role::draw, DrawnMark{session.newId(), session.color(), DrawnMark::Arrow{p, p, std::nullopt}, {}}, {}, p};
        return;
    case Tool::rect:
        m_drag = Drag{Role::draw, DrawnMark{session.newId(), session.color(), DrawnMark::Rect{p, p}, {}}, {}, p};
        return;
    }
}

// Starts from the mark as it was at the press, not from the last draft, so steps do not add up:
// pressed at (10, 10) and now at (25, 18), a moved mark sits (15, 8) from where it began.
void CanvasView::changed(QPointF p) {
    if (!m_drag) return;
    FeedbackSession& session = m_controller.session();
    switch (m_drag->role) {
    case Role::tap: return;
    case Role::handle: session.setDraft(m_drag->mark.dragging(m_drag->handle, p)); return;
    case Role::move: session.setDraft(m_drag->mark.moved(p - m_drag->start)); return;
    case Role::draw: {
        DrawnMark m = m_drag->mark;
        if (auto* r = std::get_if<DrawnMark::Rect>(&m.shape)) r->b = p;
        else if (auto* a = std::get_if<DrawnMark::Arrow>(&m.shape)) a->to = p;
        session.setDraft(m);
        return;
    }
    }
}

// Requires a drag under way. The distance runs from press to release, so dragging a mark out and
// back within 3 leaves it unchanged.
void CanvasView::ended(QPointF p) {
    FeedbackSession& session = m_controller.session();
    const Drag drag = *m_drag;
    const QPointF t = p - drag.start;
    const double d = std::hypot(t.x(), t.y());
    const auto draft = session.draft();
    switch (drag.role) {
    case Role::handle:
        if (d > 3 && draft) m_controller.replace(*draft);
        break;
    case Role::move:
        if (d > 3 && draft) {
            m_controller.replace(*draft);
        } else if (session.tool() == Tool::text) {
            // With the text tool, a text mark that was pressed but not dragged is opened under its
            // own id with its present text; a tap on empty ground starts an edit without an id.
            if (const auto* text = std::get_if<DrawnMark::Text>(&drag.mark.shape)) {
                m_controller.commitEditing();
                session.setSelection(drag.mark.id);
                session.setEditing(FeedbackSession::TextEdit{text->at, text->text, drag.mark.id});
            }
        }
        break;
    case Role::tap:
        if (session.tool() == Tool::text) {
            m_controller.commitEditing();
            session.setEditing(FeedbackSession::TextEdit{drag.start, QString(), std::nullopt});
        }
        break;
    case Role::draw:
        if (draft) {
            // Keeps slips of the mouse from leaving tiny marks: a rectangle needs more than 6 in
            // both directions, so 40 by 5 is dropped, and an arrow a length above 8.
            bool large = false;
            if (const auto* r = std::get_if<DrawnMark::Rect>(&draft->shape))
                large = std::abs(r->b.x() - r->a.x()) > 6 && std::abs(r->b.y() - r->a.y()) > 6;
            else if (const auto* a = std::get_if<DrawnMark::Arrow>(&draft->shape))
                large = std::hypot(a->to.x() - a->from.x(), a->to.y() - a->from.y()) > 8;
            if (large) m_controller.add(*draft);
        }
        break;
    }
    // Comes after the controller was given the new shape, so the mark does not show at its old
    // place in between.
    session.setDraft(std::nullopt);
    m_drag.reset();
}

void CanvasView::syncEntry() {
    const bool editing = m_controller.session().editing().has_value();
    if (!editing) {
        if (m_entry) {
            m_entry->hide();
            // Deferred, as the change that led here may come from the entry's own code, which
            // still has to return.
            m_entry->deleteLater();
            m_entry = nullptr;
            setFocus();
        }
        return;
    }
    if (!m_entry) {
        m_entry = new TextEntry(m_controller, this);
        m_entry->sync();
        m_entry->show();
        m_entry->setFocus();
        return;
    }
    m_entry->sync();
}

} // namespace VododoziZer
