#include "BetterDisplayIntegration/ApplyReport.h"

#include "BetterDisplayIntegration/BetterDisplayModule.h"

#include <QStringList>

namespace ApplyReport {

namespace {

// The reason for people: the backend's own, else what kind of failure it was.
QString reasonOf(const PlatformError& error) {
    if (!error.detail.isEmpty()) return error.detail;
    return error.kind == PlatformError::Kind::notAvailable ? QStringLiteral("not available on this system")
                                                           : QStringLiteral("no answer");
}

// "a", "a and b", "a, b and c" (`last` in place of "and").
QString listed(const QStringList& parts, const QString& last = QStringLiteral(" and ")) {
    if (parts.size() < 2) return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + last + parts.last();
}

// The settings' phrases in order, once each; Night Light's strength goes without saying beside Night Light.
QStringList phrases(const QStringList& keys) {
    QStringList out;
    for (const QString& key : keys) {
        if (key == QLatin1String("nightShiftValue") && keys.contains(QStringLiteral("nightShift"))) continue;
        if (!out.contains(settingPhrase(key))) out << settingPhrase(key);
    }
    return out;
}

// "brightness (no DDC/CI monitor or backlight)", "Night Light (this desktop has no Night Light)": settings with
// the same reason together.
QStringList notSet(const QList<BetterDisplayClient::SettingOutcome>& failed) {
    QStringList reasons;
    QList<QStringList> keys;
    for (const auto& s : failed) {
        const QString reason = reasonOf(*s.error);
        qsizetype at = reasons.indexOf(reason);
        if (at < 0) {
            reasons << reason;
            keys << QStringList();
            at = reasons.size() - 1;
        }
        keys[at] << s.key;
    }
    QStringList parts;
    for (qsizetype i = 0; i < reasons.size(); ++i)
        parts << listed(phrases(keys[i])) + QStringLiteral(" (") + reasons[i] + QLatin1Char(')');
    return parts;
}

} // namespace

QString settingPhrase(const QString& key) {
    const QString name = DisplayUtility::settingName(key);
    // Names of the desktop's own features keep their capitals; plain settings read in lower case.
    if (key == QLatin1String("nightShift") || key == QLatin1String("nightShiftValue") ||
        key == QLatin1String("darkMode") || key == QLatin1String("trueTone"))
        return name;
    return name.toLower();
}

Message of(const QString& profileName, const BetterDisplayClient::ApplyOutcome& outcome, const QString& applied) {
    if (!outcome.available) return {false, BetterDisplayModule::notAvailableMessage()};
    QList<BetterDisplayClient::SettingOutcome> failed;
    QStringList set;
    for (const auto& s : outcome.settings) {
        if (s.error) failed << s;
        else set << s.key;
    }
    if (failed.isEmpty()) return {true, applied};
    if (set.isEmpty()) return {false, QStringLiteral("Couldn't apply %1: %2").arg(profileName, notSet(failed).join(QStringLiteral(", ")))};
    return {false, QStringLiteral("%1: set %2; couldn't set %3").arg(profileName, listed(phrases(set)), listed(notSet(failed), QStringLiteral(" or ")))};
}

} // namespace ApplyReport
