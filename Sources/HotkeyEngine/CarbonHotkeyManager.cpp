#include "HotkeyEngine/CarbonHotkeyManager.h"

#include "HotkeyEngine/HotkeyLogging.h"
#include "Platform/PlatformRegistry.h"

#include <QPointer>
#include <QTimer>

namespace {
const QString globalHotKeysFeature = QStringLiteral("Global shortcut handling");
}

QString caseName(SuspensionReason reason) {
    switch (reason) {
    case SuspensionReason::palette: return QStringLiteral("palette");
    case SuspensionReason::recording: return QStringLiteral("recording");
    case SuspensionReason::remoteControl: return QStringLiteral("remoteControl");
    }
    return {};
}

CarbonHotkeyManager::CarbonHotkeyManager(QObject* parent)
    : CarbonHotkeyManager(PlatformRegistry::shared().get<GlobalHotKeys>(), PlatformRegistry::shared().get<KeyPoster>(),
                          parent) {}

CarbonHotkeyManager::CarbonHotkeyManager(std::shared_ptr<GlobalHotKeys> hotKeys, std::shared_ptr<KeyPoster> keyPoster,
                                         QObject* parent)
    : QObject(parent), m_hotKeys(std::move(hotKeys)), m_keyPoster(std::move(keyPoster)) {}

CarbonHotkeyManager::~CarbonHotkeyManager() {
    removeAllHotKeys();
    if (m_handlerInstalled && m_hotKeys) m_hotKeys->removeHandler();
}

void CarbonHotkeyManager::start(BindingCallback onHotkeyPressed, BindingCallback onHotkeyReleased) {
    m_onHotkeyPressed = std::move(onHotkeyPressed);
    m_onHotkeyReleased = std::move(onHotkeyReleased);
    if (!m_hotKeys) {
        qCCritical(lcCarbonHotkeyManager).noquote() << "Failed to install Carbon event handler:"
                                                     << PlatformError::notAvailable(globalHotKeysFeature).description();
        return report(Problem::notAvailable(), QString());
    }
    const QPointer<CarbonHotkeyManager> self(this);
    auto installed = m_hotKeys->installHandler([self](quint32 hotKeyId, GlobalHotKeys::Event event) {
        if (self) self->handleHotKeyEvent(hotKeyId, event);
    });
    if (!installed) {
        qCCritical(lcCarbonHotkeyManager).noquote() << "Failed to install Carbon event handler:"
                                                     << installed.error().description();
        return report(Problem::notAvailable(), QString());
    }
    m_handlerInstalled = true;
    qCInfo(lcCarbonHotkeyManager) << "Carbon hot key handler installed";
}

void CarbonHotkeyManager::stop() {
    removeAllHotKeys();
    m_registrations.clear();
    if (m_handlerInstalled && m_hotKeys) m_hotKeys->removeHandler();
    m_handlerInstalled = false;
}

void CarbonHotkeyManager::handleHotKeyEvent(quint32 hotKeyId, GlobalHotKeys::Event event) {
    const auto it = m_idMapping.constFind(hotKeyId);
    if (it == m_idMapping.constEnd()) return; // removed a moment ago
    const QString bindingId = *it;
    if (event == GlobalHotKeys::Event::pressed) {
        qCDebug(lcCarbonHotkeyManager).noquote() << QStringLiteral("Carbon hot key fired: '%1'").arg(bindingId);
        m_pressedBindings.insert(bindingId);
        if (m_onHotkeyPressed) m_onHotkeyPressed(bindingId);
    } else {
        qCDebug(lcCarbonHotkeyManager).noquote() << QStringLiteral("Carbon hot key released: '%1'").arg(bindingId);
        m_pressedBindings.remove(bindingId);
        if (m_onHotkeyReleased) m_onHotkeyReleased(bindingId);
    }
}

void CarbonHotkeyManager::registerBinding(const QString& bindingId, quint16 keyCode, ModifierSet modifiers) {
    m_pressedBindings.remove(bindingId);
    removeHotKey(bindingId);
    m_reportedProblems.remove(bindingId);
    m_registrations.insert(bindingId, Registration{bindingId, keyCode, modifiers});
    if (m_suspensions.active.isEmpty()) installHotKey(bindingId, keyCode, modifiers);
}

void CarbonHotkeyManager::unregister(const QString& bindingId) {
    m_registrations.remove(bindingId);
    m_pressedBindings.remove(bindingId);
    removeHotKey(bindingId);
}

void CarbonHotkeyManager::unregisterAll(const QString& moduleId, const QList<ShortcutBinding>& bindings) {
    for (const ShortcutBinding& b : bindings)
        if (b.moduleId == moduleId) unregister(b.id);
}

void CarbonHotkeyManager::installHotKey(const QString& bindingId, quint16 keyCode, ModifierSet modifiers) {
    installHotKeys({Registration{bindingId, keyCode, modifiers}});
}

void CarbonHotkeyManager::installHotKeys(const QList<Registration>& registrations) {
    QList<GlobalHotKeys::Request> requests;
    for (const Registration& r : registrations) requests.append({m_nextId++, r.keyCode, quint16(r.modifiers.rawValue)});
    QList<Result<void, HotKeyRefusal>> answers;
    if (m_hotKeys) {
        answers = m_hotKeys->registerHotKeys(requests);
    } else {
        for (qsizetype i = 0; i < requests.size(); ++i)
            answers.append(failure(HotKeyRefusal{HotKeyRefusal::notAvailableStatus,
                                                 PlatformError::notAvailable(globalHotKeysFeature)}));
    }
    for (qsizetype i = 0; i < registrations.size(); ++i)
        noteInstalled(registrations[i].bindingId, requests[i].hotKeyId, registrations[i].keyCode,
                      registrations[i].modifiers, answers[i]);
}

void CarbonHotkeyManager::noteInstalled(const QString& bindingId, quint32 hotKeyId, quint16 keyCode,
                                        ModifierSet modifiers, const Result<void, HotKeyRefusal>& installed) {
    if (!installed) {
        const QString line =
            QStringLiteral("RegisterEventHotKey failed for '%1': %2").arg(bindingId).arg(installed.error().status);
        // Without global hot keys no binding is to blame: one report for the whole session, whose failed start
        // was logged as the error.
        if (installed.error().status == HotKeyRefusal::notAvailableStatus) {
            qCDebug(lcCarbonHotkeyManager).noquote() << line;
            return report(Problem::notAvailable(), QString());
        }
        qCCritical(lcCarbonHotkeyManager).noquote() << line;
        report(Problem::registrationFailed(installed.error().status), bindingId);
        return;
    }
    m_hotkeyRefs.insert(bindingId, hotKeyId);
    m_idMapping.insert(hotKeyId, bindingId);
    if (m_hotKeys->isSystemShortcut(keyCode, modifiers.rawValue)) {
        qCCritical(lcCarbonHotkeyManager).noquote()
            << QStringLiteral("'%1' uses a combination that macOS already has a shortcut for").arg(bindingId);
        report(Problem::usedByMacOS(), bindingId);
    }
}

void CarbonHotkeyManager::removeHotKey(const QString& bindingId) {
    const auto it = m_hotkeyRefs.constFind(bindingId);
    if (it == m_hotkeyRefs.constEnd()) return;
    const quint32 hotKeyId = *it;
    m_hotkeyRefs.erase(it);
    m_idMapping.remove(hotKeyId);
    if (m_hotKeys) m_hotKeys->unregisterHotKey(hotKeyId);
}

void CarbonHotkeyManager::removeAllHotKeys() {
    if (m_hotKeys) m_hotKeys->unregisterHotKeys(m_hotkeyRefs.values());
    m_hotkeyRefs.clear();
    m_idMapping.clear();
}

void CarbonHotkeyManager::report(const Problem& problem, const QString& bindingId) {
    if (m_reportedProblems.contains(bindingId)) return;
    m_reportedProblems.insert(bindingId);
    if (m_onProblem) m_onProblem(bindingId, problem);
}

void CarbonHotkeyManager::suspend(SuspensionReason reason) {
    const bool wasActive = !m_suspensions.active.isEmpty();
    m_suspensions.active.insert(reason);
    if (wasActive) return;
    removeAllHotKeys();
    const QSet<QString> held = std::exchange(m_pressedBindings, {});
    // Every binding held at this moment gets its release now; the physical release will find no hot key.
    for (const QString& bindingId : held)
        if (m_onHotkeyReleased) m_onHotkeyReleased(bindingId);
    qCDebug(lcCarbonHotkeyManager).noquote() << QStringLiteral("Carbon hot keys suspended (%1)").arg(caseName(reason));
}

void CarbonHotkeyManager::resume(SuspensionReason reason) {
    if (m_suspensions.active.isEmpty()) return;
    m_suspensions.active.remove(reason);
    if (!m_suspensions.active.isEmpty()) return;
    installHotKeys(m_registrations.values());
    qCDebug(lcCarbonHotkeyManager).noquote()
        << QStringLiteral("Carbon hot keys resumed (%1 bindings)").arg(m_registrations.size());
}

void CarbonHotkeyManager::passThrough(const QString& bindingId) {
    const auto it = m_registrations.constFind(bindingId);
    if (it == m_registrations.constEnd()) return;
    const Registration kept = *it;
    m_pressedBindings.remove(bindingId);
    removeHotKey(bindingId);
    if (!m_keyPoster) {
        qCWarning(lcCarbonHotkeyManager).noquote() << PlatformError::notAvailable("Posting key strokes").description();
    } else if (auto posted = m_keyPoster->postKeyStroke(kept.keyCode, kept.modifiers.rawValue); !posted) {
        qCWarning(lcCarbonHotkeyManager).noquote() << posted.error().description();
    }
    QTimer::singleShot(passThroughRegrabMs, this, [this, kept] {
        if (m_suspensions.active.isEmpty() && m_registrations.contains(kept.bindingId) &&
            !m_hotkeyRefs.contains(kept.bindingId))
            installHotKey(kept.bindingId, kept.keyCode, kept.modifiers);
    });
}

bool CarbonHotkeyManager::isMacOSShortcut(quint16 keyCode, ModifierSet modifiers) {
    const auto hotKeys = PlatformRegistry::shared().get<GlobalHotKeys>();
    return hotKeys && hotKeys->isSystemShortcut(keyCode, modifiers.rawValue);
}

quint32 CarbonHotkeyManager::carbonModifiers(ModifierSet modifiers) {
    const AbstractModifierTypes types = modifiers.abstractTypes();
    quint32 flags = 0;
    if (types.contains(AbstractModifierTypes::command)) flags |= 0x100;
    if (types.contains(AbstractModifierTypes::shift)) flags |= 0x200;
    if (types.contains(AbstractModifierTypes::option)) flags |= 0x800;
    if (types.contains(AbstractModifierTypes::control)) flags |= 0x1000;
    return flags;
}
