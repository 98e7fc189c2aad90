#include "HotkeyEngine/ShortcutRegistry.h"

ShortcutBinding ShortcutRegistry::effectiveBinding(const ShortcutBinding& base) const {
    ShortcutBinding effective = base;
    if (const auto it = m_overrides.constFind(base.id); it != m_overrides.constEnd()) {
        effective.keyCode = it->keyCode;
        effective.modifiers = it->modifiers;
    }
    return effective;
}

void ShortcutRegistry::registerBinding(const ShortcutBinding& binding, Handler handler) {
    const ShortcutBinding effective = effectiveBinding(binding);
    const auto previous = m_bindings.constFind(binding.id);
    const bool changed = previous == m_bindings.constEnd() || *previous != effective;
    m_baseBindings.insert(binding.id, binding);
    m_bindings.insert(binding.id, effective);
    m_handlers.insert(binding.id, std::move(handler));
    // An unchanged combination keeps its hot key (and its reported problem) as it is.
    if (changed) syncCarbon(effective);
    refreshThreadSafeBindings();
}

void ShortcutRegistry::unregister(const QString& id) {
    removeEverywhere(id);
    refreshThreadSafeBindings();
}

void ShortcutRegistry::registerKeyUpHandler(const QString& id, Handler handler) {
    m_keyUpHandlers.insert(id, std::move(handler));
}

void ShortcutRegistry::applyOverride(const ShortcutBinding& override) {
    m_overrides.insert(override.id, override);
    const auto base = m_baseBindings.constFind(override.id);
    if (base == m_baseBindings.constEnd()) return;
    const ShortcutBinding effective = effectiveBinding(*base);
    if (m_bindings.value(override.id) == effective) return;
    m_bindings.insert(override.id, effective);
    syncCarbon(effective);
    refreshThreadSafeBindings();
}

void ShortcutRegistry::replaceOverrides(const QList<ShortcutBinding>& overrides) {
    const QMap<QString, ShortcutBinding> old = m_bindings;
    m_overrides.clear();
    for (const ShortcutBinding& o : overrides) m_overrides.insert(o.id, o); // the later of two wins
    m_bindings.clear();
    for (const ShortcutBinding& base : std::as_const(m_baseBindings)) m_bindings.insert(base.id, effectiveBinding(base));

    // Every module binding keeps its identifier, so only combinations can have changed.
    QList<QString> changed;
    for (auto it = old.constBegin(); it != old.constEnd(); ++it)
        if (m_bindings.value(it.key()) != it.value()) changed.append(it.key());

    if (m_carbonHotkeyManager) {
        // Every removal first, so two bindings that swap combinations do not collide.
        for (const QString& id : std::as_const(changed)) removeFromCarbon(id);
        for (const QString& id : std::as_const(changed)) syncCarbon(m_bindings.value(id));
    }
    refreshThreadSafeBindings();
}

void ShortcutRegistry::unregisterAll(const QString& moduleId) {
    QList<QString> ids;
    for (const ShortcutBinding& b : std::as_const(m_bindings))
        if (b.moduleId == moduleId) ids.append(b.id);
    for (const QString& id : std::as_const(ids)) removeEverywhere(id);
    refreshThreadSafeBindings();
}

bool ShortcutRegistry::hasBindingReading(const QString& hint) const {
    if (!m_boundHints) {
        m_boundHints.emplace();
        for (const ShortcutBinding& b : m_bindings)
            if (b.keyCode) m_boundHints->insert(b.shortcutHintString());
    }
    return !hint.isEmpty() && m_boundHints->contains(hint);
}

std::optional<QString> ShortcutRegistry::findMatch(quint16 keyCode, ModifierSet modifiers) const {
    QList<ShortcutBinding> snapshot;
    {
        QMutexLocker lock(&m_lock);
        snapshot = m_threadSafeBindings; // shares the array; the scan runs without the lock
    }
    for (const ShortcutBinding& b : std::as_const(snapshot)) {
        if (b.keyCode != keyCode) continue;
        if (modifiersMatch(b.matchStrategy, b.modifiers, modifiers)) return b.id;
    }
    return std::nullopt;
}

void ShortcutRegistry::executeHandler(const QString& id) {
    // A copy: the handler may unregister its own binding.
    const Handler handler = m_handlers.value(id);
    if (handler) handler();
}

void ShortcutRegistry::executeKeyUpHandler(const QString& id) {
    const Handler handler = m_keyUpHandlers.value(id);
    if (handler) handler();
}

void ShortcutRegistry::syncCarbon(const ShortcutBinding& binding) {
    if (!m_carbonHotkeyManager) return;
    if (!binding.keyCode) m_carbonHotkeyManager->unregister(binding.id);
    else m_carbonHotkeyManager->registerBinding(binding.id, *binding.keyCode, binding.modifiers);
}

void ShortcutRegistry::removeFromCarbon(const QString& id) {
    if (m_carbonHotkeyManager) m_carbonHotkeyManager->unregister(id);
}

void ShortcutRegistry::removeEverywhere(const QString& id) {
    m_baseBindings.remove(id);
    m_bindings.remove(id);
    m_handlers.remove(id);
    m_keyUpHandlers.remove(id);
    removeFromCarbon(id);
}

void ShortcutRegistry::refreshThreadSafeBindings() {
    m_boundHints.reset();
    const QList<ShortcutBinding> values = m_bindings.values();
    QMutexLocker lock(&m_lock);
    m_threadSafeBindings = values;
}
