#pragma once

#include <QString>
#include <QStringList>

// What the Clipboard pane shows and how its list edits go, without a screen.
namespace ClipboardPaneModel {

inline constexpr qint64 historySizeMin = 100, historySizeMax = 2000, historySizeStep = 100;
inline constexpr qint64 retentionMin = 1, retentionMax = 365, retentionStep = 1;

// A stored number as its stepper shows it: within the stepper's range, whatever the file holds.
qint64 shownHistorySize(qint64 stored);
qint64 shownRetention(qint64 stored);
// "day" at 1, "days" otherwise.
QString retentionUnit(qint64 shownDays);

// Appends the identifier unless it is blank (spaces and tabs) or already listed (exact text); whether it changed.
bool addExcludedApp(QStringList& excluded, const QString& bundleId);
// Removes every entry equal to the identifier, the others keep their order; whether any went.
bool removeExcludedApp(QStringList& excluded, const QString& bundleId);

} // namespace ClipboardPaneModel
