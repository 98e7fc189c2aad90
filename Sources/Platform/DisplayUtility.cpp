/*
 * Translates setting keys into names for people through a fixed table, built on the first call and
 * shared by later ones.
 */
#include "Platform/DisplayUtility.h"

#include <QHash>

QString DisplayUtility::settingName(const QString& key) {
    static const QHash<QString, QString> names{
        {QStringLiteral("brightness"), QStringLiteral("Brightness")},
        {QStringLiteral("temperature"), QStringLiteral("Color temperature")},
        {QStringLiteral("contrast"), QStringLiteral("Contrast")},
        {QStringLiteral("gain"), QStringLiteral("Gain")},
        {QStringLiteral("gamma"), QStringLiteral("Gamma")},
        {QStringLiteral("nightShift"), QStringLiteral("Night Light")},
        {QStringLiteral("nightShiftValue"), QStringLiteral("Night Light strength")},
        {QStringLiteral("darkMode"), QStringLiteral("Dark Mode")},
        {QStringLiteral("trueTone"), QStringLiteral("True Tone")},
    };
    // The lookup is case-sensitive and falls back to its argument: "darkMode" gives "Dark Mode",
    // but "darkmode" comes back as it is.
    return names.value(key, key);
}
