#pragma once

#include "HaldenCore/Sections/TypingProfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The short texts a user types while the recorder measures their rhythm, the common letter pairs a good recording
// covers, and which passage measures the missing pairs fastest. The English passages are also the reference text
// of the plan generator's speed calibration.
namespace TypingPractice {

enum class Language { english, german };

QList<Language> allLanguages();
QString rawValue(Language language); // "English", "Deutsch": what the user reads
std::optional<Language> languageFromRawValue(const QString& raw);

// Measurements after which a letter pair counts as covered.
inline constexpr qint64 samplesPerPair = 3;

const QStringList& passages(Language language);
const QStringList& targetPairs(Language language);

struct Coverage {
    qint64 covered = 0;
    qint64 total = 0;
    bool operator==(const Coverage&) const = default;
};
// How many of the language's pairs have enough samples in the profile's pairs (none without a profile).
Coverage coverage(const std::optional<TypingProfile>& profile, Language language);
// The passage with the most occurrences of pairs still missing (the earlier on a tie), leaving out `excluding`;
// the first passage when every passage is left out.
QString nextPassage(const std::optional<TypingProfile>& profile, Language language,
                    const std::optional<QString>& excluding = std::nullopt);

} // namespace TypingPractice
