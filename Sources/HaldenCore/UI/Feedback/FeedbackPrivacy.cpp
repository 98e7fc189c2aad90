/*
 * Collects the rectangles that feedback captures must mask and answers whether a given view is
 * private. Two pieces of state drive it: a dynamic property on single views and a process-wide
 * list of weak window pointers. feedbackPrivateAreas takes the whole window if it is listed, else
 * Privacy::rects walks the visible widget tree and turns each private view found into one
 * rectangle. Privacy::isPrivate goes the other way, from a view up to its window, and ignores
 * visibility.
 */
#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPointer>

namespace {
const char* const privateProperty = "qnFeedbackPrivate";

QList<QPointer<QWidget>>& registry() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// Entries become null when their window is destroyed; dropping them here keeps nulls out of
// feedbackPrivateWindows.
void prune() { registry().removeIf([](const QPointer<QWidget>& w) { return w.isNull(); }); }

// Faded to 0.01 or less: by its own opacity effect, or by the window's opacity for a window.
bool isNearlyTransparent(const QWidget* view) {
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect()))
        if (effect->isEnabled() && effect->opacity() <= 0.01) return true;
    return view->isWindow() && view->windowOpacity() <= 0.01;
}

// isHidden tells only of the widget's own hidden state, not its ancestors'; visit covers those by
// not descending into a view that is not shown.
bool isShown(const QWidget* view) { return !view->isHidden() && !isNearlyTransparent(view); }

// Child widgets in stacking order, without child windows (dialogs belong to no window's content).
QList<const QWidget*> childViews(const QWidget* view) {
    QList<const QWidget*> views;
    for (const QObject* child : view->children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow()) views.append(static_cast<const QWidget*>(child));
    return views;
}

bool isMarked(const QWidget* view) { return view->property(privateProperty).toBool(); }

bool isMarker(const QWidget* view) { return qobject_cast<const PrivateMarkerView*>(view) != nullptr; }

void visit(const QWidget* view, const QWidget* root, QList<QRect>& out) {
    if (!isShown(view)) return;
    // The subtree rectangle already covers the descendants, so going further would only add
    // rectangles inside it.
    if (isMarked(view) || isMarker(view) || Privacy::isSecureField(view)) {
        out.append(Privacy::subtreeRect(view, root));
        return;
    }
    for (const QWidget* child : childViews(view)) visit(child, root, out);
}

// Marker views are invisible to assistive technology.
class MarkerAccessible : public QAccessibleWidget {
public:
    explicit MarkerAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = true;
        return s;
    }
};

QAccessibleInterface* markerAccessible(const QString&, QObject* object) {
    if (auto* marker = qobject_cast<PrivateMarkerView*>(object)) return new MarkerAccessible(marker);
    // Null lets Qt ask its other accessibility factories about the object.
    return nullptr;
}
} // namespace

PrivateMarkerView::PrivateMarkerView(QWidget* parent) : QWidget(parent) {
    // A static initialiser installs the factory once, with the first marker created, however many
    // follow.
    static const bool installed = [] {
        QAccessible::installFactory(markerAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void feedbackPrivate(QWidget* view, bool isPrivate) {
    // Setting an invalid QVariant removes the dynamic property.
    view->setProperty(privateProperty, isPrivate ? QVariant(true) : QVariant());
}

bool isViewFeedbackPrivate(const QWidget* view) { return isMarked(view) || isMarker(view); }

void setFeedbackPrivate(QWidget* window, bool isPrivate) {
    prune();
    const bool present = registry().contains(window);
    // A window is listed once at most, so one call with false undoes repeated calls with true.
    if (isPrivate && !present) registry().append(window);
    if (!isPrivate && present) registry().removeAll(window);
}

bool isFeedbackPrivate(const QWidget* window) {
    for (const auto& w : registry())
        if (w == window) return true;
    return false;
}

QList<QWidget*> feedbackPrivateWindows() {
    prune();
    QList<QWidget*> result;
    for (const auto& w : registry()) result.append(w);
    return result;
}

QList<QRect> feedbackPrivateAreas(const QWidget* window) {
    if (isFeedbackPrivate(window)) return {window->rect()};
    return Privacy::rects(window);
}

namespace Privacy {

bool isSecureField(const QWidget* view) {
    const auto* edit = qobject_cast<const QLineEdit*>(view);
    return edit && edit->echoMode() != QLineEdit::Normal;
}

QList<QRect> rects(const QWidget* root) {
    QList<QRect> out;
    visit(root, root, out);
    return out;
}

// Children may reach past their parent: a view at (10, 10) sized 100 x 20 with a child at (90, 0)
// sized 40 x 20 gives 130 x 20 at (10, 10). The view's own visibility is left to the caller.
QRect subtreeRect(const QWidget* view, const QWidget* root) {
    QRect rect = windowRect(view, root);
    for (const QWidget* child : childViews(view))
        if (isShown(child)) rect = rect.united(subtreeRect(child, root));
    return rect;
}

QRect windowRect(const QWidget* view, const QWidget* root) {
    if (view == root) return view->rect();
    // mapTo requires `root` to be an ancestor of `view`.
    return QRect(view->mapTo(root, QPoint(0, 0)), view->size());
}

bool isPrivate(const QWidget* view) {
    if (isMarked(view)) return true;
    for (const QWidget* current = view; current; current = current->parentWidget()) {
        if (isMarker(current) || isSecureField(current)) return true;
        // Stops before looking at a window's parent, so a mark on a dialog's owner does not reach
        // into the dialog.
        if (current->isWindow()) break;
        const QWidget* parent = current->parentWidget();
        if (parent && isMarked(parent)) return true;
    }
    return isFeedbackPrivate(view->window());
}

} // namespace Privacy
