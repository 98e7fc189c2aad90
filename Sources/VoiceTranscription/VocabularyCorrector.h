#pragma once

#include "HaldenCore/Sections/TranscriptionConfig.h"

#include <QList>
#include <QString>

// Local correction of a transcript by the personal vocabulary: every spoken form of an enabled entry, and the term
// itself in any letter case, becomes the term as written, as whole words, longest form first. Pure; any thread.
namespace VocabularyCorrector {

QString apply(const QString& text, const QList<VocabularyEntry>& vocabulary);
// Every case-insensitive, whole-word match of `word` in `text` replaced by `replacement`, taken literally. A word
// boundary is required only next to a letter or digit at the word's ends ("dr." needs none after the full stop).
QString replaceWholeWord(const QString& word, const QString& replacement, const QString& text);

} // namespace VocabularyCorrector
