/*
 * Turns a transcript into the text to deliver, with at most one round trip to an AI provider. The
 * vocabulary pass runs first, and its result is both the input of the AI call and the text handed
 * back when the mode is raw, when no provider is given or when the call fails. Past those early
 * exits a system prompt is chosen, and the outcome reaches the caller through done, from inside
 * the provider's callback.
 */
#include "VoiceTranscription/TranscriptPostProcessor.h"

#include "VoiceTranscription/VocabularyCorrector.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPostProcessor, "com.quorlin.VoiceTranscription.PostProcessor")

namespace TranscriptPostProcessor {

void process(const QString& transcript, TranscriptionPostProcessingMode mode,
             const std::optional<RecordingContextSnapshot>& snapshot, const std::shared_ptr<AIProvider>& provider,
             const QList<VocabularyEntry>& vocabulary, TranscriptionProcessingIntent intent, const QString& customPrompt,
             AIProgress onProgress, std::function<void(PostProcessOutcome)> done) {
    const QString corrected = VocabularyCorrector::apply(transcript, vocabulary);
    if (mode == TranscriptionPostProcessingMode::raw) return done({corrected, std::nullopt});
    if (!provider) {
        qCInfo(lcPostProcessor) << "Post-processing skipped: no AI provider configured";
        return done({corrected, noProviderFailure});
    }
    QString systemPrompt;
    QString userContent = corrected;
    const QString custom = customPrompt.trimmed();
    // A custom prompt that is not blank overrides light and improve alike, but raw has already
    // returned above.
    if (!custom.isEmpty()) {
        systemPrompt = TranscriptionPrompts::customSystemPrompt(custom, snapshot, vocabulary);
    } else if (mode == TranscriptionPostProcessingMode::light) {
        systemPrompt = TranscriptionPrompts::lightSystemPrompt(snapshot, vocabulary);
    } else {
        systemPrompt = TranscriptionPrompts::improveSystemPrompt(snapshot, vocabulary, intent);
        // The cleanup prompt tells the model to look inside these tags; no other built-in prompt
        // mentions them.
        if (intent == TranscriptionProcessingIntent::dictation)
            userContent = QStringLiteral("<dictation>\n") + corrected + QStringLiteral("\n</dictation>");
    }
    provider->complete(systemPrompt, userContent, std::move(onProgress),
                       [corrected, vocabulary, done = std::move(done)](std::expected<QString, AIFailure> answer) {
        if (!answer) {
            const QString description = describe(answer.error());
            qCCritical(lcPostProcessor).noquote() << QStringLiteral("Post-processing failed, delivering raw transcript: %1").arg(description);
            return done({corrected, description});
        }
        const QString trimmed = answer->trimmed();
        // A blank answer is not a failure: the corrected transcript stands in, so the spoken words
        // are not lost.
        done({VocabularyCorrector::apply(trimmed.isEmpty() ? corrected : trimmed, vocabulary), std::nullopt});
    });
}

} // namespace TranscriptPostProcessor
