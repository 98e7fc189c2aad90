/*
 * Turns the text kanata prints into answers for the user interface: the cause of a failure from
 * the service log, a short summary from a config check, and whether an executable fits the output
 * device. The log is replayed from top to bottom, so a later line overrides an earlier one and a
 * sign of success clears what came before. Colour codes are removed before any matching, and texts
 * meant for display are cut to 240 characters.
 */
#include "HaldenCore/Keyboard/KanataStatus.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

QStringList uncolouredLines(const QString& text) {
    // Matches colour sequences such as ESC[31m, which could otherwise split a phrase that is
    // searched for.
    static const QRegularExpression colour(QStringLiteral("\x1b\\[[0-9;]*m"));
    QString plain = text;
    plain.remove(colour);
    return plain.split(QLatin1Char('\n'));
}

// Trims white space other than line breaks.
QString trimmedInline(const QString& text) {
    auto blank = [](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
    qsizetype a = 0, b = text.size();
    while (a < b && blank(text[a])) ++a;
    while (b > a && blank(text[b - 1])) --b;
    return text.mid(a, b - a);
}

// The first `count` user-perceived characters.
QString firstCharacters(const QString& text, int count) {
    // Steps by grapheme, so the cut never separates a letter from its combining accent or breaks
    // an emoji made of several code points.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++seen == count) return text.left(finder.position());
    }
    return text;
}

// Searches at most `count` lines starting at `from` and returns what follows the first marker
// found; running past the end of the list is fine.
std::optional<QString> helpLine(const QStringList& lines, qsizetype from, qsizetype count) {
    const QString marker = QStringLiteral("help: ");
    for (qsizetype i = from; i < lines.size() && i < from + count; ++i) {
        const qsizetype at = lines[i].indexOf(marker);
        if (at >= 0) return firstCharacters(trimmedInline(lines[i].mid(at + marker.size())), 240);
    }
    return std::nullopt;
}

} // namespace

std::optional<KanataDiagnosis> KanataStatus::diagnose(const QString& log, quint16 port) {
    using Kind = KanataDiagnosis::Kind;
    const QStringList lines = uncolouredLines(log);
    std::optional<KanataDiagnosis> result;
    bool includeFailed = false;
    auto has = [](const QString& line, const char* text) { return line.contains(QLatin1String(text)); };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only the matching uses lower case; helpLine gets the original lines, so the detail keeps
        // its spelling.
        const QString line = lines[i].toLower();
        if (has(line, "keyboard grabbed, entering event processing loop") || has(line, "live reload successful") ||
            has(line, "output backend and console session ready")) {
            result.reset();
            includeFailed = false;
        } else if (has(line, "kanata v") && has(line, " starting")) {
            // A new start forgets the include failure but keeps the diagnosis until a success line
            // clears it or another cause replaces it.
            includeFailed = false;
        } else if (has(line, "input monitoring permission")) {
            result = KanataDiagnosis::of(Kind::inputMonitoringDenied);
        } else if (has(line, "accessibility permission")) {
            result = KanataDiagnosis::of(Kind::accessibilityDenied);
        } else if (has(line, "failed to include file") || has(line, "failed to resolve relative path")) {
            result = KanataDiagnosis::of(Kind::configUnreadable);
            includeFailed = true;
        } else if (has(line, "error in configuration") || has(line, "failed to parse")) {
            // An include failure is followed by a general config error for the same attempt. The
            // flag keeps that second line from replacing configUnreadable with the less exact
            // configInvalid.
            if (!includeFailed) result = KanataDiagnosis::configInvalid(helpLine(lines, i + 1, 30));
            // A line that also reports the failed live reload closes the attempt, so the next
            // config error is judged on its own.
            includeFailed = includeFailed && !has(line, "live reload failed");
        } else if (has(line, "tcp server starts") || has(line, "address already in use")) {
            // The port number comes from the caller; it is not read from the line.
            result = KanataDiagnosis::portInUse(port);
        } else if (has(line, "connect_failed") || has(line, "output backend unavailable") ||
                   has(line, "output backend not ready") || has(line, "version matched: false") ||
                   has(line, "failed to open the output uinput device")) {
            result = KanataDiagnosis::of(Kind::outputBackendUnavailable);
        } else if (has(line, "exclusive access") || has(line, "iohiddeviceopen error")) {
            result = KanataDiagnosis::of(Kind::keyboardBusy);
        }
    }
    return result;
}

// Tries three sources in order: a help line within the first 30 lines, the last line marked
// [ERROR], then the last line that is not blank. Output without any text gives an empty string.
QString KanataStatus::checkSummary(const QString& output) {
    const QStringList lines = uncolouredLines(output);
    if (const auto help = helpLine(lines, 0, 30)) return *help;
    QString candidate;
    bool found = false;
    for (qsizetype i = lines.size() - 1; i >= 0 && !found; --i) {
        const qsizetype at = lines[i].lastIndexOf(QLatin1String("[ERROR]"));
        if (at >= 0) {
            // 7 is the length of "[ERROR]", so only the text after the mark is kept.
            candidate = lines[i].mid(at + 7);
            found = true;
        }
    }
    for (qsizetype i = lines.size() - 1; i >= 0 && !found; --i) {
        if (!trimmedInline(lines[i]).isEmpty()) {
            candidate = lines[i];
            found = true;
        }
    }
    return firstCharacters(trimmedInline(candidate), 240);
}

// Reads the first two dot-separated pieces: "1.8.0-beta" gives 1 and 8, while "v1.8" and "1" give
// none. Later pieces are not checked.
std::optional<std::pair<int, int>> KanataStatus::majorMinor(const std::optional<QString>& version) {
    if (!version) return std::nullopt;
    const QStringList pieces = version->split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2) return std::nullopt;
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(pieces[0]).hasMatch() || !integer.match(pieces[1]).hasMatch()) return std::nullopt;
    bool okMajor = false, okMinor = false;
    const int major = pieces[0].toInt(&okMajor);
    const int minor = pieces[1].toInt(&okMinor);
    // The pattern accepts digits of any length, so a number too large for an int is caught here.
    if (!okMajor || !okMinor) return std::nullopt;
    return std::pair{major, minor};
}

KanataCompatibility KanataStatus::compatibilityOf(const std::optional<QString>& kanataVersion,
                                                const std::optional<QString>& driverVersion, bool deviceAccessible) {
    using Kind = KanataCompatibility::Kind;
    // Comes first, so a missing driver is incompatible even when kanata's version cannot be read.
    // The version only has to be readable; its numbers are not compared with anything.
    if (!driverVersion) return KanataCompatibility::of(Kind::incompatible);
    if (!majorMinor(kanataVersion)) return KanataCompatibility::of(Kind::unknown);
    return KanataCompatibility::of(deviceAccessible ? Kind::compatible : Kind::incompatible);
}
