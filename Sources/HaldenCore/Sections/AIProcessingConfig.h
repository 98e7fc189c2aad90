#pragma once

#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One configured AI provider; `id` is also the Keychain account of its API key.
struct AIProviderEntry {
    QString id;
    QString name;
    QString endpointURL;
    QStringList models;
    QString defaultModel;
    bool isActive = true;

    // The older single-model layout: one model that is both the list and the default.
    static AIProviderEntry withModel(const QString& id, const QString& name, const QString& endpointURL,
                                     const QString& model, bool isActive);

    static AIProviderEntry fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const AIProviderEntry&) const = default;
};

// One AI action, user-defined or built in; also stored as a file of its own.
struct CustomAIAction {
    QString id;
    QString displayName;
    QString actionDescription;
    QString systemPrompt;
    QString outputMode = QStringLiteral("replaceClipboard"); // kept as text; read through OutputMode
    std::optional<quint16> keyCode;
    std::optional<ModifierSet> modifiers; // the action has a shortcut only with both halves
    std::optional<QString> providerOverrideId;
    std::optional<QString> modelOverride;
    bool promptForInput = false;
    bool askQuestions = false;
    qint64 numberOfVersions = 1;
    std::optional<QStringList> constantIds; // none: every user constant; a list: only those listed

    static CustomAIAction fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const CustomAIAction&) const = default;
};

template <class Self, class F> void CustomAIAction::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"id"_s), self.id);
    f(Json::required(u"displayName"_s), self.displayName);
    f(u"actionDescription"_s, self.actionDescription);
    f(Json::required(u"systemPrompt"_s), self.systemPrompt);
    f(u"outputMode"_s, self.outputMode);
    f(u"keyCode"_s, self.keyCode);
    f(u"modifiers"_s, self.modifiers);
    f(u"providerOverrideId"_s, self.providerOverrideId);
    f(u"modelOverride"_s, self.modelOverride);
    f(u"promptForInput"_s, self.promptForInput);
    f(u"askQuestions"_s, self.askQuestions);
    f(u"numberOfVersions"_s, self.numberOfVersions);
    f(u"constantIds"_s, self.constantIds);
}

// A key-value pair handed to AI actions as context.
struct UserConstant {
    QString id;
    QString key;
    QString value;

    static UserConstant fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const UserConstant&) const = default;
};

template <class Self, class F> void UserConstant::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"id"_s), self.id);
    f(Json::required(u"key"_s), self.key);
    f(Json::required(u"value"_s), self.value);
}

// Constants the application computes itself.
enum class BuiltInConstantKey { date, time, home };

template <> struct Json::EnumTraits<BuiltInConstantKey> {
    static constexpr std::string_view name = "BuiltInConstantKey";
    static constexpr std::array<std::pair<BuiltInConstantKey, std::string_view>, 3> cases{{
        {BuiltInConstantKey::date, "date"}, {BuiltInConstantKey::time, "time"}, {BuiltInConstantKey::home, "home"},
    }};
};

QString label(BuiltInConstantKey key);    // the name the value is shown and handed over under
QString icon(BuiltInConstantKey key);     // a symbol name
QString subtitle(BuiltInConstantKey key); // one-line explanation for the settings
// Computed at every call: long date, short time (current locale and time zone), or the home folder.
QString resolvedValue(BuiltInConstantKey key);

// The "aiProcessing" section.
struct AIProcessingConfig {
    static QString defaultGlobalStyleRules();
    static QString defaultPaletteChatSystemPrompt();

    bool enabled = true;
    QList<AIProviderEntry> providers;
    std::optional<QString> defaultProviderId;
    QList<CustomAIAction> customActions;
    QList<UserConstant> userConstants;
    QStringList enabledBuiltInConstants; // raw texts; unknown ones are kept and ignored
    QString globalStyleRules = defaultGlobalStyleRules();
    bool enableAIChatInPalette = true;
    QString paletteChatSystemPrompt = defaultPaletteChatSystemPrompt();
    std::optional<QString> paletteChatProviderOverrideId;
    std::optional<QString> paletteChatModelOverride;
    bool pasteWhenNoSelection = true;
    bool keepResultInClipboard = false;
    bool autoCopyPreviewOutput = true;
    bool didUpgradeTerminalCommandsOutput = false;
    bool didUpgradeExplainInput = false;
    bool logRequests = false;

    // Drops the provider; a default that named it moves to the first active provider left (or none).
    void removeProvider(const QString& id);

    static AIProcessingConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    QJsonValue toJson() const;
    bool operator==(const AIProcessingConfig&) const = default;
};
