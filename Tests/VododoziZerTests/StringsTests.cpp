/*
 * Checks the kit's fixed English and German texts, the words built from counts and states, the
 * choice of language, and the cutting of text to a number of UTF-16 units. Each test runs a small
 * table of inputs and expected results through the real functions, with a trace naming the row in
 * most loops so that a failure can be told apart from its neighbours. The tests share only the
 * constant text table and can run in any order.
 */
#include "VododoziZer/Strings.h"
#include "VododoziZer/TextLimits.h"

#include <gtest/gtest.h>

using namespace VododoziZer;

namespace {

// One fixed text in both languages. The member pointer lets a single loop read the same field from
// the English and the German table, so a text needs one row and no code of its own.
struct TextRow {
    // Used only in the failure trace. It need not equal the member's name: "delete" is a C++
    // keyword, so that row points at deleteMark.
    const char* field;
    QString Strings::*member;
    // UTF-8 bytes, as are the German ones. They must go through QString::fromUtf8 before
    // comparing, because umlauts and the ellipsis take more than one byte.
    const char* english;
    const char* german;
};

// The two tables as written for the kit's screens.
const TextRow textTable[] = {
    {"navigate", &Strings::navigate, "Navigate", "Bedienen"},
    {"arrow", &Strings::arrow, "Arrow", "Pfeil"},
    {"text", &Strings::text, "Text", "Text"},
    {"rect", &Strings::rect, "Rectangle", "Rahmen"},
    {"colorRed", &Strings::colorRed, "Red: change or remove", "Rot: ändern oder entfernen"},
    {"colorGreen", &Strings::colorGreen, "Green: keep as is", "Grün: so lassen"},
    {"undo", &Strings::undo, "Undo", "Rückgängig"},
    {"redo", &Strings::redo, "Redo", "Wiederholen"},
    {"delete", &Strings::deleteMark, "Delete", "Löschen"},
    {"close", &Strings::close, "Close", "Schließen"},
    {"send", &Strings::send, "Send", "Senden"},
    {"cancel", &Strings::cancel, "Cancel", "Abbrechen"},
    {"closeAsk", &Strings::closeAsk, "Keep the draft?", "Entwurf behalten?"},
    {"keep", &Strings::keep, "Keep", "Behalten"},
    {"discard", &Strings::discard, "Discard", "Verwerfen"},
    {"notePlaceholder", &Strings::notePlaceholder, "What should change?", "Was soll sich ändern?"},
    {"screens", &Strings::screens, "Marked screens", "Markierte Ansichten"},
    {"sending", &Strings::sending, "Sending …", "Wird gesendet …"},
    {"sent", &Strings::sent, "Thanks, received.", "Danke, ist angekommen."},
    {"sendFailed", &Strings::sendFailed, "Sending failed. Please try again.", "Senden fehlgeschlagen. Bitte nochmal versuchen."},
    {"empty", &Strings::empty, "Mark something or write a note.", "Markiere etwas oder schreib eine Notiz."},
    {"textPlaceholder", &Strings::textPlaceholder, "Text …", "Text …"},
    {"model", &Strings::model, "Model", "Modell"},
    {"menuItem", &Strings::menuItem, "Send Feedback…", "Feedback senden …"},
    {"followUp", &Strings::followUp, "More feedback on PR #", "Mehr Feedback zu PR #"},
    {"notAllowed", &Strings::notAllowed, "You may not send feedback here.", "Du darfst hier kein Feedback senden."},
    {"noWindow", &Strings::noWindow, "No window to mark.", "Kein Fenster zum Markieren."},
    {"tooManyMarks", &Strings::tooManyMarks, "At most 100 marks per screen.", "Höchstens 100 Markierungen pro Ansicht."},
    {"tooManyScreens", &Strings::tooManyScreens, "At most 30 marked screens.", "Höchstens 30 markierte Ansichten."},
    {"review", &Strings::review, "Feedback PRs", "Feedback-PRs"},
    {"summary", &Strings::summary, "Changes", "Änderungen"},
    {"changedScreens", &Strings::changedScreens, "Changed screens", "Geänderte Ansichten"},
    {"moreFeedback", &Strings::moreFeedback, "More feedback", "Mehr Feedback"},
    {"reject", &Strings::reject, "Reject", "Ablehnen"},
    {"accept", &Strings::accept, "Accept", "Übernehmen"},
    {"confirmAccept", &Strings::confirmAccept, "Accept?", "Übernehmen?"},
    {"confirmReject", &Strings::confirmReject, "Reject?", "Ablehnen?"},
    {"accepted", &Strings::accepted, "Accepted", "Übernommen"},
    {"rejected", &Strings::rejected, "Rejected", "Abgelehnt"},
    {"openPR", &Strings::openPR, "Open PR", "PR öffnen"},
    {"noOpenPRs", &Strings::noOpenPRs, "No open feedback PRs.", "Keine offenen Feedback-PRs."},
    {"needsReview", &Strings::needsReview, "This needs the review role.", "Dafür fehlt dir die Review-Rolle."},
    {"reload", &Strings::reload, "Reload", "Neu laden"},
    {"preview", &Strings::preview, "Preview", "Vorschau"},
    {"round", &Strings::round, "Round", "Runde"},
};

} // namespace

TEST(FeedbackStrings, BothTablesHoldEveryTextAsWritten) {
    // Counts the rows above, not the fields of Strings. A new fixed text needs its own row and a
    // higher number here, and a row deleted by mistake stops the test before the loop.
    ASSERT_EQ(std::size(textTable), 45u) << "45 fixed texts beside marks and status";
    for (const auto& row : textTable) {
        SCOPED_TRACE(row.field);
        // `.*` applies the row's member pointer to the table, so for the first row this reads
        // Strings::en().navigate.
        EXPECT_EQ(Strings::en().*row.member, QString::fromUtf8(row.english));
        EXPECT_EQ(Strings::de().*row.member, QString::fromUtf8(row.german));
    }
    // The two languages differ in spacing: English sets the ellipsis right after the word, German
    // puts a space before it. These checks pin that down apart from the table, where the
    // difference is easily lost in an edit.
    EXPECT_TRUE(Strings::en().menuItem.endsWith(QStringLiteral("Feedback…")));
    EXPECT_TRUE(Strings::de().menuItem.endsWith(QStringLiteral("senden \u2026")));
}

TEST(FeedbackStrings, MarkCountsAndStateWords) {
    struct Count {
        qint64 n;
        const char* english;
        const char* german;
    };
    // Only 1 takes the singular; 0 counts as plural in both languages. 100 shows that larger
    // numbers come out as plain digits.
    for (const Count& c : {Count{0, "0 marks", "0 Markierungen"}, Count{1, "1 mark", "1 Markierung"},
                           Count{2, "2 marks", "2 Markierungen"}, Count{100, "100 marks", "100 Markierungen"}}) {
        EXPECT_EQ(Strings::en().marks(c.n), QString::fromUtf8(c.english));
        EXPECT_EQ(Strings::de().marks(c.n), QString::fromUtf8(c.german));
    }

    struct Word {
        const char* word;
        const char* english;
        const char* german;
    };
    // Known states are translated, and English also rewrites "needs-human" as "needs a human". The
    // last three rows hold the fallback: the match is case-sensitive and an unknown word comes
    // back unchanged, so "Merged" stays "Merged" in German too.
    const Word words[] = {
        {"pending", "pending", "wartet"},
        {"queued", "queued", "in der Warteschlange"},
        {"working", "working", "in Arbeit"},
        {"ready", "ready", "bereit"},
        {"needs-human", "needs a human", "braucht einen Menschen"},
        {"failed", "failed", "fehlgeschlagen"},
        {"merged", "merged", "übernommen"},
        {"closed", "closed", "geschlossen"},
        {"Merged", "Merged", "Merged"},
        {"Needs-Human", "Needs-Human", "Needs-Human"},
        {"pondering", "pondering", "pondering"},
    };
    for (const Word& w : words) {
        SCOPED_TRACE(w.word);
        EXPECT_EQ(Strings::en().status(QString::fromUtf8(w.word)), QString::fromUtf8(w.english));
        EXPECT_EQ(Strings::de().status(QString::fromUtf8(w.word)), QString::fromUtf8(w.german));
    }
}

TEST(FeedbackStrings, LocaleChoice) {
    // A region after the language does not matter in the system's list: "de-AT" selects German
    // just as the bare "de" does.
    EXPECT_EQ(feedbackLocale(QStringList{"de-AT", "en-GB"}), FeedbackLocale::de);
    EXPECT_EQ(feedbackLocale(QStringList{"de"}), FeedbackLocale::de);
    EXPECT_EQ(feedbackLocale(QStringList{"en-GB", "de-DE"}), FeedbackLocale::en) << "only the first choice counts";
    // An empty list yields English, so the list form has a result even without any preference.
    EXPECT_EQ(feedbackLocale(QStringList{}), FeedbackLocale::en);
    EXPECT_EQ(feedbackLocale(QStringLiteral("de")), FeedbackLocale::de);
    // The single-string form gives an optional and takes "de" only in lower case. Having no value
    // lets the caller fall through to the next source instead of forcing a language.
    EXPECT_EQ(feedbackLocale(QStringLiteral("DE")), std::nullopt);

    // One combination of the three sources for the language. Host and server may be absent; the
    // system's language is always there as the last resort.
    struct Choice {
        const char* name;
        std::optional<FeedbackLocale> host;
        std::optional<QString> server;
        FeedbackLocale system;
        FeedbackLocale chosen;
    };
    // The order is host, then server, then system. A server value that names no supported language
    // counts as absent: "fr" on a German system gives German, not English.
    const Choice choices[] = {
        {"server French falls to the system", std::nullopt, QStringLiteral("fr"), FeedbackLocale::de, FeedbackLocale::de},
        {"server German on an English system", std::nullopt, QStringLiteral("de"), FeedbackLocale::en, FeedbackLocale::de},
        {"host English beats server German", FeedbackLocale::en, QStringLiteral("de"), FeedbackLocale::de, FeedbackLocale::en},
        {"no configuration: the system", std::nullopt, std::nullopt, FeedbackLocale::de, FeedbackLocale::de},
        {"server English on a German system", std::nullopt, QStringLiteral("en"), FeedbackLocale::de, FeedbackLocale::en},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Strings::choose(c.host, c.server, c.system).locale, c.chosen);
    }
}

// Limits count UTF-16 units, as QString::size() does, but a cut may fall only between whole
// visible characters. The result can therefore be shorter than the limit, never longer.
TEST(FeedbackStrings, PrefixKeepsWholeCharactersWithinTheUnits) {
    const QString emoji = QString::fromUtf8("😀");             // two units
    // Three emoji of two units each and two joiners of one unit each: 2 + 1 + 2 + 1 + 2 = 8.
    const QString family = QString::fromUtf8("👨‍👩‍👧");          // one character of eight units
    const QString accented = QStringLiteral("e\u0301");       // e + combining acute: one character of two units
    struct Cut {
        const char* name;
        QString text;
        qsizetype limit;
        QString expected;
    };
    // The limit is an upper bound. "abcd" plus the emoji is 6 units, so at 5 the whole emoji goes
    // and 4 units remain. "a" plus the family is 9 units: at limit 8 only "a" is left, at limit 9
    // everything stays. Likewise "caf" plus the accented letter is 5 units, and limit 4 drops the
    // letter together with its accent.
    const Cut cuts[] = {
        {"six letters to five", QStringLiteral("abcdef"), 5, QStringLiteral("abcde")},
        {"three letters fit", QStringLiteral("abc"), 5, QStringLiteral("abc")},
        {"emoji straddling the limit is dropped", QStringLiteral("abcd") + emoji, 5, QStringLiteral("abcd")},
        {"emoji that fits is kept", QStringLiteral("abc") + emoji, 5, QStringLiteral("abc") + emoji},
        {"limit zero", QStringLiteral("abc"), 0, QString()},
        {"combining mark stays with its letter", QStringLiteral("caf") + accented, 4, QStringLiteral("caf")},
        {"joined family is one character", QStringLiteral("a") + family + QStringLiteral("b"), 8, QStringLiteral("a")},
        {"exactly the limit", QStringLiteral("a") + family, 9, QStringLiteral("a") + family},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prefixUTF16(c.text, c.limit), c.expected);
    }
    // Text of exactly the limit is returned without an ellipsis; only longer text is shortened.
    EXPECT_EQ(truncatedUTF16(QString(500, QLatin1Char('r')), 500).size(), 500) << "500 units stay";
    const QString cut = truncatedUTF16(QString(501, QLatin1Char('r')), 500);
    // The ellipsis is one unit and counts towards the limit, so 501 letters become 499 letters
    // plus the ellipsis, 500 units in all.
    EXPECT_EQ(cut, QString(499, QLatin1Char('r')) + QChar(0x2026));
    // 498 letters, a two-unit emoji and "x" make 501 units, one too many. With one unit kept for
    // the ellipsis, 499 remain for text, but the emoji fills units 499 and 500. It is dropped
    // whole, which leaves 498 letters plus the ellipsis, 499 units.
    const QString straddle = truncatedUTF16(QString(498, QLatin1Char('r')) + emoji + QStringLiteral("x"), 500);
    EXPECT_EQ(straddle, QString(498, QLatin1Char('r')) + QChar(0x2026)) << "a two-unit character ending after unit 499 goes whole";
}
