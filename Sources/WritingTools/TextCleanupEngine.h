#pragma once

#include "HaldenCore/Sections/WritingToolsConfig.h"

#include <QString>
#include <QStringList>

// What a clean-up did: the text, how many code points the rules changed (an ellipsis counts once, a collapsed
// space once) and the names of the rules that changed something, in their fixed order.
struct TextCleanupResult {
    QString text;
    qint64 charactersChanged = 0;
    QStringList appliedRules;

    bool isDifferent() const { return charactersChanged > 0; }
    bool operator==(const TextCleanupResult&) const = default;
};

// Turns decorated or polluted text into plain text: straight quotes, hyphens, three full stops, ordinary single
// spaces, no invisible or control characters, line feeds, no trailing blanks; always composed to NFC (uncounted).
// The section's `enabled` flag is the callers' business. Pure; any thread.
namespace TextCleanupEngine {

TextCleanupResult clean(const QString& text, const TextCleanupConfig& config);

} // namespace TextCleanupEngine
