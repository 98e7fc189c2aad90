/*
 * Gives virtual key codes the names shown on screen. A hash table is filled once, from the
 * constants in KeyCode.h and a list of plain numeric codes, and name looks each code up in it.
 */
#include "HaldenCore/Shortcuts/KeyCode.h"

#include <QHash>

namespace KeyCode {

static const QHash<quint16, QString>& keyCodeNames() {
    // Built on the first call and not changed afterwards, so the returned reference stays valid
    // and later lookups rebuild nothing.
    static const QHash<quint16, QString> table = [] {
        QHash<quint16, QString> names;
        // Must stay in alphabetical order: the index makes the letter, while the codes themselves
        // are scattered. Index 1 pairs b, code 11, with "B".
        const quint16 letters[] = {a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z};
        for (int index = 0; index < 26; ++index) names.insert(letters[index], QString(QChar('A' + index)));
        // Must run from zero upwards for the same reason: index 6 pairs code 22 with "6".
        const quint16 digits[] = {zero, one, two, three, four, five, six, seven, eight, nine};
        for (int index = 0; index < 10; ++index) names.insert(digits[index], QString(QChar('0' + index)));
        names.insert(apostrophe, QStringLiteral("'"));
        names.insert(comma, QStringLiteral(","));
        names.insert(period, QStringLiteral("."));
        // The names the Linux desktop gives these keys.
        names.insert(space, QStringLiteral("Space"));
        names.insert(escape, QStringLiteral("Esc"));
        names.insert(returnKey, QStringLiteral("Enter"));
        names.insert(tab, QStringLiteral("Tab"));
        names.insert(deleteKey, QStringLiteral("Backspace"));
        names.insert(forwardDelete, QStringLiteral("Delete"));
        const std::pair<quint16, const char*> more[] = {
            {27, "-"}, {24, "="}, {33, "["}, {30, "]"}, {41, ";"}, {42, "\\"}, {44, "/"}, {50, "`"},
            {115, "Home"}, {119, "End"}, {116, "Page Up"}, {121, "Page Down"},
            {122, "F1"}, {120, "F2"}, {99, "F3"}, {118, "F4"}, {96, "F5"}, {97, "F6"}, {98, "F7"}, {100, "F8"},
            {101, "F9"}, {109, "F10"}, {103, "F11"}, {111, "F12"}};
        for (const auto& [code, text] : more) names.insert(code, QString::fromLatin1(text));
        names.insert(upArrow, QStringLiteral("Up"));
        names.insert(downArrow, QStringLiteral("Down"));
        names.insert(leftArrow, QStringLiteral("Left"));
        names.insert(rightArrow, QStringLiteral("Right"));
        return names;
    }();
    return table;
}

std::optional<QString> name(quint16 keyCode) {
    // A code with no entry, such as 10, gives none rather than an empty name. Code 0 is a real
    // key, "A".
    auto it = keyCodeNames().constFind(keyCode);
    if (it == keyCodeNames().constEnd()) return std::nullopt;
    return *it;
}

} // namespace KeyCode
