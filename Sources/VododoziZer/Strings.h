#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace VododoziZer {

enum class FeedbackLocale { de, en };

QString rawValue(FeedbackLocale locale);
std::optional<FeedbackLocale> feedbackLocale(const QString& raw);

// German when the first preferred language begins with "de", else English (also for an empty list).
FeedbackLocale feedbackLocale(const QStringList& preferredLanguages);
// The system's choice, read anew on every call.
FeedbackLocale systemFeedbackLocale();

// Every text the kit shows, in one language. There are two tables, `Strings::en()` and `Strings::de()`.
struct Strings {
    FeedbackLocale locale = FeedbackLocale::en;
    QString navigate, arrow, text, rect, colorRed, colorGreen, undo, redo, deleteMark, close, send, cancel, closeAsk,
        keep, discard, notePlaceholder, screens, sending, sent, sendFailed, empty, textPlaceholder, model, menuItem,
        followUp, notAllowed, noWindow, tooManyMarks, tooManyScreens, review, summary, changedScreens, moreFeedback,
        reject, accept, confirmAccept, confirmReject, accepted, rejected, openPR, noOpenPRs, needsReview, reload,
        preview, round;

    // "1 mark", otherwise the count and " marks".
    QString marks(qint64 count) const;
    // A pull request's state word as shown; unknown words come back unchanged.
    QString status(const QString& word) const;

    static const Strings& en();
    static const Strings& de();
    static const Strings& of(FeedbackLocale locale);
    // The kit's choice: the host's option, else the server's locale when "de" or "en", else `system`.
    static const Strings& choose(std::optional<FeedbackLocale> hostOption, std::optional<QString> serverLocale,
                                 FeedbackLocale system);
};

} // namespace VododoziZer
