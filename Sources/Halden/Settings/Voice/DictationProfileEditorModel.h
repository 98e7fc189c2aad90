#pragma once

#include "HaldenCore/Sections/DictationProfile.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QList>

// The dictation profile editor's draft and rules. Nothing reaches the configuration before Save hands the draft
// on; the draft opens with the shortcut in force (an override of the profile's shortcut id wins).
class DictationProfileEditorModel {
public:
    DictationProfileEditorModel(const DictationProfile& profile, bool isNew, const QList<ShortcutBinding>& overrides);

    QString title() const;
    // Save needs a name of more than spaces and tabs.
    bool canSave() const;
    // Return saves only for the raw AI pass (the other modes' prompt editor takes Return).
    bool saveOnReturn() const;
    bool showsAIContext() const;
    bool showsKeepInClipboard() const;
    QString intentFooter() const;
    // The recorder's write: a cleared key leaves an empty, present modifier set.
    void setShortcut(std::optional<quint16> keyCode, ModifierSet modifiers);
    // The draft as Save hands it on: the name trimmed of spaces and tabs (line breaks stay).
    DictationProfile saved() const;

    // "Engine's Current Model", each installed model, then "<id> (Unavailable)" for a stored model not installed.
    // An absent model is the empty text.
    QList<QNOption> modelOptions(const QList<OndelModel>& installed) const;
    // The Language field shows for a named model that lists more than one language (first match in `models`).
    bool showsLanguage(const QList<OndelModel>& models) const;
    QList<QNOption> languageOptions(const QList<OndelModel>& models) const;
    static QString modelFooter(bool engineRunning);

    static QString shortcutModeTitle(TranscriptionShortcutMode mode);
    static QString aiModeTitle(TranscriptionPostProcessingMode mode);
    // The two choice pages' options, values as ints of the enums.
    static QList<QNChoiceOption> behaviorOptions();
    static QList<QNChoiceOption> aiModeOptions();
    // The name of a language code, as the model pages name it.
    static QString languageName(const QString& code);

    DictationProfile draft;

private:
    bool m_isNew;
};
