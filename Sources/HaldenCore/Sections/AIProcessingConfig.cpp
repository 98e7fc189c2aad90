/*
 * Turns the AI text processing settings into JSON and back, and supplies the default texts, help
 * and descriptor that go with them. The section's fromJson() and toJson() carry the providers,
 * actions and constants as nested values, each type with its own pair of methods. Reading accepts
 * older content too, so reading and then saving brings it to the present layout. The code also
 * picks a new default provider when the current one is removed, and works out built-in constants
 * at the moment they are asked for.
 */
#include "HaldenCore/Sections/AIProcessingConfig.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QTime>

using namespace Qt::StringLiterals;

// --- provider entry -----------------------------------------------------------------------------

AIProviderEntry AIProviderEntry::withModel(const QString& id, const QString& name, const QString& endpointURL,
                                           const QString& model, bool isActive) {
    // The braces fill the fields in their declared order, so reordering the struct could swap
    // texts without a compile error. The one model becomes both the whole list and the default,
    // which keeps the default within the list.
    return {id, name, endpointURL, QStringList{model}, model, isActive};
}

// The list and the default model are settled separately. {"model": "a"} gives the list [a] with
// default a; {"models": ["a", "b"]} gives default a; {"models": ["a"], "model": "b"} keeps the
// list [a] but takes b as default.
AIProviderEntry AIProviderEntry::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    AIProviderEntry e;
    e.id = o.required<QString>(u"id"_s);
    e.name = o.required<QString>(u"name"_s);
    e.endpointURL = o.required<QString>(u"endpointURL"_s);
    // An entry without this key counts as active, so removeProvider() can choose it as the new
    // default.
    e.isActive = o.value(u"isActive"_s, true);
    // The older layout kept one model under "model"; it fills whichever of the two keys is missing.
    if (auto models = o.optional<QStringList>(u"models"_s)) {
        e.models = *models;
    } else if (auto legacy = o.optional<QString>(u"model"_s)) {
        e.models = QStringList{*legacy};
    }
    if (auto defaultModel = o.optional<QString>(u"defaultModel"_s)) {
        e.defaultModel = *defaultModel;
    } else if (auto legacy = o.optional<QString>(u"model"_s)) {
        e.defaultModel = *legacy;
    } else {
        // Runs after the list is filled, since it takes the list's first model. The check is
        // needed because first() must not be called on an empty list; the default is then an empty
        // text.
        e.defaultModel = e.models.isEmpty() ? QString() : e.models.first();
    }
    return e;
}

// Writes only "models" and "defaultModel", never the single "model" key, so an entry of the older
// layout is converted by its next save.
QJsonValue AIProviderEntry::toJson() const {
    return Json::Writer()
        .set(u"id"_s, id)
        .set(u"name"_s, name)
        .set(u"endpointURL"_s, endpointURL)
        .set(u"models"_s, models)
        .set(u"defaultModel"_s, defaultModel)
        .set(u"isActive"_s, isActive);
}

// --- action -------------------------------------------------------------------------------------

CustomAIAction CustomAIAction::fromJson(const Json::Value& v) { return Json::readFields<CustomAIAction>(v); }

// No key is spelled out here: writeFields() and the readFields() call in fromJson() both work from
// the type itself, so the two directions need no separate lists in this code.
QJsonValue CustomAIAction::toJson() const { return Json::writeFields(*this); }

// --- user constant ------------------------------------------------------------------------------

UserConstant UserConstant::fromJson(const Json::Value& v) { return Json::readFields<UserConstant>(v); }

QJsonValue UserConstant::toJson() const { return Json::writeFields(*this); }

// --- built-in constants -------------------------------------------------------------------------

namespace {

// The braces in info() fill these by position. All three are texts, so a swapped pair would
// compile and show up only on screen.
struct BuiltInConstantInfo {
    QString label;
    QString icon;
    QString subtitle;
};

// The single place for a key's texts, from which label(), icon() and subtitle() each take one. The
// switch has no default, so a compiler that warns about unhandled enumerators can point out a key
// added without its texts.
BuiltInConstantInfo info(BuiltInConstantKey key) {
    switch (key) {
    case BuiltInConstantKey::date: return {u"Date"_s, u"calendar"_s, u"Today's date"_s};
    case BuiltInConstantKey::time: return {u"Time"_s, u"clock"_s, u"Current time"_s};
    case BuiltInConstantKey::home: return {u"Home"_s, u"house"_s, u"Home directory path"_s};
    }
    // Reached only for a value without a case above; the three texts are then empty.
    return {};
}

} // namespace

QString label(BuiltInConstantKey key) { return info(key).label; }
QString icon(BuiltInConstantKey key) { return info(key).icon; }
QString subtitle(BuiltInConstantKey key) { return info(key).subtitle; }

// Computed afresh on each call, so two calls can differ around midnight or a change of minute. A
// caller that needs one value in several places has to keep the result.
QString resolvedValue(BuiltInConstantKey key) {
    // The application's default locale, which decides how the date and time are written.
    const QLocale locale;
    switch (key) {
    case BuiltInConstantKey::date: return locale.toString(QDate::currentDate(), QLocale::LongFormat);
    case BuiltInConstantKey::time: return locale.toString(QTime::currentTime(), QLocale::ShortFormat);
    case BuiltInConstantKey::home: return QDir::homePath();
    }
    return {};
}

// --- section ------------------------------------------------------------------------------------

QString AIProcessingConfig::defaultGlobalStyleRules() {
    return u"Never use em dashes (\u2014) or semicolons. Use plain punctuation (commas, periods, colons) instead."_s;
}

QString AIProcessingConfig::defaultPaletteChatSystemPrompt() {
    return u"You are a helpful assistant integrated into a productivity app on the user's Linux desktop. Answer concisely in a few sentences. Use plain text formatting."_s;
}

namespace {
// The default of earlier versions, written to every file; the user never chose it, so it follows the default.
const QString formerPaletteChatSystemPrompt =
    u"You are a helpful assistant integrated into a macOS productivity app. Answer concisely in a few sentences. Use plain text formatting."_s;
} // namespace

// Starts from a section with the struct's own defaults and lays the stored values over it. A new
// field needs a line here and one in toJson() under the same key, or its value is lost between
// saving and loading.
AIProcessingConfig AIProcessingConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    AIProcessingConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"providers"_s, c.providers);
    // Read as an optional, so that no default provider stays distinct from an empty id. The two
    // palette chat overrides below are read the same way.
    c.defaultProviderId = o.optional<QString>(u"defaultProviderId"_s);
    o.read(u"customActions"_s, c.customActions);
    o.read(u"userConstants"_s, c.userConstants);
    o.read(u"enabledBuiltInConstants"_s, c.enabledBuiltInConstants);
    o.read(u"globalStyleRules"_s, c.globalStyleRules);
    o.read(u"enableAIChatInPalette"_s, c.enableAIChatInPalette);
    o.read(u"paletteChatSystemPrompt"_s, c.paletteChatSystemPrompt);
    // Has to follow the read of the prompt. The match is exact: a former default the user changed
    // by even one character counts as their own text and stays. The replacement is made in memory
    // and reaches the file with the next save.
    if (c.paletteChatSystemPrompt == formerPaletteChatSystemPrompt) c.paletteChatSystemPrompt = defaultPaletteChatSystemPrompt();
    c.paletteChatProviderOverrideId = o.optional<QString>(u"paletteChatProviderOverrideId"_s);
    c.paletteChatModelOverride = o.optional<QString>(u"paletteChatModelOverride"_s);
    o.read(u"pasteWhenNoSelection"_s, c.pasteWhenNoSelection);
    o.read(u"keepResultInClipboard"_s, c.keepResultInClipboard);
    o.read(u"autoCopyPreviewOutput"_s, c.autoCopyPreviewOutput);
    o.read(u"didUpgradeTerminalCommandsOutput"_s, c.didUpgradeTerminalCommandsOutput);
    o.read(u"didUpgradeExplainInput"_s, c.didUpgradeExplainInput);
    o.read(u"logRequests"_s, c.logRequests);
    return c;
}

QJsonValue AIProcessingConfig::toJson() const {
    return Json::Writer()
        .set(u"enabled"_s, enabled)
        .set(u"providers"_s, providers)
        .set(u"defaultProviderId"_s, defaultProviderId)
        .set(u"customActions"_s, customActions)
        .set(u"userConstants"_s, userConstants)
        .set(u"enabledBuiltInConstants"_s, enabledBuiltInConstants)
        .set(u"globalStyleRules"_s, globalStyleRules)
        .set(u"enableAIChatInPalette"_s, enableAIChatInPalette)
        .set(u"paletteChatSystemPrompt"_s, paletteChatSystemPrompt)
        .set(u"paletteChatProviderOverrideId"_s, paletteChatProviderOverrideId)
        .set(u"paletteChatModelOverride"_s, paletteChatModelOverride)
        .set(u"pasteWhenNoSelection"_s, pasteWhenNoSelection)
        .set(u"keepResultInClipboard"_s, keepResultInClipboard)
        .set(u"autoCopyPreviewOutput"_s, autoCopyPreviewOutput)
        .set(u"didUpgradeTerminalCommandsOutput"_s, didUpgradeTerminalCommandsOutput)
        .set(u"didUpgradeExplainInput"_s, didUpgradeExplainInput)
        .set(u"logRequests"_s, logRequests);
}

// With A (default), B (inactive) and C (active), removing A makes C the default, while removing B
// leaves A in place.
void AIProcessingConfig::removeProvider(const QString& id) {
    providers.removeIf([&](const AIProviderEntry& p) { return p.id == id; });
    // An unset default equals no id, so it stays unset here; removing a provider never introduces
    // a default where there was none.
    if (defaultProviderId != id) return;
    // Cleared before the search, so that the default ends up unset when no active provider is
    // left, instead of naming the removed one.
    defaultProviderId.reset();
    // List order decides: the first active entry wins.
    for (const AIProviderEntry& p : providers)
        if (p.isActive) {
            defaultProviderId = p.id;
            break;
        }
}

HelpDocument AIProcessingConfig::help() {
    // Built on the first call and kept for the life of the program. Callers get a copy, so
    // changing theirs leaves this one as it is.
    static const HelpDocument document{
        u"aiProcessing"_s,
        u"AI Text Processing"_s,
        u"Transform selected text with configured language-model providers and reusable actions."_s,
        {
            {u"Getting started"_s,
             u"Connect at least one provider and pick its model. Then select text in any app and press an action's "
             "shortcut, or choose the action in the command palette."_s},
            {u"API keys"_s,
             u"API keys are stored in the keyring, never in the configuration file. Each provider keeps its own key, "
             "which you can replace or remove at any time."_s},
            {u"ChatGPT plan"_s,
             u"Sign in with your ChatGPT account to use the models of your plan without an API key. The sign-in opens "
             "in your browser and returns to Quorlin when it is done. It needs the OAuth client ID that OpenAI issued "
             "for the application, entered under AI Setup > Advanced; until one is set, ChatGPT is not offered and "
             "OpenAI works with an API key."_s},
            {u"OpenRouter"_s,
             u"OpenRouter gives one key for models from many vendors. Sign in with OpenRouter in your browser to "
             "create a key for Quorlin, or paste a key you already have."_s},
            {u"Using actions"_s,
             u"An action sends the selected text with its instructions to the provider. The result replaces the "
             "selection, opens in a preview to read and copy, or comes with a short explanation. When nothing is "
             "selected, the action works on the clipboard text."_s},
            {u"Customization"_s,
             u"Create your own actions with a prompt, an output mode, a shortcut and, if you like, their own provider "
             "and model. Constants hand details such as your name, role or language to actions, and the style rules "
             "are added to every action's prompt."_s},
        },
    };
    return document;
}

IntegrationDescriptor AIProcessingConfig::descriptor() {
    // The first call also builds the help document through help(). The id and title are the same
    // texts as there and have to be changed in both places.
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"aiProcessing"_s, u"AI Text Processing"_s, IntegrationCategory::ai, u"sparkles"_s, std::nullopt, help(),
        u"Process selected text with LLM providers like OpenAI, Anthropic, and Ollama. Define custom actions and style "
        "rules."_s);
    return d;
}
