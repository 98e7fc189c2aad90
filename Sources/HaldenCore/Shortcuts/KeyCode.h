#pragma once

#include <QString>

#include <array>
#include <optional>

// Virtual key codes of the ANSI keyboard layout, as the configuration stores them.
namespace KeyCode {
inline constexpr quint16 a = 0, s = 1, d = 2, f = 3, h = 4, g = 5, z = 6, x = 7, c = 8, v = 9, b = 11, q = 12, w = 13,
                         e = 14, r = 15, y = 16, t = 17, o = 31, u = 32, i = 34, p = 35, l = 37, j = 38, k = 40,
                         n = 45, m = 46;
inline constexpr quint16 zero = 29, one = 18, two = 19, three = 20, four = 21, five = 23, six = 22, seven = 26,
                         eight = 28, nine = 25;
// The main keyboard's digits 1 to 9, indexed by digit − 1.
inline constexpr std::array<quint16, 9> digits1to9{one, two, three, four, five, six, seven, eight, nine};
inline constexpr quint16 apostrophe = 39, comma = 43, period = 47;
inline constexpr quint16 space = 49, escape = 53, returnKey = 36, tab = 48, deleteKey = 51, forwardDelete = 117;
inline constexpr quint16 upArrow = 126, downArrow = 125, leftArrow = 123, rightArrow = 124;

// The name a person reads for a key (the Linux desktop's: "Enter", "Backspace", "Esc", "F5"); none for a code
// without one. ShortcutText builds whole combinations from it.
std::optional<QString> name(quint16 keyCode);
} // namespace KeyCode

// Posted by the shortcut recorder; global shortcuts must not fire between the two.
namespace ShortcutRecording {
inline const QString didBegin = QStringLiteral("quorlin.shortcutRecordingDidBegin");
inline const QString didEnd = QStringLiteral("quorlin.shortcutRecordingDidEnd");
} // namespace ShortcutRecording
