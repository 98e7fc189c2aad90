#pragma once

#include <QString>

// Sections of the settings window by their identifier text.
namespace SettingsSection {
inline const QString general = QStringLiteral("general");
inline const QString betterDisplay = QStringLiteral("betterDisplay");
inline const QString tasks = QStringLiteral("tasks");
inline const QString routine = QStringLiteral("routine");
} // namespace SettingsSection
