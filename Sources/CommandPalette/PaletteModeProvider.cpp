#include "CommandPalette/PaletteModeProvider.h"

#include "CommandPalette/FuzzyMatcher.h"

#include <algorithm>

namespace PaletteModes {

QList<CommandItem> ordered(QList<Scored>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Scored& a, const Scored& b) { return a.score.total > b.score.total; });
    QList<CommandItem> out;
    out.reserve(list.size());
    for (const Scored& s : list) out.append(s.item);
    return out;
}

int titleScore(const QString& query, const CommandItem& item, bool* matched) {
    const auto s = FuzzyMatcher::score(query, item.title);
    if (matched) *matched = s.has_value();
    return s.value_or(0);
}

QString noMatchLine(const QString& query, const QString& noun) {
    const QString typed = query.trimmed();
    if (typed.isEmpty()) return {};
    const QString quoted = QLatin1Char('"') + typed + QLatin1Char('"');
    if (noun.isEmpty()) return QStringLiteral("Nothing matches ") + quoted + QLatin1Char('.');
    return QStringLiteral("No ") + noun + QStringLiteral(" matches ") + quoted + QLatin1Char('.');
}

} // namespace PaletteModes
