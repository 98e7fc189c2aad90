#include "VododoziZer/Strings.h"

#include <QLocale>

namespace VododoziZer {

QString rawValue(FeedbackLocale locale) { return locale == FeedbackLocale::de ? QStringLiteral("de") : QStringLiteral("en"); }

std::optional<FeedbackLocale> feedbackLocale(const QString& raw) {
    if (raw == QLatin1String("de")) return FeedbackLocale::de;
    if (raw == QLatin1String("en")) return FeedbackLocale::en;
    return std::nullopt;
}

FeedbackLocale feedbackLocale(const QStringList& preferredLanguages) {
    if (preferredLanguages.isEmpty()) return FeedbackLocale::en;
    return preferredLanguages.first().startsWith(QLatin1String("de")) ? FeedbackLocale::de : FeedbackLocale::en;
}

FeedbackLocale systemFeedbackLocale() { return feedbackLocale(QLocale::system().uiLanguages()); }

namespace {

Strings english() {
    Strings s;
    s.locale = FeedbackLocale::en;
    s.navigate = QStringLiteral("Navigate");
    s.arrow = QStringLiteral("Arrow");
    s.text = QStringLiteral("Text");
    s.rect = QStringLiteral("Rectangle");
    s.colorRed = QStringLiteral("Red: change or remove");
    s.colorGreen = QStringLiteral("Green: keep as is");
    s.undo = QStringLiteral("Undo");
    s.redo = QStringLiteral("Redo");
    s.deleteMark = QStringLiteral("Delete");
    s.close = QStringLiteral("Close");
    s.send = QStringLiteral("Send");
    s.cancel = QStringLiteral("Cancel");
    s.closeAsk = QStringLiteral("Keep the draft?");
    s.keep = QStringLiteral("Keep");
    s.discard = QStringLiteral("Discard");
    s.notePlaceholder = QStringLiteral("What should change?");
    s.screens = QStringLiteral("Marked screens");
    s.sending = QStringLiteral("Sending …");
    s.sent = QStringLiteral("Thanks, received.");
    s.sendFailed = QStringLiteral("Sending failed. Please try again.");
    s.empty = QStringLiteral("Mark something or write a note.");
    s.textPlaceholder = QStringLiteral("Text …");
    s.model = QStringLiteral("Model");
    s.menuItem = QStringLiteral("Send Feedback…");
    s.followUp = QStringLiteral("More feedback on PR #");
    s.notAllowed = QStringLiteral("You may not send feedback here.");
    s.noWindow = QStringLiteral("No window to mark.");
    s.tooManyMarks = QStringLiteral("At most 100 marks per screen.");
    s.tooManyScreens = QStringLiteral("At most 30 marked screens.");
    s.review = QStringLiteral("Feedback PRs");
    s.summary = QStringLiteral("Changes");
    s.changedScreens = QStringLiteral("Changed screens");
    s.moreFeedback = QStringLiteral("More feedback");
    s.reject = QStringLiteral("Reject");
    s.accept = QStringLiteral("Accept");
    s.confirmAccept = QStringLiteral("Accept?");
    s.confirmReject = QStringLiteral("Reject?");
    s.accepted = QStringLiteral("Accepted");
    s.rejected = QStringLiteral("Rejected");
    s.openPR = QStringLiteral("Open PR");
    s.noOpenPRs = QStringLiteral("No open feedback PRs.");
    s.needsReview = QStringLiteral("This needs the review role.");
    s.reload = QStringLiteral("Reload");
    s.preview = QStringLiteral("Preview");
    s.round = QStringLiteral("Round");
    return s;
}

Strings german() {
    Strings s;
    s.locale = FeedbackLocale::de;
    s.navigate = QStringLiteral("Bedienen");
    s.arrow = QStringLiteral("Pfeil");
    s.text = QStringLiteral("Text");
    s.rect = QStringLiteral("Rahmen");
    s.colorRed = QStringLiteral("Rot: ändern oder entfernen");
    s.colorGreen = QStringLiteral("Grün: so lassen");
    s.undo = QStringLiteral("Rückgängig");
    s.redo = QStringLiteral("Wiederholen");
    s.deleteMark = QStringLiteral("Löschen");
    s.close = QStringLiteral("Schließen");
    s.send = QStringLiteral("Senden");
    s.cancel = QStringLiteral("Abbrechen");
    s.closeAsk = QStringLiteral("Entwurf behalten?");
    s.keep = QStringLiteral("Behalten");
    s.discard = QStringLiteral("Verwerfen");
    s.notePlaceholder = QStringLiteral("Was soll sich ändern?");
    s.screens = QStringLiteral("Markierte Ansichten");
    s.sending = QStringLiteral("Wird gesendet …");
    s.sent = QStringLiteral("Danke, ist angekommen.");
    s.sendFailed = QStringLiteral("Senden fehlgeschlagen. Bitte nochmal versuchen.");
    s.empty = QStringLiteral("Markiere etwas oder schreib eine Notiz.");
    s.textPlaceholder = QStringLiteral("Text …");
    s.model = QStringLiteral("Modell");
    s.menuItem = QStringLiteral("Feedback senden …");
    s.followUp = QStringLiteral("Mehr Feedback zu PR #");
    s.notAllowed = QStringLiteral("Du darfst hier kein Feedback senden.");
    s.noWindow = QStringLiteral("Kein Fenster zum Markieren.");
    s.tooManyMarks = QStringLiteral("Höchstens 100 Markierungen pro Ansicht.");
    s.tooManyScreens = QStringLiteral("Höchstens 30 markierte Ansichten.");
    s.review = QStringLiteral("Feedback-PRs");
    s.summary = QStringLiteral("Änderungen");
    s.changedScreens = QStringLiteral("Geänderte Ansichten");
    s.moreFeedback = QStringLiteral("Mehr Feedback");
    s.reject = QStringLiteral("Ablehnen");
    s.accept = QStringLiteral("Übernehmen");
    s.confirmAccept = QStringLiteral("Übernehmen?");
    s.confirmReject = QStringLiteral("Ablehnen?");
    s.accepted = QStringLiteral("Übernommen");
    s.rejected = QStringLiteral("Abgelehnt");
    s.openPR = QStringLiteral("PR öffnen");
    s.noOpenPRs = QStringLiteral("Keine offenen Feedback-PRs.");
    s.needsReview = QStringLiteral("Dafür fehlt dir die Review-Rolle.");
    s.reload = QStringLiteral("Neu laden");
    s.preview = QStringLiteral("Vorschau");
    s.round = QStringLiteral("Runde");
    return s;
}

} // namespace

QString Strings::marks(qint64 count) const {
    if (locale == FeedbackLocale::de) return count == 1 ? QStringLiteral("1 Markierung") : QString::number(count) + QStringLiteral(" Markierungen");
    return count == 1 ? QStringLiteral("1 mark") : QString::number(count) + QStringLiteral(" marks");
}

QString Strings::status(const QString& word) const {
    if (locale == FeedbackLocale::en) return word == QLatin1String("needs-human") ? QStringLiteral("needs a human") : word;
    static const QList<QPair<QString, QString>> german = {
        {QStringLiteral("pending"), QStringLiteral("wartet")},
        {QStringLiteral("queued"), QStringLiteral("in der Warteschlange")},
        {QStringLiteral("working"), QStringLiteral("in Arbeit")},
        {QStringLiteral("ready"), QStringLiteral("bereit")},
        {QStringLiteral("needs-human"), QStringLiteral("braucht einen Menschen")},
        {QStringLiteral("failed"), QStringLiteral("fehlgeschlagen")},
        {QStringLiteral("merged"), QStringLiteral("übernommen")},
        {QStringLiteral("closed"), QStringLiteral("geschlossen")},
    };
    for (const auto& [raw, text] : german)
        if (raw == word) return text;
    return word;
}

const Strings& Strings::en() {
    static const Strings table = english();
    return table;
}

const Strings& Strings::de() {
    static const Strings table = german();
    return table;
}

const Strings& Strings::of(FeedbackLocale locale) { return locale == FeedbackLocale::de ? de() : en(); }

const Strings& Strings::choose(std::optional<FeedbackLocale> hostOption, std::optional<QString> serverLocale,
                               FeedbackLocale system) {
    if (hostOption) return of(*hostOption);
    if (serverLocale)
        if (auto server = feedbackLocale(*serverLocale)) return of(*server);
    return of(system);
}

} // namespace VododoziZer
