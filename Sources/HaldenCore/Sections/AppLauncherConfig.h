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
    bool operator==(const AppLauncherBinding&) const = default;
};

// The "applicationLauncher" section; both keys are required.
struct AppLauncherConfig {
    static QList<AppLauncherBinding> defaultBindings();

    bool enabled = true;
    QList<AppLauncherBinding> bindings = defaultBindings();

    static AppLauncherConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const AppLauncherConfig&) const = default;
};
