#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct AppLauncherBinding;

// One launcher shortcut target: an application (by desktop id), a folder or a web site.
struct AppBinding {
    QString id;
    std::optional<quint16> keyCode;
    std::optional<ModifierSet> modifiers; // none: the default of the binding's kind
    QString bundleId;
    std::optional<QString> folderPath;
    std::optional<QString> websiteURL;
    std::optional<QByteArray> logoData;
    QString displayName;
    std::optional<QString> alias;

    // Without an id the bundle identifier stands in.
    static AppBinding make(std::optional<QString> id, std::optional<quint16> keyCode,
                           std::optional<ModifierSet> modifiers, const QString& bundleId, const QString& displayName,
                           std::optional<QString> folderPath = std::nullopt,
                           std::optional<QString> websiteURL = std::nullopt,
                           std::optional<QByteArray> logoData = std::nullopt,
                           std::optional<QString> alias = std::nullopt);

    bool isFolder() const { return folderPath.has_value(); }
    bool isWebsite() const { return !folderPath && websiteURL.has_value(); }

    // The stored modifiers, else Command+Shift for folders and Control+Option+Command otherwise; side-normalised.
    ModifierSet effectiveModifiers() const;
    QString shortcutId() const { return QStringLiteral("appLauncher.") + id; }
    // "Ctrl+Alt+Super+S"; none without a key or for a key without a name.
    std::optional<QString> shortcutHint() const;

    // The eight default application bindings.
    static const QList<AppBinding>& defaults();

    static AppBinding from(const AppLauncherBinding& binding);
    AppLauncherBinding stored() const;

    // Keys in field order; optional keys only when present. "id", "bundleId" and "displayName" are required.
    static AppBinding fromJson(const Json::Value& v);
    QJsonValue toJson() const;

    bool operator==(const AppBinding&) const = default;
};

// A group of applications cycled by one trigger key. Declared with its JSON form; nothing acts on it.
enum class CycleMode { recentFirst, cycle };

template <> struct Json::EnumTraits<CycleMode> {
    static constexpr std::string_view name = "CycleMode";
    static constexpr std::array<std::pair<CycleMode, std::string_view>, 2> cases{{
        {CycleMode::recentFirst, "recentFirst"}, {CycleMode::cycle, "cycle"},
    }};
};

struct AppGroup {
    QString id;
    QString name;
    QStringList bundleIds;
    quint16 triggerKeyCode = 0;
    CycleMode mode = CycleMode::recentFirst;

    // All five keys are required.
    static AppGroup fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const AppGroup&) const = default;
};
