/*
 * Passes the dictation module's shortcut names on as plain Qt types, so that callers of the header
 * need not include the module.
 */
#include "Halden/Settings/DictationShortcuts.h"

#include "VoiceTranscription/VoiceTranscriptionModule.h"

namespace DictationShortcuts {

QString shortcutName(const DictationProfile& profile) { return VoiceTranscriptionModule::shortcutName(profile); }

const QList<std::pair<QString, QString>>& extraShortcuts() {
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const QList<std::pair<QString, QString>> extras = [] {
        QList<std::pair<QString, QString>> list;
        for (const VoiceTranscriptionModule::Extra& extra : VoiceTranscriptionModule::extraShortcuts())
            list.append({extra.id, extra.name});
        return list;
    }();
    return extras;
}

} // namespace DictationShortcuts
