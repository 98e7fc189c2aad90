#pragma once

#include "HaldenCore/Shortcuts/ShortcutBinding.h"
#include "HotkeyEngine/CarbonHotkeyManager.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The one table of the application's global shortcuts: each module's bindings with the user's overrides laid
// over them, the handlers they run, and the hot keys kept in step through the attached manager.
// Main thread, except findMatch, which reads a lock-protected copy from any thread.
class ShortcutRegistry {
public:
    using Handler = std::function<void()>;

    ShortcutRegistry() = default;
    ShortcutRegistry(const ShortcutRegistry&) = delete;
    ShortcutRegistry& operator=(const ShortcutRegistry&) = delete;

    // Effective bindings by identifier (ordered by identifier).
    const QMap<QString, ShortcutBinding>& bindings() const { return m_bindings; }

    CarbonHotkeyManager* carbonHotkeyManager() const { return m_carbonHotkeyManager; }
    // Attaching registers nothing by itself.
    void setCarbonHotkeyManager(CarbonHotkeyManager* manager) { m_carbonHotkeyManager = manager; }

    // Stores the module's binding and its handler; the user's override for the identifier, if one was given,
    // is laid over it before any hot key is taken.
    void registerBinding(const ShortcutBinding& binding, Handler handler);
    void unregister(const QString& id);
    void registerKeyUpHandler(const QString& id, Handler handler);

    // Remembers the override and lays it over the module's binding of the same identifier, if there is one.
    void applyOverride(const ShortcutBinding& override);
    // Replaces every override; only the identifiers whose effective binding changes reach the hot keys.
    void replaceOverrides(const QList<ShortcutBinding>& overrides);
    void unregisterAll(const QString& moduleId);

    // Whether a binding with a key reads as `hint` (its shortcutHintString): the key of a palette row's hint does
    // something only then.
    bool hasBindingReading(const QString& hint) const;
    // The identifier of the first binding (by identifier) that the combination matches. Any thread.
    std::optional<QString> findMatch(quint16 keyCode, ModifierSet modifiers) const;

    void executeHandler(const QString& id);
    void executeKeyUpHandler(const QString& id);

private:
    ShortcutBinding effectiveBinding(const ShortcutBinding& base) const;
    void syncCarbon(const ShortcutBinding& binding);
    void removeFromCarbon(const QString& id);
    void removeEverywhere(const QString& id);
    void refreshThreadSafeBindings();

    QMap<QString, ShortcutBinding> m_bindings;
    QMap<QString, ShortcutBinding> m_baseBindings;
    QHash<QString, Handler> m_handlers;
    QHash<QString, Handler> m_keyUpHandlers;
    QHash<QString, ShortcutBinding> m_overrides; // the user's overrides, laid over every registration
    mutable QMutex m_lock;
    QList<ShortcutBinding> m_threadSafeBindings; // guarded by m_lock; replaced whole
    QPointer<CarbonHotkeyManager> m_carbonHotkeyManager;
    mutable std::optional<QSet<QString>> m_boundHints; // made on the first question after a change
};
