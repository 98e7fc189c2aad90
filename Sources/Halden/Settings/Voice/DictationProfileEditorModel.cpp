/*
 * Keeps the rules of the profile editor apart from its widgets. The constructor copies the profile
 * into a draft and folds in a shortcut override, the page then changes the draft, and saved()
 * yields the cleaned copy to store. The footers, visibility answers and menu options are worked
 * out on demand from the draft and from the model list the caller passes in, so nothing here has
 * to be kept in step with the engine.
 */
#include "Halden/Settings/Voice/DictationProfileEditorModel.h"

#include "Halden/Settings/Display/ProfileEditorModel.h"
#include "Halden/Settings/Voice/DictationProfilesModel.h"
#include "Halden/Settings/Voice/OndelModelsModel.h"

DictationProfileEditorModel::DictationProfileEditorModel(const DictationProfile& profile, bool isNew,
                                                         const QList<ShortcutBinding>& overrides)
    : draft(profile), m_isNew(isNew) {
    // Key and modifiers are taken over together. DictationProfilesModel::save removes the
    // override, so without this copy saving an untouched draft would bring back the profile's
    // older keys.
    if (const std::optional<ShortcutBinding> o = DictationProfilesModel::overrideFor(profile.shortcutId(), overrides)) {
        draft.keyCode = o->keyCode;
        draft.modifiers = o->modifiers;
    }
}

QString DictationProfileEditorModel::title() const { return m_isNew ? QStringLiteral("Add Profile") : QStringLiteral("Edit Profile"); }

// Uses the same trimming as saved(), so a name that passes here cannot end up empty when stored: "
// Mail " is saved as "Mail", while "  " is refused.
bool DictationProfileEditorModel::canSave() const { return !ProfileEditorModel::trimmedName(draft.name).isEmpty(); }

// The exact opposite of showsAIContext(); a new mode with a prompt editor has to keep the two
// opposed.
bool DictationProfileEditorModel::saveOnReturn() const { return draft.postProcessingMode == TranscriptionPostProcessingMode::raw; }

bool DictationProfileEditorModel::showsAIContext() const { return draft.postProcessingMode != TranscriptionPostProcessingMode::raw; }

bool DictationProfileEditorModel::showsKeepInClipboard() const { return draft.deliveryMode == TranscriptionDeliveryMode::paste; }

QString DictationProfileEditorModel::intentFooter() const {
    return draft.intent == DictationIntent::screenAwareWriting
               ? QStringLiteral("Your speech is an instruction; the AI pass writes the text using the screen as context.")
               : QStringLiteral("Your speech is transcribed and typed as you said it.");
}

void DictationProfileEditorModel::setShortcut(std::optional<quint16> keyCode, ModifierSet modifiers) {
    draft.keyCode = keyCode;
    // Side-normalised like the recorder's writes on the card, so both routes store a shortcut in
    // the same form.
    draft.modifiers = modifiers.sideNormalized();
}

DictationProfile DictationProfileEditorModel::saved() const {
    // Works on a copy, so the text in the draft stays as typed.
    DictationProfile p = draft;
    p.name = ProfileEditorModel::trimmedName(p.name);
    return p;
}

QList<QNOption> DictationProfileEditorModel::modelOptions(const QList<OndelModel>& installed) const {
    // The empty value stands for "no model named"; whoever writes the pick back has to turn it
    // into an absent ondelModel, not an empty id.
    QList<QNOption> options{{QString(), QStringLiteral("Engine's Current Model")}};
    bool listed = false;
    for (const OndelModel& m : installed) {
        options.append({m.id, m.name});
        if (draft.ondelModel && m.id == *draft.ondelModel) listed = true;
    }
    // Keeps an entry for the draft's own value. With a draft naming "a" and "b" and "c" installed,
    // the menu has four entries, the last being "a (Unavailable)". An empty installed list gives
    // the same ending for a named model.
    if (draft.ondelModel && !listed) options.append({*draft.ondelModel, *draft.ondelModel + QStringLiteral(" (Unavailable)")});
    return options;
}

namespace {

// The result points into `models`, so it is valid only while that list lives unchanged. Null means
// no id was given or no entry has it.
const OndelModel* namedModel(const std::optional<QString>& id, const QList<OndelModel>& models) {
    if (!id) return nullptr;
    for (const OndelModel& m : models)
        if (m.id == *id) return &m;
    return nullptr;
}

} // namespace

bool DictationProfileEditorModel::showsLanguage(const QList<OndelModel>& models) const {
    const OndelModel* model = namedModel(draft.ondelModel, models);
    // A single language leaves nothing to choose. Without a named model the answer is no, as it is
    // not known here which model the engine uses.
    return model && model->languages.size() > 1;
}

QList<QNOption> DictationProfileEditorModel::languageOptions(const QList<OndelModel>& models) const {
    QList<QNOption> options{{QString(), QStringLiteral("Engine's Current Language")}};
    if (const OndelModel* model = namedModel(draft.ondelModel, models))
        for (const QString& code : model->languages) options.append({code, languageName(code)});
    return options;
}

QString DictationProfileEditorModel::modelFooter(bool engineRunning) {
    return engineRunning ? QStringLiteral("The engine has one model at a time, so this switches it everywhere until another "
                                          "profile or the Speech Model page changes it.")
                         : QStringLiteral("Start the engine to list its models.");
}

QString DictationProfileEditorModel::shortcutModeTitle(TranscriptionShortcutMode mode) {
    switch (mode) {
    case TranscriptionShortcutMode::toggle: return QStringLiteral("Tap");
    case TranscriptionShortcutMode::pushToTalk: return QStringLiteral("Hold");
    case TranscriptionShortcutMode::hybrid: return QStringLiteral("Hold or Tap");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new mode is left out.
    return {};
}

// DictationProfilesModel::summary spells out the same three words in its own switch, so a renamed
// mode has to change in both places.
QString DictationProfileEditorModel::aiModeTitle(TranscriptionPostProcessingMode mode) {
    switch (mode) {
    case TranscriptionPostProcessingMode::raw: return QStringLiteral("Raw");
    case TranscriptionPostProcessingMode::light: return QStringLiteral("Correct");
    case TranscriptionPostProcessingMode::improve: return QStringLiteral("Improve");
    }
    return {};
}

QList<QNChoiceOption> DictationProfileEditorModel::behaviorOptions() {
    using M = TranscriptionShortcutMode;
    // Titles come from shortcutModeTitle() so that a choice reads the same wherever its mode is
    // named. The values are ints because they travel in a QVariant.
    return {{int(M::toggle), shortcutModeTitle(M::toggle), QStringLiteral("Tap to talk hands-free, tap again to finish"), std::nullopt, std::nullopt},
            {int(M::pushToTalk), shortcutModeTitle(M::pushToTalk), QStringLiteral("Hold to talk, let go to finish"), std::nullopt, std::nullopt},
            {int(M::hybrid), shortcutModeTitle(M::hybrid), QStringLiteral("Hold to talk, or tap to talk hands-free"),
             QStringLiteral("Recommended"), std::nullopt}};
}

QList<QNChoiceOption> DictationProfileEditorModel::aiModeOptions() {
    using M = TranscriptionPostProcessingMode;
    return {{int(M::raw), aiModeTitle(M::raw), QStringLiteral("Types what the engine heard, with no AI pass."), std::nullopt, std::nullopt},
            {int(M::light), aiModeTitle(M::light),
             QStringLiteral("Fixes punctuation, capitalization and filler words, keeping your wording."), std::nullopt, std::nullopt},
            {int(M::improve), aiModeTitle(M::improve), QStringLiteral("Structures the text using the active window, keeping your meaning."),
             std::nullopt, std::nullopt}};
}

QString DictationProfileEditorModel::languageName(const QString& code) { return OndelModelsModel::languageName(code); }
