/*
 * Maps each ink tool to its setting name, default keys and label, and checks key texts entered for
 * them. refusal and parse read a text through the same parser and demand a modifier in the same
 * way, so a text that refusal lets through also parses. Nothing is stored here: the other tools'
 * current texts come from the caller's function on each call.
 */
#include "ondel/Annotate/CaptureKeys.h"

#include "HaldenCore/Shortcuts/DesktopShortcuts.h"
#include "HaldenCore/Shortcuts/ShortcutText.h"

#include <QStringList>

namespace ondel::CaptureKeys {

QString settingKey(Tool tool) {
    switch (tool) {
    case Tool::pen: return QStringLiteral("capture.draw_keys");
    case Tool::pin: return QStringLiteral("capture.pin_keys");
    case Tool::laser: return QStringLiteral("capture.laser_keys");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new tool lacks a case.
    return {};
}

QString defaultKeys(Tool tool) {
    switch (tool) {
    case Tool::pen: return QStringLiteral("Ctrl+Alt+Shift+D");
    case Tool::pin: return QStringLiteral("Ctrl+Alt+Shift+N");
    case Tool::laser: return QStringLiteral("Ctrl+Alt+Shift+L");
    }
    return {};
}

QString toolName(Tool tool) {
    switch (tool) {
    case Tool::pen: return QStringLiteral("Draw");
    case Tool::pin: return QStringLiteral("Pin");
    case Tool::laser: return QStringLiteral("Laser");
    }
    return {};
}

std::optional<Combination> parse(const QString& text) {
    const auto parsed = DesktopShortcuts::parse(text.trimmed());
    if (!parsed || parsed->second.sideNormalized().isEmpty()) return std::nullopt;
    return Combination{parsed->first, parsed->second.rawValue};
}

std::optional<QString> refusal(Tool tool, const QString& text, const std::function<QString(Tool)>& others) {
    const auto parsed = DesktopShortcuts::parse(text.trimmed());
    if (!parsed) return QStringLiteral("\"%1\" names no key combination.").arg(text);
    if (parsed->second.sideNormalized().isEmpty())
        return QStringLiteral("%1 needs Ctrl, Alt, Shift or Super with it.").arg(text.trimmed());
    const QString shown = ShortcutText::combination(parsed->first, parsed->second);
    // Comes before the comparison with the other tools, so the desktop's reason is the one given
    // when both apply.
    if (const auto holder = DesktopShortcuts::holderText(parsed->first, parsed->second, qEnvironmentVariable("XDG_CURRENT_DESKTOP")))
        return QStringLiteral("%1 is taken: %2.").arg(shown, *holder);
    for (const Tool other : tools) {
        if (other == tool) continue;
        // A tool whose own text does not parse holds no keys and so cannot clash.
        const auto theirs = DesktopShortcuts::parse(others(other));
        if (theirs && theirs->first == parsed->first
            && theirs->second.abstractTypes() == parsed->second.abstractTypes())
            return QStringLiteral("%1 already serves %2.").arg(shown, toolName(other).toLower());
    }
    return std::nullopt;
}

QString hint(const std::function<QString(Tool)>& keys) {
    QStringList parts;
    for (const Tool tool : tools) parts.append(toolName(tool) + u' ' + keys(tool));
    return parts.join(QStringLiteral(" · "));
}

} // namespace ondel::CaptureKeys
