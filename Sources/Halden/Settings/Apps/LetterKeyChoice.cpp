/*
 * Picks a letter key for a new binding from the application's name and the keys already in use.
 * firstFreeKey() collects the used codes from the bindings and bestKey() searches the name, then
 * the alphabet. A result is always returned, so it may be a key that is already taken.
 */
#include "Halden/Settings/Apps/LetterKeyChoice.h"

#include "HaldenCore/Shortcuts/KeyCode.h"

#include <QTextBoundaryFinder>

#include <array>
#include <utility>

namespace LetterKeyChoice {
namespace {

// A to Z with their key codes; the order is the fallback order.
constexpr std::array<std::pair<char, quint16>, 26> letters{{
    {'a', KeyCode::a}, {'b', KeyCode::b}, {'c', KeyCode::c}, {'d', KeyCode::d}, {'e', KeyCode::e}, {'f', KeyCode::f},
    {'g', KeyCode::g}, {'h', KeyCode::h}, {'i', KeyCode::i}, {'j', KeyCode::j}, {'k', KeyCode::k}, {'l', KeyCode::l},
    {'m', KeyCode::m}, {'n', KeyCode::n}, {'o', KeyCode::o}, {'p', KeyCode::p}, {'q', KeyCode::q}, {'r', KeyCode::r},
    {'s', KeyCode::s}, {'t', KeyCode::t}, {'u', KeyCode::u}, {'v', KeyCode::v}, {'w', KeyCode::w}, {'x', KeyCode::x},
    {'y', KeyCode::y}, {'z', KeyCode::z},
}};

} // namespace

// With the key of G taken, "GitHub" gives I, the next letter of the name that is free.
quint16 bestKey(const QString& name, const QSet<quint16>& taken) {
    const QString lower = name.toLower();
    // Whole user-perceived characters: a letter with a combining mark is not that letter.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lower);
    qsizetype start = 0;
    // An "e" followed by a separate accent is a cluster of size 2 and is skipped; a precomposed
    // "é" has size 1 but equals no table letter. An empty name ends the loop at once and goes to
    // the alphabet.
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(lower).mid(start, end - start);
        start = end;
        if (cluster.size() != 1) continue;
        for (const auto& [letter, code] : letters)
            if (cluster.front() == QLatin1Char(letter) && !taken.contains(code)) return code;
    }
    for (const auto& [letter, code] : letters)
        if (!taken.contains(code)) return code;
    return KeyCode::a;
}

quint16 firstFreeKey(const QList<AppLauncherBinding>& bindings, const QString& name) {
    QSet<quint16> taken;
    // Bindings without a key code block nothing.
    for (const AppLauncherBinding& b : bindings)
        if (b.keyCode) taken.insert(*b.keyCode);
    return bestKey(name, taken);
}

} // namespace LetterKeyChoice
