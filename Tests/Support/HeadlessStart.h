#pragma once

#include "Platform/GlobalHotKeys.h"
#include "Platform/KeyEventTap.h"
#include "Platform/PlatformRegistry.h"
#include "Support/ExpectedLog.h"

#include <optional>

// Starts the coordinator or the application (`start`) in a test session: it has no key event tap and no
// global shortcuts unless a test installed fakes of them, and the start logs each missing one as an error, as a
// user's log would. The event tap is made on its own thread: its line is waited for.
template <class Start> void startHeadless(Start&& start) {
    std::optional<ExpectedLog> noHotKeys, noTap;
    if (!PlatformRegistry::shared().get<GlobalHotKeys>())
        noHotKeys.emplace(QStringLiteral("com.quorlin.HotkeyEngine.CarbonHotkeyManager"),
                          QStringLiteral("Failed to install Carbon event handler"));
    if (!PlatformRegistry::shared().get<KeyEventTaps>())
        noTap.emplace(QStringLiteral("com.quorlin.HotkeyEngine.EventTapManager"), QStringLiteral("Failed to create event tap"));
    start();
    if (noTap) noTap->waitForIt();
}
