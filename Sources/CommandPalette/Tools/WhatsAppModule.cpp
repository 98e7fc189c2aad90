/*
 * Turns the configured contacts into palette rows and builds the two links that can open a chat.
 * Each row carries its phone number inside the action id, and whoever handles the action takes it
 * out again and passes it to appURL() or webURL(). The contacts come from the reader function on
 * each call, so the module keeps no copy that could go stale.
 */
#include "CommandPalette/Tools/WhatsAppModule.h"

#include "HaldenCore/Config/ConfigManager.h"

#include <QFile>
#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcWhatsApp, "com.quorlin.app.WhatsAppModule")

// The palette's resources live in this static library; referencing the initialiser keeps them linked in.
static void initialisePaletteResources() { Q_INIT_RESOURCE(ToolsResources); }

WhatsAppModule::WhatsAppModule(ConfigReader readConfig)
    : m_readConfig(readConfig ? std::move(readConfig) : ConfigReader([] { return ConfigManager::shared().config().whatsapp; })) {
    setEnabled(true);
}

void WhatsAppModule::activate() {
    qCInfo(lcWhatsApp, "WhatsApp module activated — %ld contacts loaded", long(m_readConfig().contacts.size()));
}

std::optional<QString> WhatsAppModule::logoPath() {
    // The resources must be registered before the existence check. The static keeps the first
    // result for the life of the process, a failed lookup included.
    static const std::optional<QString> path = []() -> std::optional<QString> {
        initialisePaletteResources();
        const QString resource = QStringLiteral(":/palette/whatsapp-logo.svg");
        if (!QFile::exists(resource)) return std::nullopt;
        return resource;
    }();
    return path;
}

QList<CommandItem> WhatsAppModule::commandPaletteItems() {
    if (!isEnabled()) return {};
    QList<CommandItem> items;
    for (const WhatsAppContact& contact : m_readConfig().contacts) {
        CommandItem item;
        item.id = QStringLiteral("whatsapp.contact.") + contact.id;
        item.title = contact.name;
        item.subtitle = QLatin1Char('+') + contact.phone;
        item.iconImagePath = logoPath();
        item.category = CommandItem::Category::web;
        item.moduleId = id();
        item.actionId = openActionPrefix + contact.phone;
        items << item;
    }
    return items;
}

namespace {
// Encoding the number first keeps its special characters inside the one value: "+49" becomes
// "%2B49", where a bare plus could be read as a space, and "&" cannot begin a second parameter.
QUrl withPhone(QUrl url, const QString& phone) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("phone"), QString::fromLatin1(QUrl::toPercentEncoding(phone)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}
} // namespace

QUrl WhatsAppModule::appURL(const QString& phone) {
    QUrl url;
    url.setScheme(QStringLiteral("whatsapp"));
    url.setHost(QStringLiteral("send"));
    return withPhone(url, phone);
}

QUrl WhatsAppModule::webURL(const QString& phone) {
    return withPhone(QUrl(QStringLiteral("https://web.whatsapp.com/send")), phone);
}
