/*
 * Keeps the id of the row to mark, announces each change of it, and drops it again by a timer. The
 * state travels as a dynamic property on a widget, so a view finds it by walking up its parents.
 */
#include "Halden/Settings/SettingsHighlightState.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
const char* const environmentKey = "quorlinSettingsHighlightState";
}

void SettingsHighlightState::highlight(const QString& id) {
    setTargetId(id);
    // The timer may outlive this object; the guarded pointer then reads as null and the step does
    // nothing.
    QPointer<SettingsHighlightState> self = this;
    QTimer::singleShot(clearDelayMs, [self, id] {
        // Only this call's own target is cleared; a later call's step clears its own.
        if (self && self->m_targetId == id) self->setTargetId(std::nullopt);
    });
}

void SettingsHighlightState::setTargetId(const std::optional<QString>& id) {
    // Marking the id that is already marked sends no second signal.
    if (m_targetId == id) return;
    m_targetId = id;
    Q_EMIT targetIdChanged(m_targetId);
}

SettingsHighlightState* SettingsHighlightState::from(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget())
        if (auto* state = w->property(environmentKey).value<SettingsHighlightState*>()) return state;
    return nullptr;
}

void SettingsHighlightState::install(QWidget* view, SettingsHighlightState* state) {
    // The property holds a plain pointer, so the widget does not own the state.
    view->setProperty(environmentKey, QVariant::fromValue(state));
}
