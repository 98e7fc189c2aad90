#pragma once

#include "HaldenCore/Shortcuts/ShortcutBinding.h"
#include "HotkeyEngine/SuspensionReason.h"
#include "Platform/GlobalHotKeys.h"
#include "Platform/KeyPoster.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

// Turns bound key combinations into session-wide hot keys and reports their presses and releases by binding
// identifier. Reports a refused or system-owned combination once per registration (a session without global hot
// keys once in all, with an empty binding identifier), suspends every hot key while
// any reason holds, and passes one combination through to the focused application on request. Main thread.
class CarbonHotkeyManager : public QObject {
    Q_OBJECT
public:
    struct Problem {
        // notAvailable: the session has no global hot keys at all (no X display); told once, with no binding.
        enum class Kind { registrationFailed, usedByMacOS, notAvailable };
        Kind kind = Kind::registrationFailed;
        qint32 status = 0; // the system's refusal code, for registrationFailed

        static Problem registrationFailed(qint32 status) { return {Kind::registrationFailed, status}; }
        static Problem usedByMacOS() { return {Kind::usedByMacOS, 0}; }
        static Problem notAvailable() { return {Kind::notAvailable, HotKeyRefusal::notAvailableStatus}; }
        bool operator==(const Problem&) const = default;
    };
    using BindingCallback = std::function<void(const QString& bindingId)>;
    using ProblemCallback = std::function<void(const QString& bindingId, const Problem& problem)>;

    // With the hot-key and key-posting backends of the shared platform registry.
    explicit CarbonHotkeyManager(QObject* parent = nullptr);
    CarbonHotkeyManager(std::shared_ptr<GlobalHotKeys> hotKeys, std::shared_ptr<KeyPoster> keyPoster,
                        QObject* parent = nullptr);
    // Gives back the hot keys still installed, so no combination stays taken without a handler.
    ~CarbonHotkeyManager() override;

    void start(BindingCallback onHotkeyPressed, BindingCallback onHotkeyReleased = {});
    void stop();

    void registerBinding(const QString& bindingId, quint16 keyCode, ModifierSet modifiers);
    void unregister(const QString& bindingId);
    void unregisterAll(const QString& moduleId, const QList<ShortcutBinding>& bindings);

    void suspend(SuspensionReason reason);
    void resume(SuspensionReason reason);
    const SuspensionReasons& suspensions() const { return m_suspensions; }

    // Delivers the binding's combination once to the focused application.
    void passThrough(const QString& bindingId);

    // Whether the system uses the combination for a shortcut of its own.
    static bool isMacOSShortcut(quint16 keyCode, ModifierSet modifiers);
    static quint32 carbonModifiers(ModifierSet modifiers);

    // The window manager running now, the likely holder of a refused combination; none when unknown.
    std::optional<QString> windowManagerName() const { return m_hotKeys ? m_hotKeys->windowManagerName() : std::nullopt; }

    ProblemCallback onProblem() const { return m_onProblem; }
    void setOnProblem(ProblemCallback callback) { m_onProblem = std::move(callback); }

    // Whether a hot key is installed now for the binding (not merely registered).
    bool isInstalled(const QString& bindingId) const { return m_hotkeyRefs.contains(bindingId); }
    bool isRegistered(const QString& bindingId) const { return m_registrations.contains(bindingId); }

    static constexpr int passThroughRegrabMs = 50;

private:
    struct Registration {
        QString bindingId;
        quint16 keyCode = 0;
        ModifierSet modifiers;
    };

    void handleHotKeyEvent(quint32 hotKeyId, GlobalHotKeys::Event event);
    void installHotKey(const QString& bindingId, quint16 keyCode, ModifierSet modifiers);
    // All at once: the platform answers the whole list in one round trip.
    void installHotKeys(const QList<Registration>& registrations);
    void noteInstalled(const QString& bindingId, quint32 hotKeyId, quint16 keyCode, ModifierSet modifiers,
                       const Result<void, HotKeyRefusal>& installed);
    void removeHotKey(const QString& bindingId);
    void removeAllHotKeys();
    void report(const Problem& problem, const QString& bindingId);

    std::shared_ptr<GlobalHotKeys> m_hotKeys;
    std::shared_ptr<KeyPoster> m_keyPoster;
    QHash<QString, quint32> m_hotkeyRefs;
    QHash<quint32, QString> m_idMapping;
    quint32 m_nextId = 1;
    QHash<QString, Registration> m_registrations;
    bool m_handlerInstalled = false;
    BindingCallback m_onHotkeyPressed;
    BindingCallback m_onHotkeyReleased;
    QSet<QString> m_pressedBindings;
    ProblemCallback m_onProblem;
    QSet<QString> m_reportedProblems;
    SuspensionReasons m_suspensions;
};
