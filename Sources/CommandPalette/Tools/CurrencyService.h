#pragma once

#include "HaldenCore/Network/HTTPExchange.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

// Exchange rates from the Frankfurter service's latest reference rates (quoted against the euro), kept for an
// hour after each successful fetch, with at most one fetch in flight. When a fetch fails the answer says why and
// still carries the rate from the last rates fetched (with their date), if there are any. Main thread only.
class CurrencyService : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using RateHandler = std::function<void(std::optional<double> rate)>;
    struct Answer {
        std::optional<double> rate;
        std::optional<QDate> ratesDate; // the reference date of older rates used because a fetch failed
        std::optional<QString> error;   // why the rates could not be loaded
    };
    using AnswerHandler = std::function<void(const Answer& answer)>;
    using Rates = QHash<QString, double>; // units of each currency per one euro; "EUR" is 1.0

    static inline const QString frankfurterBaseAddress = QStringLiteral("https://api.frankfurter.app");
    static constexpr int transferTimeoutMs = 10'000;
    static constexpr qint64 cacheLifetimeSeconds = 3600;
    static constexpr qint64 maxAnswerBytes = qint64(1) << 20; // some thirty rates; a longer answer fails the fetch

    explicit CurrencyService(const QUrl& baseAddress = QUrl(frankfurterBaseAddress), Clock clock = {},
                             QObject* parent = nullptr);
    static CurrencyService& shared();

    // Units of `to` per one unit of `from` (codes in any letter case). The handler runs later on the main thread,
    // also when no fetch is needed (equal codes, fresh rates); not at all when the service is destroyed first.
    void rate(const QString& from, const QString& to, RateHandler handler);
    // The same with the failure's reason and the date of older rates.
    void convert(const QString& from, const QString& to, AnswerHandler handler);

    // A smaller answer limit for tests.
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }

private:
    struct Waiting {
        QString from;
        QString to;
        AnswerHandler handler;
    };

    void answerLater(AnswerHandler handler, const Answer& answer);
    void fetchRates();
    void fetchFinished(const HTTPExchange::Outcome& result);
    void answerWaiting(const std::optional<QString>& error);
    static std::optional<double> rateFrom(const Rates& rates, const QString& from, const QString& to);

    QUrl m_baseAddress;
    Clock m_clock;
    qint64 m_maxAnswerBytes = maxAnswerBytes;
    std::optional<Rates> m_ratesCache;
    QDate m_ratesDate; // the reference date the service gave with the cached rates
    std::optional<QDateTime> m_lastFetch;
    bool m_fetching = false; // a fetch in flight, shared by all callers
    QList<Waiting> m_waiting;
};

// The palette's currency question: "<amount> <currency> to|in <currency>", e.g. "100 usd to eur", "50 € in chf".
struct CurrencyQuery {
    double amount = 0;
    QString from; // ISO code
    QString to;   // ISO code

    static std::optional<CurrencyQuery> parse(const QString& query);
};
