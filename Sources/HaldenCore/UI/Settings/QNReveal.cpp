/*
 * Animates a widget's opacity, maximum height or both from one value t that runs between 0 and 1,
 * then hands over to finish(), which lifts the height limit, removes the effect and sets the
 * visibility. The running animation is kept in a property of the widget, so a new call can find
 * and stop it.
 */
#include "HaldenCore/UI/Settings/QNReveal.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace {
const char* const runningProperty = "qnRevealAnimation";

int naturalHeight(QWidget* view) {
    const int w = view->width() > 0 ? view->width() : view->sizeHint().width();
    return view->hasHeightForWidth() ? view->heightForWidth(w) : view->sizeHint().height();
}

void finish(QWidget* view, bool show) {
    view->setMaximumHeight(QWIDGETSIZE_MAX);
    view->setGraphicsEffect(nullptr);
    view->setVisible(show);
}
} // namespace

void qnRevealAnimated(QWidget* view, bool show, const QNTransition& transition, const QNAnimation& animation) {
    // Stopping midway emits no finished, so the earlier call's end state is not applied. It must
    // come before a new effect is set, since that deletes the old effect, to which the old handler
    // holds a plain pointer.
    if (auto* running = view->property(runningProperty).value<QVariantAnimation*>()) {
        running->stop();
        running->deleteLater();
        view->setProperty(runningProperty, QVariant());
    }
    if (animation.durationMs <= 0 || !view->window()->isVisible()) {
        finish(view, show);
        return;
    }
    QGraphicsOpacityEffect* effect = nullptr;
    if (transition.fades) {
        effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(show ? 0.0 : 1.0);
        view->setGraphicsEffect(effect);
    }
    const int target = naturalHeight(view);
    // Set before the view becomes visible, so that it does not flash at full height.
    if (transition.fromTopEdge) view->setMaximumHeight(show ? 0 : target);
    view->setVisible(true);

    auto* anim = new QVariantAnimation(view);
    anim->setDuration(animation.durationMs);
    anim->setEasingCurve(animation.curve);
    anim->setStartValue(show ? 0.0 : 1.0);
    anim->setEndValue(show ? 1.0 : 0.0);
    view->setProperty(runningProperty, QVariant::fromValue(anim));
    QPointer<QWidget> guard(view);
    QObject::connect(anim, &QVariantAnimation::valueChanged, view, [guard, effect, target, transition](const QVariant& v) {
        if (!guard) return;
        // Some easing curves overshoot, and clamping keeps opacity and height in range. A target
        // of 80 at t 0.25 gives 20.
        const qreal t = std::clamp(v.toReal(), 0.0, 1.0);
        if (effect) effect->setOpacity(t);
        if (transition.fromTopEdge) guard->setMaximumHeight(int(std::lround(target * t)));
    });
    QObject::connect(anim, &QVariantAnimation::finished, view, [guard, show, anim] {
        anim->deleteLater();
        if (!guard) return;
        guard->setProperty(runningProperty, QVariant());
        finish(guard, show);
    });
    anim->start();
}
