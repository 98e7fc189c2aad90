#pragma once

#include "VoiceTranscription/RecordingContextSnapshot.h"

#include "HaldenCore/Sections/TranscriptionConfig.h"

#include <QList>
#include <QString>

#include <optional>

// What the spoken words are: text to reproduce, or an instruction for what to write at the caret.
enum class TranscriptionProcessingIntent { dictation, screenAwareWriting };

// The system prompts of the AI pass over a transcript and their assembly with the personal vocabulary and the
// screen context. The texts are part of the behaviour, character for character. Pure; any thread.
namespace TranscriptionPrompts {

extern const QString correctionSystemPrompt;   // light mode
extern const QString dictationCleanupPrompt;   // improve mode, dictation
extern const QString screenAwareWritingPrompt; // improve mode, screen-aware writing
extern const QString dictationContextPreamble; // screen context of a dictation
extern const QString recordingContextPreamble; // screen context of screen-aware writing and custom prompts
extern const QString vocabularyHeader;         // two lines, each ending in a line feed

// The preferred-vocabulary block; none when no entry is enabled with a non-blank term.
std::optional<QString> vocabularyInstruction(const QList<VocabularyEntry>& vocabulary);
QString improveSystemPrompt(const std::optional<RecordingContextSnapshot>& snapshot, const QList<VocabularyEntry>& vocabulary,
                            TranscriptionProcessingIntent intent);
QString lightSystemPrompt(const std::optional<RecordingContextSnapshot>& snapshot, const QList<VocabularyEntry>& vocabulary);
// `customPrompt` trimmed and not empty. Its context always takes the screen-aware preamble.
QString customSystemPrompt(const QString& customPrompt, const std::optional<RecordingContextSnapshot>& snapshot,
                           const QList<VocabularyEntry>& vocabulary);
// The prompt with the screen-context block appended when the snapshot has any field but the bundle id.
QString appendingContext(const std::optional<RecordingContextSnapshot>& snapshot, const QString& prompt,
                         TranscriptionProcessingIntent intent);

} // namespace TranscriptionPrompts
