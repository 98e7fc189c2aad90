#include "HotkeyEngine/CheatSheetDisplayHelper.h"

#include "HaldenCore/Shortcuts/ShortcutText.h"

#include <QRegularExpression>

#include <algorithm>

namespace CheatSheetDisplayHelper {

QString displayString(quint16 keyCode, ModifierSet modifiers) {
    return ShortcutText::combination(keyCode, modifiers);
}

QString modifierTitle(ModifierSet modifiers) {
    const QStringList words = ShortcutText::modifierWords(modifiers.abstractTypes());
    if (words.isEmpty()) return QStringLiteral("Shortcuts");
    return words.join(QStringLiteral(" + ")) + QStringLiteral(" Shortcuts");
}

bool textLess(const QString& a, const QString& b) {
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

namespace {

struct Numbered {
    int digit;
    CheatSheetEntry entry;
};

void sortByActionName(QList<CheatSheetEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CheatSheetEntry& a, const CheatSheetEntry& b) { return textLess(a.actionName, b.actionName); });
}

// The whole list as one line when its digits run first, first + 1, ..., last.
std::optional<CheatSheetEntry> folded(const QString& prefix, const QList<Numbered>& run) {
    for (qsizetype i = 1; i < run.size(); ++i)
        if (run[i].digit != run[i - 1].digit + 1) return std::nullopt;
    const QString range = QStringLiteral("%1\u2013%2").arg(run.first().digit).arg(run.last().digit);
    const CheatSheetEntry& lowest = run.first().entry;
    static const QRegularExpression digits(QStringLiteral("\\d+"), QRegularExpression::UseUnicodePropertiesOption);
    QString actionName = lowest.actionName;
    if (const QRegularExpressionMatch match = digits.match(actionName); match.hasMatch())
        actionName.replace(match.capturedStart(), match.capturedLength(), range);
    return CheatSheetEntry{lowest.id + QStringLiteral(".group"), prefix + range, actionName};
}

} // namespace

QList<CheatSheetEntry> collapseSequentialEntries(const QList<CheatSheetEntry>& entries) {
    QList<CheatSheetEntry> output;
    QList<QString> prefixes; // in order of first appearance
    QHash<QString, QList<Numbered>> runs;
    for (const CheatSheetEntry& entry : entries) {
        const int digit = entry.shortcutText.isEmpty() ? -1 : entry.shortcutText.back().digitValue();
        if (digit < 0) {
            output.append(entry);
            continue;
        }
        const QString prefix = entry.shortcutText.chopped(1);
        if (!runs.contains(prefix)) prefixes.append(prefix);
        runs[prefix].append({digit, entry});
    }
    for (const QString& prefix : std::as_const(prefixes)) {
        QList<Numbered> run = runs.value(prefix);
        std::stable_sort(run.begin(), run.end(), [](const Numbered& a, const Numbered& b) { return a.digit < b.digit; });
        const std::optional<CheatSheetEntry> line = run.size() >= 3 ? folded(prefix, run) : std::nullopt;
        if (line) {
            output.append(*line);
        } else {
            for (const Numbered& n : std::as_const(run)) output.append(n.entry);
        }
    }
    sortByActionName(output);
    return output;
}

} // namespace CheatSheetDisplayHelper
