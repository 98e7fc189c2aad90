/*
 * Cuts action identifiers into prefix and payload, and payloads into at most two texts.
 */
#include "HaldenCore/Palette/ActionPayload.h"

namespace ActionPayload {

std::optional<QString> after(const QString& actionId, const QString& prefix) {
    if (!actionId.startsWith(prefix)) return std::nullopt;
    return actionId.mid(prefix.size());
}

QStringList splitOnce(const QString& payload, QChar separator) {
    // With ':' as separator, "::a:b:c" gives "a" and "b:c", "a:" gives "a" alone, and ":::" gives
    // an empty list.
    qsizetype start = 0;
    while (start < payload.size() && payload[start] == separator) ++start;
    if (start == payload.size()) return {};
    const qsizetype cut = payload.indexOf(separator, start);
    if (cut < 0) return {payload.mid(start)};
    QStringList parts{payload.mid(start, cut - start)};
    const QString rest = payload.mid(cut + 1);
    if (!rest.isEmpty()) parts.append(rest);
    return parts;
}

} // namespace ActionPayload
