#pragma once

#include <QIcon>
#include <QString>

// Icons of installed applications by the name their desktop entry gives (an icon theme name or an absolute file).
namespace ApplicationIcons {

// The icon for an entry's Icon value, from the icon theme (its files looked up directly where Qt has no desktop
// theme to ask) or the file; a null icon when nothing is found. Main thread; results are cached by name.
QIcon fromEntryIcon(const QString& iconName);

} // namespace ApplicationIcons
