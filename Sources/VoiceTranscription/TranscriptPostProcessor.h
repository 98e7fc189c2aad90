#pragma once

#include "VoiceTranscription/RecordingContextSnapshot.h"
#include "VoiceTranscription/TranscriptionPrompts.h"

#include "AITextProcessing/AIProvider.h"

#include "HaldenCore/Sections/TranscriptionConfig.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The text of an AI pass, and why the pass did not run or failed: then the text is the vocabulary-corrected
// transcript, and the caller decides what a failed pass means for its intent.
struct PostProcessOutcome {
    QString text;
    std::optional<QString> failure; // no provider, or the provider's call failed
    bool operator==(const PostProcessOutcome&) const = default;
};

// The correction pass from an engine transcript to the text to deliver: the vocabulary, then by the profile's mode
// an AI rewrite under the fixed prompts, the answer trimmed and corrected by the vocabulary again.
namespace TranscriptPostProcessor {

inline const QString noProviderFailure = QStringLiteral("No AI provider is configured.");

// `done` is called once, on the main thread. The provider is called at most once.
void process(const QString& transcript, TranscriptionPostProcessingMode mode,
             const std::optional<RecordingContextSnapshot>& snapshot, const std::shared_ptr<AIProvider>& provider,
             const QList<VocabularyEntry>& vocabulary, TranscriptionProcessingIntent intent, const QString& customPrompt,
             AIProgress onProgress, std::function<void(PostProcessOutcome)> done);

} // namespace TranscriptPostProcessor
