/*
 * Turns the engine's model choices into the texts and scores of a comparison table, without
 * touching a widget. Each row builder walks the choices in the order given and appends one value
 * and one score per choice, so an index means the same column in every row. Scores are oriented so
 * that higher is better, which lets best() find a winner without knowing what a row measures. The
 * functions at the end derive the highlighted column, a column's foot and the message line from
 * the choices and the engine's status. No state is kept between calls.
 */
#include "Halden/Settings/Voice/OndelModelMeasure.h"

#include <QLocale>

#include <cmath>

using Choice = OndelModelChoices::Choice;
using State = Choice::State;

namespace {

// First letter of each word upper case, the rest lower case.
QString capitalised(const QString& text) {
    QString out = text.toLower();
    bool start = true;
    // The flag is set again only after whitespace, so "word-error RATE" becomes "Word-error Rate",
    // and a word that opens with a digit keeps its letters lower case.
    for (QChar& c : out) {
        if (start && c.isLetter()) c = c.toUpper();
        start = c.isSpace();
    }
    return out;
}

OndelModelMeasure waitRow(const QList<Choice>& choices) {
    OndelModelMeasure row{QStringLiteral("Wait When You Stop"), {}, {}, false};
    for (const Choice& c : choices) {
        if (!c.waitMs) {
            row.values << QStringLiteral("\u2014");
            row.scores << std::nullopt;
        } else if (*c.waitMs == 0) {
            row.values << QStringLiteral("No wait");
            row.scores << 1.0;
        } else if (*c.waitMs < 1000) {
            row.values << QStringLiteral("Under 1 s");
            // Zero lies between the 1.0 of no wait and the negative scores of whole seconds, which
            // keeps the three cases in order.
            row.scores << 0.0;
        } else {
            // The score uses the rounded seconds, not the milliseconds, so columns that read the
            // same also tie: 1200 and 1400 ms both show "1 s" and score -1.
            const double seconds = std::round(double(*c.waitMs) / 1000.0);
            row.values << QStringLiteral("%1 s").arg(qint64(seconds));
            row.scores << -seconds;
        }
    }
    return row;
}

// The first choice with an error rate names the row. Rates under another label count as not
// measured here, because numbers from different measures can't be ranked against each other.
std::optional<OndelModelMeasure> errorRow(const QList<Choice>& choices) {
    std::optional<QString> first;
    for (const Choice& c : choices)
        if (c.errorRate) {
            first = c.errorRate->label;
            break;
        }
    if (!first) return std::nullopt;
    OndelModelMeasure row{capitalised(*first), {}, {}, false};
    for (const Choice& c : choices) {
        if (c.errorRate && c.errorRate->label == *first) {
            row.values << QStringLiteral("1 in %1").arg(c.errorRate->oneIn);
            // One error in 20 is better than one in 12, so the larger number is already the higher
            // score.
            row.scores << double(c.errorRate->oneIn);
        } else {
            row.values << QStringLiteral("Not measured");
            row.scores << std::nullopt;
        }
    }
    return row;
}

} // namespace

std::optional<qsizetype> OndelModelMeasure::best() const {
    std::optional<double> top;
    // The first pass finds the highest score, the second checks that one column alone holds it:
    // scores 0, 0, -2 give no winner, while none, 1, -2 give column 1. Exact comparison works
    // because the top value is a copy of one of the scores.
    for (const auto& s : scores)
        if (s && (!top || *s > *top)) top = s;
    if (!top) return std::nullopt;
    std::optional<qsizetype> index;
    for (qsizetype i = 0; i < scores.size(); ++i)
        if (scores[i] && *scores[i] == *top) {
            if (index) return std::nullopt;
            index = i;
        }
    return index;
}

double OndelModelMeasure::downloadBytes(const Choice& choice) {
    if (choice.state != State::notDownloaded && choice.state != State::preparing) return 0;
    const QStringList pieces = choice.size.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() != 2) return 0;
    bool ok = false;
    // The C locale reads "1.5" with a decimal point whatever the user's region; "1.5 GB" then
    // yields 1.5e9.
    const double number = QLocale::c().toDouble(pieces[0], &ok);
    if (!ok) return 0;
    const QString unit = pieces[1].toUpper();
    double factor = 0;
    if (unit == QLatin1String("KB")) factor = 1e3;
    else if (unit == QLatin1String("MB")) factor = 1e6;
    else if (unit == QLatin1String("GB")) factor = 1e9;
    else if (unit == QLatin1String("TB")) factor = 1e12;
    return number * factor;
}

QList<OndelModelMeasure> OndelModelMeasure::all(const QList<Choice>& choices) {
    QList<OndelModelMeasure> rows{waitRow(choices)};
    if (std::optional<OndelModelMeasure> errors = errorRow(choices)) rows << *errors;

    OndelModelMeasure languages{QStringLiteral("Languages"), {}, {}, false};
    OndelModelMeasure vocabulary{QStringLiteral("Reads Your Vocabulary"), {}, {}, true};
    OndelModelMeasure download{QStringLiteral("Download"), {}, {}, false};
    for (const Choice& c : choices) {
        languages.values << c.languages.label;
        languages.scores << double(c.languages.count);
        vocabulary.values << (c.readsVocabulary ? QStringLiteral("Yes") : QStringLiteral("\u2014"));
        // An absent score, not 0, keeps a dash from being emphasised when no choice reads the
        // vocabulary.
        vocabulary.scores << (c.readsVocabulary ? std::optional<double>(1.0) : std::nullopt);
        switch (c.state) {
        case State::inUse:
        case State::downloaded: download.values << QStringLiteral("Downloaded"); break;
        case State::onComputer: download.values << QStringLiteral("On this computer"); break;
        case State::notDownloaded:
        case State::preparing: download.values << c.size; break;
        }
        // Negated so that the smaller download wins; models already on the computer score zero and
        // tie with each other.
        download.scores << -downloadBytes(c);
    }
    rows << languages << vocabulary << download;
    return rows;
}

namespace OndelModelComparisonModel {

std::optional<qsizetype> primaryIndex(const QList<Choice>& choices) {
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (choices[i].recommended && choices[i].state != State::inUse && choices[i].state != State::preparing) return i;
    return std::nullopt;
}

Action action(const Choice& choice, const std::optional<QString>& installingModelId, const std::optional<QString>& progress) {
    if (choice.state == State::inUse) return {Action::Kind::inUse, QStringLiteral("In Use")};
    // Being in use was ruled out above, so it wins over a matching install id. An empty
    // installingModelId equals no id.
    if (choice.state == State::preparing || installingModelId == choice.id)
        return {Action::Kind::progress, progress.value_or(QStringLiteral("Preparing"))};
    if (choice.state == State::notDownloaded)
        return {Action::Kind::button, choice.size.isEmpty() ? QStringLiteral("Download") : QStringLiteral("Download ") + choice.size, true};
    return {Action::Kind::button, QStringLiteral("Use")};
}

std::optional<QString> message(const std::optional<OndelStatus>& status, const std::optional<QString>& error) {
    if (status && status->model && status->model->error) return status->model->error;
    return error;
}

} // namespace OndelModelComparisonModel
