#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCarbonHotkeyManager)
Q_DECLARE_LOGGING_CATEGORY(lcEventTapManager)
