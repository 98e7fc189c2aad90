/*
 * Turns paths, check states and flags into the texts, symbols and colours the keyboard screens
 * show, without keeping any state.
 */
#include "Halden/Keyboard/KeyboardPaneHelpers.h"

#include <QDir>

QString keyboardDisplayPath(const QString& path) { return keyboardDisplayPath(path, QDir::homePath()); }

QString keyboardDisplayPath(const QString& path, const QString& home) {
    // The slash in the prefix keeps sibling folders out: with home /home/a, /home/a/k.kbd becomes
    // ~/k.kbd, while /home/ab/k.kbd and /home/a itself stay unchanged.
    if (!home.isEmpty() && path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

KeyboardCheckLook keyboardCheckLook(KeyboardCheck check) {
    switch (check) {
    case KeyboardCheck::passed: return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("green")};
    case KeyboardCheck::warning: return {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("orange")};
    case KeyboardCheck::failed: return {QStringLiteral("xmark.circle.fill"), QStringLiteral("red")};
    case KeyboardCheck::unknown: return {QStringLiteral("circle.dashed"), QStringLiteral("muted")};
    }
    // Reached only by a value outside the enumerators; the look is then empty.
    return {};
}

KeyboardCheckLook keyboardLocationStatus(bool found) {
    return found ? KeyboardCheckLook{QStringLiteral("checkmark.circle.fill"), QStringLiteral("green")}
                 : KeyboardCheckLook{QStringLiteral("exclamationmark.circle"), QStringLiteral("orange")};
}

QString keyboardLocationStatusTitle(bool found) { return found ? QStringLiteral("Found") : QStringLiteral("Missing"); }

QString keyboardDetailsToggleTitle(bool expanded) {
    return expanded ? QStringLiteral("Hide Details") : QStringLiteral("Show Details");
}
