/*
 * Clamps stored numbers to the stepper ranges and edits the excluded list in place, reporting
 * whether it changed.
 */
#include "Halden/Settings/Features/ClipboardPaneModel.h"

#include <algorithm>

namespace ClipboardPaneModel {

// A stored 0 is shown as 100 and 5000 as 2000; the stored value itself stays.
qint64 shownHistorySize(qint64 stored) { return std::clamp(stored, historySizeMin, historySizeMax); }

qint64 shownRetention(qint64 stored) { return std::clamp(stored, retentionMin, retentionMax); }

QString retentionUnit(qint64 shownDays) { return shownDays == 1 ? QStringLiteral("day") : QStringLiteral("days"); }

bool addExcludedApp(QStringList& excluded, const QString& bundleId) {
    // An empty identifier counts as blank too, since all_of is true on an empty range.
    const bool blank = std::all_of(bundleId.begin(), bundleId.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
    if (blank || excluded.contains(bundleId)) return false;
    excluded.append(bundleId);
    return true;
}

bool removeExcludedApp(QStringList& excluded, const QString& bundleId) { return excluded.removeAll(bundleId) > 0; }

} // namespace ClipboardPaneModel
