#include "WritingTools/TypingPractice.h"

#include <QSet>

namespace TypingPractice {

namespace {

// Our own everyday prose: two paragraphs each (the fifth English one is one), with numbers here and there.
// Together the passages of a language hold every one of its target pairs.
const QStringList englishPassages{
    QString::fromUtf16(
        u"The weather turned cold on Thursday, so we moved the picnic indoors and spread blankets over the "
        u"living room floor. Nobody minded; the children built a castle from chairs and cushions.\n"
        u"By evening the rain had stopped. We walked to the harbour at 10:30, watched the ferry leave and "
        u"talked about our plans for the spring."),
    QString::fromUtf16(
        u"Please review the attached proposal before our meeting on Tuesday. It covers the budget, the "
        u"schedule and the people we still have to hire.\n"
        u"If something looks wrong, send me a short note; I would rather fix it soon than explain it to the "
        u"board later. Thanks again for your patience!"),
    QString::fromUtf16(
        u"Learning a new instrument takes longer than most people expect. The first weeks feel slow, and your "
        u"fingers ache after each session.\n"
        u"Still, progress comes quietly: one day a hard chord works, and you realise that practice has changed"
        u" you. Keep playing, even when it sounds rough."),
    QString::fromUtf16(
        u"Our team shipped version 2.4 last night after a long week of testing. The update fixes the login "
        u"problem, improves search and makes the app start faster.\n"
        u"We also listened to your feedback: the settings page is simpler now. Tell us what you think; every "
        u"single report helps us decide what to build next."),
    QString::fromUtf16(
        u"Why do some cities feel so welcoming? Perhaps it is the small things: a bakery that opens early, a "
        u"park bench in the shade, a neighbour who remembers your name. Planners talk about density and "
        u"transport, yet visitors remember kindness, soft music drifting from an open window and a busy market"
        u" full of fresh, bright fruit."),
    QString::fromUtf16(
        u"My cousin Adrian is a musician who lives by the sea. Since 2019 he has played in a quiet jazz trio "
        u"that tours small towns every summer.\n"
        u"Whenever he visits, he brings strange old vinyl records, cooks enormous dinners and stays up far too"
        u" late telling funny stories. I always miss him when he leaves."),
};

const QStringList germanPassages{
    QString::fromUtf16(
        u"Gestern Abend haben wir lange auf dem Balkon gesessen und über den Urlaub gesprochen. Der Himmel war"
        u" klar, und irgendwo spielte leise Musik.\n"
        u"Wir haben beschlossen, im August wieder an die See zu fahren. Die Kinder freuen sich schon sehr, und"
        u" ich habe die Zugtickets für Samstag um 10:30 gebucht. Es wird sicher herrlich."),
    QString::fromUtf16(
        u"Ich schreibe dir, weil ich nächste Woche in deiner Stadt bin. Hast du am Dienstag oder Mittwoch Zeit"
        u" für einen Kaffee? Sag mir, wann es passt.\n"
        u"Ich bringe auch das Buch mit, das du mir geliehen hast. Entschuldige bitte, dass es so lange "
        u"gedauert hat; ich hab es zweimal gelesen, ich konnte es nicht weglegen! Bis bald."),
    QString::fromUtf16(
        u"Vor zwei Wochen ist meine Nachbarin mit ihrem Hund in die Wohnung unter uns gezogen. Am ersten Abend"
        u" hat sie uns allen einen selbst gebackenen Kuchen gebracht.\n"
        u"Seitdem grüßen wir uns jeden Morgen im Treppenhaus, wir verstehen uns gut. Sie arbeitet als Ärztin "
        u"im Krankenhaus, erzählt gerne Geschichten und lädt uns am 13. Mai zum Essen ein."),
};

const QStringList englishPairs = QStringLiteral(
    "th he in er an re on at en nd ti es or te of ed is it al ar st to nt ng se ha as ou io le ve co me de hi ri ro ic "
    "ne ea ra ce li ch ll be ma si om ur ca el ta la ns di fo ho pe ec pr no ct us ac ot il tr ly nc et ut ss so rs un "
    "lo wa ge ie wh ee wi em ad ol rt po we na ul ni ts mo ow pa im mi ai sh ir su id os iv ia am fi ci vi pl ig tu ev "
    "ld ry mp fe bl ab").split(QLatin1Char(' '));

const QStringList germanPairs = QStringLiteral(
    "er en ch de ei te in nd ie ge st ne be es un re an he au ng se it di ic sc le da ns is ra el rd on nt al as li na "
    "si ha ss rs ri ti ar rt ni em me ta ll we et or mi us ts ht at nn hr ed zu la eh ve ma eg ur vo ig wi eu sa am ab "
    "ag ro uf eb").split(QLatin1Char(' '));

bool isCovered(const std::optional<TypingProfile>& profile, const QString& pair) {
    if (!profile) return false;
    const auto it = profile->digraphs.constFind(pair);
    return it != profile->digraphs.constEnd() && it->count() >= samplesPerPair;
}

// Occurrences of missing pairs among all overlapping pairs of the lower-cased passage.
qint64 score(const QString& passage, const QSet<QString>& missing) {
    const QString lower = passage.toLower();
    qint64 n = 0;
    for (qsizetype i = 0; i + 1 < lower.size(); ++i)
        if (missing.contains(lower.mid(i, 2))) ++n;
    return n;
}

} // namespace

QList<Language> allLanguages() { return {Language::english, Language::german}; }

QString rawValue(Language language) {
    return language == Language::english ? QStringLiteral("English") : QStringLiteral("Deutsch");
}

std::optional<Language> languageFromRawValue(const QString& raw) {
    for (Language language : allLanguages())
        if (rawValue(language) == raw) return language;
    return std::nullopt;
}

const QStringList& passages(Language language) { return language == Language::english ? englishPassages : germanPassages; }

const QStringList& targetPairs(Language language) { return language == Language::english ? englishPairs : germanPairs; }

Coverage coverage(const std::optional<TypingProfile>& profile, Language language) {
    const QStringList& pairs = targetPairs(language);
    Coverage c{0, pairs.size()};
    for (const QString& pair : pairs)
        if (isCovered(profile, pair)) ++c.covered;
    return c;
}

QString nextPassage(const std::optional<TypingProfile>& profile, Language language, const std::optional<QString>& excluding) {
    QSet<QString> missing;
    for (const QString& pair : targetPairs(language))
        if (!isCovered(profile, pair)) missing.insert(pair);
    const QStringList& all = passages(language);
    std::optional<QString> best;
    qint64 bestScore = -1;
    for (const QString& passage : all) {
        if (excluding && passage == *excluding) continue;
        const qint64 s = score(passage, missing);
        if (s > bestScore) {
            best = passage;
            bestScore = s;
        }
    }
    return best.value_or(all.first());
}

} // namespace TypingPractice
