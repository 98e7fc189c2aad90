#include "Halden/Settings/WebSearch/WebSearchPaneModel.h"

#include "HaldenCore/Core/TextTrim.h"


namespace WebSearchPaneModel {

namespace {
bool isBlank(const QString& text) { return TextTrim::spacesAndTabs(text).isEmpty(); }
} // namespace

WebSearchSite newSite() {
    WebSearchSite site;
    site.id = Json::newUuidText();
    site.iconName = QStringLiteral("globe");
    return site;
}

bool isSaveDisabled(const WebSearchSite& site) {
    if (isBlank(site.displayName) || isBlank(site.urlTemplate)) return true;
    return site.isSearchSite() && isBlank(site.trigger);
}

WebSearchSite savedSite(WebSearchSite site) {
    if (site.isSearchSite()) return site;
    const QString trimmed = TextTrim::spacesAndTabs(site.urlTemplate).toString();
    const QString lower = trimmed.toLower();
    if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")))
        site.urlTemplate = QStringLiteral("https://") + trimmed;
    return site;
}

bool showsTriggerField(const WebSearchSite& site) { return site.isSearchSite(); }

QString triggerFooter(const QString& webTrigger, const QString& trigger) {
    return QStringLiteral("Type ") + webTrigger + (trigger.isEmpty() ? QStringLiteral("trigger") : trigger) +
           QStringLiteral(" followed by your query.");
}

QString listFooter(const QString& webTrigger) {
    return QStringLiteral("A URL with {query} becomes a search site: type ") + webTrigger +
           QStringLiteral("yt cats to search YouTube. Other sites open directly.");
}

QString aliasFieldText(const WebSearchSite& site) { return site.alias.value_or(QString()); }

std::optional<QString> aliasFromField(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<QString> triggerLine(const QString& webTrigger, const WebSearchSite& site) {
    if (!site.isSearchSite()) return std::nullopt;
    return webTrigger + site.trigger;
}

void setShortcut(WebSearchSite& site, std::optional<quint16> keyCode, ModifierSet modifiers) {
    site.keyCode = keyCode;
    site.modifiers = modifiers.sideNormalized();
}

void append(QList<WebSearchSite>& sites, const WebSearchSite& site) { sites.append(site); }

bool replace(QList<WebSearchSite>& sites, const WebSearchSite& saved) {
    for (WebSearchSite& site : sites)
        if (site.id == saved.id) {
            site = saved;
            return true;
        }
    return false;
}

void remove(QList<WebSearchSite>& sites, const QString& id) {
    sites.removeIf([&](const WebSearchSite& site) { return site.id == id; });
}

QString rowId(const WebSearchSite& site) { return QStringLiteral("web.") + site.id; }

} // namespace WebSearchPaneModel
