/*
 * Checks how configured contacts become palette rows and how a phone number ends up in the
 * addresses that open a chat. The module asks a function for its configuration, so tests hand it a
 * lambda over a local value that they can change between calls.
 */
#include "CommandPalette/Tools/WhatsAppModule.h"

#include <QFile>
#include <QSvgRenderer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

WhatsAppConfig configWith(QList<WhatsAppContact> contacts) {
    WhatsAppConfig config;
    config.enabled = true;
    config.contacts = std::move(contacts);
    return config;
}

} // namespace

TEST(WhatsAppModule, OneItemPerContactInConfiguredOrder) {
    WhatsAppConfig config = configWith({{QStringLiteral("c1"), QStringLiteral("Team"), QStringLiteral("123456")},
                                        {QStringLiteral("c2"), QStringLiteral("Mum"), QStringLiteral("+49 151 22")}});
    // Captured by reference, so the removal further down reaches the module without building it
    // again.
    WhatsAppModule module([&] { return config; });
    QList<CommandItem> items = module.commandPaletteItems();
    ASSERT_EQ(items.size(), 2);
    const CommandItem& team = items[0];
    EXPECT_EQ(team.id, QStringLiteral("whatsapp.contact.c1"));
    EXPECT_EQ(team.title, QStringLiteral("Team"));
    // The subtitle puts a plus before the stored number, while the action id keeps the number as
    // stored.
    EXPECT_EQ(team.subtitle, QStringLiteral("+123456"));
    EXPECT_EQ(team.actionId, QStringLiteral("whatsapp.open.123456"));
    EXPECT_EQ(team.moduleId, QStringLiteral("whatsapp"));
    EXPECT_EQ(team.category, CommandItem::Category::web);
    EXPECT_EQ(team.iconSystemName, std::nullopt);
    EXPECT_TRUE(team.keywords.isEmpty());
    // a hand-edited phone passes through unchanged
    EXPECT_EQ(items[1].subtitle, QStringLiteral("++49 151 22"));
    EXPECT_EQ(items[1].actionId, QStringLiteral("whatsapp.open.+49 151 22"));

    // contacts are read afresh on every call
    config.contacts.removeFirst();
    items = module.commandPaletteItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, QStringLiteral("Mum"));
}

TEST(WhatsAppModule, EmptyWhenDisabledOrWithoutContacts) {
    const WhatsAppConfig config = configWith({{QStringLiteral("c1"), QStringLiteral("Team"), QStringLiteral("1")}});
    WhatsAppModule module([&] { return config; });
    // The configuration still says enabled, so the module's own switch alone is enough to empty
    // the list.
    module.setEnabled(false);
    EXPECT_TRUE(module.commandPaletteItems().isEmpty());
    WhatsAppModule empty([] { return configWith({}); });
    EXPECT_TRUE(empty.commandPaletteItems().isEmpty());
}

TEST(WhatsAppModule, LogoIsAResourceThatRenders) {
    const auto path = WhatsAppModule::logoPath();
    ASSERT_TRUE(path);
    EXPECT_TRUE(QFile::exists(*path));
    // An existing file may still be broken, so the logo is also parsed as SVG.
    QSvgRenderer renderer(*path);
    EXPECT_TRUE(renderer.isValid());
    const WhatsAppConfig config = configWith({{QStringLiteral("c1"), QStringLiteral("Team"), QStringLiteral("1")}});
    WhatsAppModule module([&] { return config; });
    EXPECT_EQ(module.commandPaletteItems()[0].iconImagePath, path);
}

TEST(WhatsAppModule, AddressesEncodeThePhoneNumber) {
    // The plus, space, ampersand and equals sign all have a meaning in a query. Left bare,
    // "&text=hi" would become a second parameter, so the test expects a single phone item and the
    // escapes %2B, %20, %26 and %3D.
    const QUrl app = WhatsAppModule::appURL("+49 170&text=hi");
    EXPECT_EQ(app.scheme(), "whatsapp");
    EXPECT_EQ(app.host(), "send");
    EXPECT_EQ(QUrlQuery(app).queryItems(QUrl::FullyDecoded),
              (QList<std::pair<QString, QString>>{{"phone", "+49 170&text=hi"}}));
    EXPECT_EQ(app.toString(QUrl::FullyEncoded), "whatsapp://send?phone=%2B49%20170%26text%3Dhi");

    const QUrl web = WhatsAppModule::webURL("12345");
    EXPECT_EQ(web.scheme(), "https");
    EXPECT_EQ(web.path(), "/send");
    EXPECT_EQ(QUrlQuery(web).queryItemValue("phone"), "12345");
}
