#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One key combination tied to an application, a folder or a web site.
struct AppLauncherBinding {
    enum class Kind { application, folder, website };

    QString id;
    std::optional<quint16> keyCode;        // none: unbound
    std::optional<ModifierSet> modifiers;  // none: the default modifiers apply
    QString bundleId;                      // empty for folder shortcuts
    std::optional<QString> folderPath;     // may start with "~"
    std::optional<QString> websiteURL;
    std::optional<QByteArray> logoData;    // Base64 in JSON
    QString displayName;
    std::optional<QString> alias;

    // Member-wise, with the bundle identifier standing in for a missing id.
    static AppLauncherBinding make(std::optional<QString> id, std::optional<quint16> keyCode,
                                   std::optional<ModifierSet> modifiers, const QString& bundleId,
                                   const QString& displayName, std::optional<QString> folderPath = std::nullopt,
                                   std::optional<QString> websiteURL = std::nullopt,
                                   std::optional<QByteArray> logoData = std::nullopt,
                                   std::optional<QString> alias = std::nullopt);

    // A folder path wins over a web address; neither makes it an application binding.
    Kind kind() const;
    // Stored modifiers side-normalised, else Shift+Command for folders and Control+Option+Command otherwise.
    ModifierSet effectiveModifiers() const;

    static AppLauncherBinding fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const AppLauncherBinding&) const = default;
};

template <class Self, class F> void AppLauncherBinding::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"id"_s), self.id);
    f(u"keyCode"_s, self.keyCode);
    f(u"modifiers"_s, self.modifiers);
    f(Json::required(u"bundleId"_s), self.bundleId);
    f(u"folderPath"_s, self.folderPath);
    f(u"websiteURL"_s, self.websiteURL);
    f(u"logoData"_s, self.logoData);
    f(Json::required(u"displayName"_s), self.displayName);
    f(u"alias"_s, self.alias);
}

// The "applicationLauncher" section; both keys are required.
struct AppLauncherConfig {
    static QList<AppLauncherBinding> defaultBindings();

    bool enabled = true;
    QList<AppLauncherBinding> bindings = defaultBindings();

    static AppLauncherConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const AppLauncherConfig&) const = default;
};

template <class Self, class F> void AppLauncherConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"enabled"_s), self.enabled);
    f(Json::required(u"bindings"_s), self.bindings);
}
