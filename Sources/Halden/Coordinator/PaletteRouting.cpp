// Executed palette items: the coordinator's built-in actions and the hand-over to the owning module.
#include "Halden/Coordinator/ModuleCoordinator.h"

#include "HaldenCore/Palette/ActionPayload.h"
#include "ApplicationLauncher/ApplicationLauncherModule.h"
#include "ApplicationLauncher/FinderActions.h"
#include "CommandPalette/FileActions/FileActions.h"
#include "CommandPalette/CommandPaletteModule.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Web/WebURL.h"

#include <QPointer>
#include <QTimer>

using ActionPayload::after;

void ModuleCoordinator::openWebURL(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) m_environment.openURL(url);
}

void ModuleCoordinator::openSiteAddress(const std::optional<QUrl>& url) {
    if (!url) return;
    if (const auto refusal = WebURL::siteAddressRefusal(*url)) return HaldenHUD::shared().showError(*refusal);
    m_environment.openURL(*url);
}

void ModuleCoordinator::copyText(const QString& text) {
    m_environment.copyText(text);
    HaldenHUD::shared().showSuccess(QStringLiteral("Copied ") + text);
}

void ModuleCoordinator::sendFeedback() {
    if (!m_environment.presentFeedback) return;
    QPointer<ModuleCoordinator> self(this);
    auto present = m_environment.presentFeedback;
    QTimer::singleShot(feedbackDelayMs, [self, present] {
        present([self] {
            if (self && self->onShowSettings) self->onShowSettings();
        });
    });
}

void ModuleCoordinator::handlePaletteExecution(const QVariantMap& userInfo) {
    const QVariant moduleValue = userInfo.value(QStringLiteral("moduleId"));
    const QVariant actionValue = userInfo.value(QStringLiteral("actionId"));
    if (moduleValue.typeId() != QMetaType::QString || actionValue.typeId() != QMetaType::QString) return;
    const QString moduleId = moduleValue.toString();
    const QString actionId = actionValue.toString();
    m_environment.recordEvent(QStringLiteral("palette.") + moduleId + QLatin1Char('.') + actionId);

    if (moduleId == QLatin1String("quorlin")) {
        if (actionId == QLatin1String("settings.open") && onShowSettings) onShowSettings();
        else if (actionId == QLatin1String("settings.open.aiProcessing")) showSettings(QStringLiteral("aiProcessing"));
        else if (actionId == QLatin1String("feedback.send")) sendFeedback();
        return;
    }
    if (moduleId == QLatin1String("calculator")) {
        if (auto value = after(actionId, QStringLiteral("calculator.copy."))) copyText(*value);
        return;
    }
    if (moduleId == QLatin1String("webSearch")) {
        const QList<WebSearchSite> sites = currentConfig().webSearch.sites;
        if (auto payload = after(actionId, QStringLiteral("web.openURL."))) {
            if (auto url = WebURL::exactWebURLString(*payload)) openWebURL(*url);
        } else if (auto siteId = after(actionId, QStringLiteral("web.openSite."))) {
            for (const WebSearchSite& site : sites) {
                if (site.id != *siteId) continue;
                openSiteAddress(site.url(QString()));
                break;
            }
        } else if (auto search = after(actionId, QStringLiteral("web.open."))) {
            const QStringList parts = ActionPayload::splitOnce(*search, QLatin1Char('.'));
            if (parts.isEmpty()) return;
            const QString trigger = parts[0].toLower();
            std::optional<WebSearchSite> chosen;
            for (const WebSearchSite& site : sites)
                if (site.trigger.toLower() == trigger) { chosen = site; break; }
            if (!chosen) {
                WebSearchSite google;
                google.id = Json::newUuidText();
                google.trigger = QStringLiteral("google");
                google.displayName = QStringLiteral("Google");
                google.urlTemplate = ActionPayload::googleSearchTemplate;
                google.iconName = QStringLiteral("magnifyingglass");
                chosen = google;
            }
            openSiteAddress(chosen->url(parts.value(1)));
        }
        return;
    }
    if (moduleId == QLatin1String("fileSearch")) {
        if (auto folder = after(actionId, QStringLiteral("file.folder."))) {
            if (commandPaletteModule) commandPaletteModule->viewModel().drillIntoFolder(*folder);
        } else if (auto path = after(actionId, QStringLiteral("file.open."))) {
            if (!commandPaletteModule) return;
            if (m_fileActions) m_fileActions->open(*path);
        }
        return;
    }
    if (moduleId == QLatin1String("tasks")) {
        if (auto m = module(QStringLiteral("tasks"))) m->handleShortcut(actionId);
        return;
    }
    // Entries whose modules this build lacks do nothing; everything else goes to the module with that id.
    static const QStringList routedElsewhere{QStringLiteral("fileSearch")};
    if (routedElsewhere.contains(moduleId)) return;
    const auto m = module(moduleId);
    if (!m) return;
    if (const ModuleTable::Row* row = ModuleTable::row(moduleId); row && row->route) row->route(*this, m, actionId);
    else m->handleShortcut(actionId);
}

HaldenHUD& ModuleCoordinator::hud() { return m_environment.hud ? *m_environment.hud : HaldenHUD::shared(); }

void ModuleCoordinator::openTerminal(const QString& folder) {
    if (module(ApplicationLauncherModule::moduleId)) FinderActions::shared().openTerminal(folder);
}
