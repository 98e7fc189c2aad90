#include "HaldenCore/Palette/ActionPayload.h"

#include <QUrlQuery>

namespace ActionPayload {

std::optional<QString> after(const QString& actionId, const QString& prefix) {
    if (!actionId.startsWith(prefix)) return std::nullopt;
    return actionId.mid(prefix.size());
}

QStringList splitOnce(const QString& payload, QChar separator) {
    qsizetype start = 0;
    while (start < payload.size() && payload[start] == separator) ++start;
    if (start == payload.size()) return {};
    const qsizetype cut = payload.indexOf(separator, start);
    if (cut < 0) return {payload.mid(start)};
    QStringList parts{payload.mid(start, cut - start)};
    const QString rest = payload.mid(cut + 1);
    if (!rest.isEmpty()) parts.append(rest);
    return parts;
}

std::optional<TimerRequest> timerRequest(const QString& payload) {
    const QStringList parts = splitOnce(payload, QLatin1Char('.'));
    if (parts.isEmpty()) return std::nullopt;
    const QString& number = parts.first();
    const qsizetype digitsFrom = (number.startsWith(QLatin1Char('+')) || number.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (digitsFrom == number.size()) return std::nullopt;
    for (qsizetype i = digitsFrom; i < number.size(); ++i)
        if (number[i] < QLatin1Char('0') || number[i] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 seconds = number.toLongLong(&ok);
    if (!ok || seconds < 0) return std::nullopt;
    const QString label = parts.size() > 1 ? parts[1] : QString::number(seconds) + QLatin1Char('s');
    return TimerRequest{seconds, label};
}

namespace {
QUrl withPhone(QUrl url, const QString& phone) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("phone"), QString::fromLatin1(QUrl::toPercentEncoding(phone)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}
} // namespace

QUrl whatsAppAppURL(const QString& phone) {
    QUrl url;
    url.setScheme(QStringLiteral("whatsapp"));
    url.setHost(QStringLiteral("send"));
    return withPhone(url, phone);
}

QUrl whatsAppWebURL(const QString& phone) {
    return withPhone(QUrl(QStringLiteral("https://web.whatsapp.com/send")), phone);
}

} // namespace ActionPayload
