#include "HaldenCore/Shortcuts/KeyCode.h"

#include <QHash>

namespace KeyCode {

static const QHash<quint16, QString>& keyCodeNames() {
    static const QHash<quint16, QString> table = [] {
        QHash<quint16, QString> names;
        const quint16 letters[] = {a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z};
        for (int index = 0; index < 26; ++index) names.insert(letters[index], QString(QChar('A' + index)));
        const quint16 digits[] = {zero, one, two, three, four, five, six, seven, eight, nine};
        for (int index = 0; index < 10; ++index) names.insert(digits[index], QString(QChar('0' + index)));
        names.insert(apostrophe, QStringLiteral("'"));
        names.insert(comma, QStringLiteral(","));
        names.insert(period, QStringLiteral("."));
        names.insert(space, QStringLiteral("Space"));
        names.insert(escape, QStringLiteral("Escape"));
        names.insert(returnKey, QStringLiteral("Return"));
        names.insert(tab, QStringLiteral("Tab"));
        names.insert(deleteKey, QStringLiteral("Delete"));
        names.insert(upArrow, QStringLiteral("Up"));
        names.insert(downArrow, QStringLiteral("Down"));
        names.insert(leftArrow, QStringLiteral("Left"));
        names.insert(rightArrow, QStringLiteral("Right"));
        return names;
    }();
    return table;
}

std::optional<QString> name(quint16 keyCode) {
    auto it = keyCodeNames().constFind(keyCode);
    if (it == keyCodeNames().constEnd()) return std::nullopt;
    return *it;
}

} // namespace KeyCode
