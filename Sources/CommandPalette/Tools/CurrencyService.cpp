/*
 * Answers exchange-rate questions from cached euro rates and fetches new ones when the cache is
 * missing or too old. convert() either posts an answer from what is known or puts the caller in
 * m_waiting and starts a fetch unless one is running. fetchFinished() replaces the cache on
 * success and leaves it alone on failure; either way answerWaiting() then serves the whole list.
 * CurrencyQuery::parse stands apart from this: it only turns text into an amount and two codes.
 */
#include "CommandPalette/Tools/CurrencyService.h"

#include "CommandPalette/Tools/CurrencyAlias.h"
#include "HaldenCore/Core/TextTrim.h"
#include "HaldenCore/Network/HTTPExchange.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <charconv>
#include <cmath>
#include <string>

Q_LOGGING_CATEGORY(lcCurrency, "com.quorlin.app.CurrencyService")

namespace {

// The reply's three required keys; other keys are ignored. Gives the rates (and their date) or a description of
// the failure.
std::optional<CurrencyService::Rates> decodeFrankfurterResponse(const QByteArray& body, QDate* date, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    for (const char* key : {"base", "date"}) {
        if (!object.value(QLatin1String(key)).isString()) {
            *error = QStringLiteral("missing or invalid key \"%1\"").arg(QLatin1String(key));
            return std::nullopt;
        }
    }
    *date = QDate::fromString(object.value(QLatin1String("date")).toString(), Qt::ISODate);
    const QJsonValue ratesValue = object.value(QLatin1String("rates"));
    if (!ratesValue.isObject()) {
        *error = QStringLiteral("missing or invalid key \"rates\"");
        return std::nullopt;
    }
    CurrencyService::Rates rates;
    const QJsonObject ratesObject = ratesValue.toObject();
    for (auto it = ratesObject.begin(); it != ratesObject.end(); ++it) {
        // One bad entry rejects the whole reply, so a partly read table never reaches the cache.
        if (!it.value().isDouble()) {
            *error = QStringLiteral("rate of \"%1\" is not a number").arg(it.key());
            return std::nullopt;
        }
        rates.insert(it.key(), it.value().toDouble());
    }
    return rates;
}

} // namespace

// An empty clock is replaced by the current UTC time, so m_clock can be called without a check.
CurrencyService::CurrencyService(const QUrl& baseAddress, Clock clock, QObject* parent)
    : QObject(parent), m_baseAddress(baseAddress),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })) {}

CurrencyService& CurrencyService::shared() {
    static CurrencyService* service = new CurrencyService(); // lives for the process
    return *service;
}

void CurrencyService::rate(const QString& from, const QString& to, RateHandler handler) {
    // Drops the error and the date, so this caller can't tell an older rate from a fresh one.
    convert(from, to, [handler = std::move(handler)](const Answer& answer) { handler(answer.rate); });
}

void CurrencyService::convert(const QString& from, const QString& to, AnswerHandler handler) {
    const QString source = from.toUpper();
    const QString target = to.toUpper();
    // Needs no rates, so equal codes give 1.0 even if the currency is unknown.
    if (source == target) return answerLater(std::move(handler), Answer{1.0, {}, {}});
    // At exactly 3600 seconds the rates count as old. While they are fresh, an unknown code is
    // answered with neither rate nor error and starts no fetch.
    if (m_ratesCache && m_lastFetch && m_lastFetch->secsTo(m_clock()) < cacheLifetimeSeconds)
        return answerLater(std::move(handler), Answer{rateFrom(*m_ratesCache, source, target), {}, {}});
    // Queued before the fetch starts, so the caller is in the list whenever the outcome arrives.
    // If a fetch is already running, joining the list is all that happens.
    m_waiting.append({source, target, std::move(handler)});
    if (!m_fetching) fetchRates();
}

// Answers are always asynchronous, like those that wait for a fetch, so a caller never sees one mid-call.
void CurrencyService::answerLater(AnswerHandler handler, const Answer& answer) {
    // With this object as context, Qt discards the queued call if the service is destroyed first.
    QMetaObject::invokeMethod(this, [handler = std::move(handler), answer] { handler(answer); }, Qt::QueuedConnection);
}

void CurrencyService::fetchRates() {
    QUrl address = m_baseAddress;
    // Avoids a double slash: the paths "/v1" and "/v1/" both become "/v1/latest", and an empty
    // path becomes "/latest".
    address.setPath(address.path().chopped(address.path().endsWith(u'/') ? 1 : 0) + QStringLiteral("/latest"));
    HTTPExchange::Request request;
    request.url = address;
    request.timeoutMs = transferTimeoutMs;
    request.maxBodyBytes = m_maxAnswerBytes;
    request.redirectsToOtherHosts = true; // public rates, no secret: the service may move
    // Set before sending, so that an outcome delivered during the call could not have its reset
    // overwritten, which would block later fetches.
    m_fetching = true;
    HTTPExchange::send(std::move(request), this, [this](const HTTPExchange::Outcome& result) { fetchFinished(result); });
}

void CurrencyService::fetchFinished(const HTTPExchange::Outcome& result) {
    // Cleared before any handler runs, because a handler may call convert again and must be able
    // to start a new fetch.
    m_fetching = false;
    // Worded like a reply that fails to decode, unlike the other transport failures, which pass on
    // their description alone.
    if (!result && result.error().kind == HTTPExchange::Failure::Kind::tooLarge) {
        const QString error = result.error().description;
        qCCritical(lcCurrency, "Currency fetch failed: %s", qUtf8Printable(error));
        return answerWaiting(QStringLiteral("the rate service's answer could not be read (%1)").arg(error));
    }
    if (!result) {
        qCCritical(lcCurrency, "Currency fetch failed: %s", qUtf8Printable(result.error().description));
        return answerWaiting(result.error().description);
    }
    const int status = result->status;
    if (status != 200) {
        qCCritical(lcCurrency, "Frankfurter API returned non-200 status");
        return answerWaiting(QStringLiteral("the rate service answered HTTP %1").arg(status));
    }
    const QByteArray* body = &result->body;
    QString error;
    QDate date;
    std::optional<Rates> rates = decodeFrankfurterResponse(*body, &date, &error);
    if (!rates) {
        qCCritical(lcCurrency, "Currency fetch failed: %s", qUtf8Printable(error));
        return answerWaiting(QStringLiteral("the rate service's answer could not be read (%1)").arg(error));
    }
    // Keeps the rule that "EUR" is in the table; rateFrom treats the euro separately and does not
    // read this entry.
    rates->insert(QStringLiteral("EUR"), 1.0);
    m_ratesCache = rates;
    // A date that is a string but not a valid ISO date does not fail the fetch; the current day
    // stands in for it.
    m_ratesDate = date.isValid() ? date : m_clock().date();
    // Only a success moves this time, so after a failure the next call tries again. It is set
    // before the answers go out, so that a handler asking again finds fresh rates.
    m_lastFetch = m_clock();
    qCInfo(lcCurrency, "Currency rates fetched: %ld currencies", long(rates->size()));
    answerWaiting(std::nullopt);
}

// With an error the rates are the older ones still cached, if any, and the answer carries their date.
void CurrencyService::answerWaiting(const std::optional<QString>& error) {
    // Takes the list away first: a handler that calls convert may append to m_waiting, which must
    // not change the list being walked. Such a newcomer waits for the next fetch.
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting& w : waiting) {
        Answer answer;
        answer.error = error;
        if (m_ratesCache) {
            // Stays empty for a currency the table lacks, even when there is no error.
            answer.rate = rateFrom(*m_ratesCache, w.from, w.to);
            if (error) answer.ratesDate = m_ratesDate;
        }
        w.handler(answer);
    }
}

std::optional<double> CurrencyService::rateFrom(const Rates& rates, const QString& from, const QString& to) {
    double sourceRate = 1.0;
    if (from != QLatin1String("EUR")) {
        const auto it = rates.constFind(from);
        if (it == rates.constEnd()) return std::nullopt;
        sourceRate = *it;
    }
    if (to == QLatin1String("EUR")) return 1.0 / sourceRate;
    const auto it = rates.constFind(to);
    if (it == rates.constEnd()) return std::nullopt;
    return *it / sourceRate;
}

std::optional<CurrencyQuery> CurrencyQuery::parse(const QString& query) {
    const QString text = TextTrim::horizontal(query).toString().toLower();
    qsizetype at = text.lastIndexOf(u" to ");
    if (at < 0) at = text.lastIndexOf(u" in ");
    if (at < 0) return std::nullopt;
    const QStringView left = QStringView(text).left(at).trimmed();
    const QStringView right = QStringView(text).mid(at + 4).trimmed();
    // The first space ends the amount, so "100usd to eur" is no query, while "100 us dollar to
    // eur" keeps both words of the currency.
    const qsizetype space = left.indexOf(u' ');
    if (space < 0) return std::nullopt;
    // "1,5" becomes 1.5. "1,000.50" becomes "1.000.50", which the parser does not read to the end,
    // so it is turned down.
    std::string number = left.left(space).toString().replace(u',', u'.').toStdString();
    double amount = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), amount);
    // The finite check is needed because std::from_chars also accepts "inf" and "nan". Exponents
    // are accepted as well: "1e3 usd to eur" asks for 1000.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || !std::isfinite(amount))
        return std::nullopt;
    // Any three letters pass here, so a parsed query may still name a currency that has no rate.
    const auto from = CurrencyAlias::resolve(left.mid(space + 1).toString());
    const auto to = CurrencyAlias::resolve(right.toString());
    if (!from || !to) return std::nullopt;
    return CurrencyQuery{amount, *from, *to};
}
