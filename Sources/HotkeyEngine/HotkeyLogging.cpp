#include "HotkeyEngine/HotkeyLogging.h"

Q_LOGGING_CATEGORY(lcCarbonHotkeyManager, "com.quorlin.HotkeyEngine.CarbonHotkeyManager")
Q_LOGGING_CATEGORY(lcEventTapManager, "com.quorlin.HotkeyEngine.EventTapManager")
