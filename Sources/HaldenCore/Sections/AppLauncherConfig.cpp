#include "HaldenCore/Sections/AppLauncherConfig.h"

#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/Workspace.h"

using namespace Qt::StringLiterals;

AppLauncherBinding AppLauncherBinding::make(std::optional<QString> id, std::optional<quint16> keyCode,
                                            std::optional<ModifierSet> modifiers, const QString& bundleId,
                                            const QString& displayName, std::optional<QString> folderPath,
                                            std::optional<QString> websiteURL, std::optional<QByteArray> logoData,
                                            std::optional<QString> alias) {
    return {id.value_or(bundleId), keyCode, modifiers, bundleId, std::move(folderPath), std::move(websiteURL),
            std::move(logoData), displayName, std::move(alias)};
}

AppLauncherBinding::Kind AppLauncherBinding::kind() const {
    if (folderPath) return Kind::folder;
    if (websiteURL) return Kind::website;
    return Kind::application;
}

ModifierSet AppLauncherBinding::effectiveModifiers() const {
    if (modifiers) return modifiers->sideNormalized();
    if (folderPath) return ModifierSet::shift | ModifierSet::command;
    return ModifierSet::control | ModifierSet::option | ModifierSet::command;
}

AppLauncherBinding AppLauncherBinding::fromJson(const Json::Value& v) { return Json::readFields<AppLauncherBinding>(v); }

QJsonValue AppLauncherBinding::toJson() const { return Json::writeFields(*this); }

QList<AppLauncherBinding> AppLauncherConfig::defaultBindings() {
    static const QList<AppLauncherBinding> bindings = [] {
        const auto app = [](const QString& bundleId, quint16 keyCode, const QString& name) {
            return AppLauncherBinding::make(std::nullopt, keyCode, std::nullopt, bundleId, name);
        };
        // The applications the desktop has chosen for each task; C is the window module's centre key.
        return QList<AppLauncherBinding>{
            app(DesktopRoles::webBrowser, KeyCode::b, u"Web Browser"_s),
            app(DesktopRoles::fileManager, KeyCode::f, u"File Manager"_s),
            app(DesktopRoles::terminal, KeyCode::t, u"Terminal"_s),
            app(DesktopRoles::textEditor, KeyCode::e, u"Text Editor"_s),
            app(DesktopRoles::mail, KeyCode::m, u"Mail"_s),
            app(DesktopRoles::calendar, KeyCode::a, u"Calendar"_s),
            app(DesktopRoles::settings, KeyCode::p, u"Settings"_s),
        };
    }();
    return bindings;
}

AppLauncherConfig AppLauncherConfig::fromJson(const Json::Value& v) { return Json::readFields<AppLauncherConfig>(v); }

QJsonValue AppLauncherConfig::toJson() const { return Json::writeFields(*this); }
