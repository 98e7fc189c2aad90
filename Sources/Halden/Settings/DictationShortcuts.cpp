#include "Halden/Settings/DictationShortcuts.h"

#include "HaldenCore/Sections/DictationProfile.h"

namespace DictationShortcuts {

QString shortcutName(const DictationProfile& profile) {
    if (profile.legacyShortcutId == DictationProfile::dictateShortcutId) return QStringLiteral("Start/Stop Dictation");
    if (profile.legacyShortcutId == DictationProfile::screenAwareShortcutId)
        return QStringLiteral("Start/Stop Screen-Aware Writing");
    return QStringLiteral("Start/Stop Dictation: ") + profile.name;
}

const QList<std::pair<QString, QString>>& extraShortcuts() {
    static const QList<std::pair<QString, QString>> extras{
        {QStringLiteral("voiceTranscription.pasteLast"), QStringLiteral("Paste Last Dictation")},
        {QStringLiteral("voiceTranscription.meeting"), QStringLiteral("Record/Stop Meeting")},
        {QStringLiteral("voiceTranscription.annotate"), QStringLiteral("Start/Stop Annotate Capture")},
    };
    return extras;
}

} // namespace DictationShortcuts
