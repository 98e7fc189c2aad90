#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace {
const char* const privateProperty = "qnFeedbackPrivate";

QList<QPointer<QWidget>>& registry() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void prune() { registry().removeIf([](const QPointer<QWidget>& w) { return w.isNull(); }); }

bool isSecretField(const QWidget* view) {
    const auto* edit = qobject_cast<const QLineEdit*>(view);
    return edit && (edit->echoMode() == QLineEdit::Password || edit->echoMode() == QLineEdit::PasswordEchoOnEdit);
}

// Whether the view or an ancestor below `window` is faded to 0.01 or less.
bool isNearlyTransparent(const QWidget* view, const QWidget* window) {
    for (const QWidget* w = view; w && w != window; w = w->parentWidget()) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()))
            if (effect->isEnabled() && effect->opacity() <= 0.01) return true;
    }
    return window->windowOpacity() <= 0.01;
}
} // namespace

void feedbackPrivate(QWidget* view, bool isPrivate) {
    view->setProperty(privateProperty, isPrivate ? QVariant(true) : QVariant());
}

bool isViewFeedbackPrivate(const QWidget* view) { return view->property(privateProperty).toBool(); }

void setFeedbackPrivate(QWidget* window, bool isPrivate) {
    prune();
    const bool present = registry().contains(window);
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
    QList<QRect> areas;
    for (const QWidget* view : window->findChildren<QWidget*>()) {
        if (!isViewFeedbackPrivate(view) && !isSecretField(view)) continue;
        if (!view->isVisibleTo(window) || isNearlyTransparent(view, window)) continue;
        areas.append(QRect(view->mapTo(window, QPoint(0, 0)), view->size()));
    }
    return areas;
}
