#pragma once

#include "Platform/GlobalHotKeys.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

// In-memory global hot keys. Records every call; combinations compare by modifier kind, as real grabs do.
// Tests press and release installed combinations, and can say which ones another application holds.
class FakeGlobalHotKeys : public GlobalHotKeys {
public:
    struct HotKey {
        quint16 keyCode = 0;
        quint16 modifierBits = 0;
    };

    Result<void, PlatformError> installHandler(Handler handler) override;
    void removeHandler() override;
    Result<void, HotKeyRefusal> registerHotKey(quint32 hotKeyId, quint16 keyCode, quint16 modifierBits) override;
    void unregisterHotKey(quint32 hotKeyId) override;
    bool isSystemShortcut(quint16 keyCode, quint16 modifierBits) override;
    std::optional<QString> windowManagerName() override { return windowManager; }

    // Fires the installed hot key of the combination; false when none is installed.
    bool press(quint16 keyCode, quint16 modifierBits);
    bool release(quint16 keyCode, quint16 modifierBits);
    bool isInstalled(quint16 keyCode, quint16 modifierBits) const;

    static quint16 kinds(quint16 modifierBits); // both sides of every kind present

    bool unavailable = false;
    QSet<QPair<quint16, quint16>> heldElsewhere;   // (key code, kinds) another application holds
    QSet<QPair<quint16, quint16>> systemShortcuts; // (key code, kinds) the system uses
    std::optional<QString> windowManager;          // the name the window manager announces
    QMap<quint32, HotKey> installed;
    QStringList calls; // "register <key>/<bits>", "unregister <key>/<bits>"
    bool handlerInstalled = false;

private:
    std::optional<quint32> find(quint16 keyCode, quint16 modifierBits) const;
    Handler m_handler;
};
