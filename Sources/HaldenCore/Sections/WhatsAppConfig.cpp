/*
 * Converts the "whatsapp" section and its contacts to and from JSON and supplies the texts and
 * palette data shown for it. The section's own keys come from the single list in fields(), while a
 * contact spells out its keys by hand in both directions. descriptor() embeds the document that
 * help() builds; paletteEntry() depends on neither.
 */
#include "HaldenCore/Sections/WhatsAppConfig.h"

using namespace Qt::StringLiterals;

WhatsAppContact WhatsAppContact::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    // The values fill the struct by position, in the order id, name, phone. All three are QString,
    // so reordering the members would swap them without a compile error.
    return {o.required<QString>(u"id"_s), o.required<QString>(u"name"_s), o.required<QString>(u"phone"_s)};
}

QJsonValue WhatsAppContact::toJson() const {
    return Json::Writer().set(u"id"_s, id).set(u"name"_s, name).set(u"phone"_s, phone);
}

WhatsAppConfig WhatsAppConfig::fromJson(const Json::Value& v) { return Json::readFields<WhatsAppConfig>(v); }

QJsonValue WhatsAppConfig::toJson() const { return Json::writeFields(*this); }

HelpDocument WhatsAppConfig::help() {
    static const HelpDocument document{
        u"whatsapp"_s,
        u"WhatsApp"_s,
        u"Open conversations with configured contacts directly from the command palette."_s,
        {
            {u"Contacts"_s,
             u"Add the people you write to most, each with a name and a phone number including the country code."_s},
            {u"Palette"_s, u"Type a contact's name and press Enter to open the conversation in WhatsApp."_s},
        },
    };
    return document;
}

IntegrationDescriptor WhatsAppConfig::descriptor() {
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"whatsapp"_s, u"WhatsApp"_s, IntegrationCategory::communication, u"message.fill"_s, std::nullopt, help(),
        u"Quickly message your contacts via WhatsApp directly from the command palette."_s);
    return d;
}

SectionPaletteEntry WhatsAppConfig::paletteEntry() {
    SectionPaletteEntry e{QStringLiteral("whatsapp"), QStringLiteral("WhatsApp Contacts"), QStringLiteral("Search contacts…"),
                          QStringLiteral("message.fill"), QStringLiteral("whatsappTrigger"), QStringLiteral("wa "), 7, std::nullopt};
    // Reads modeKey back from the entry filled just above, so the filter mode and its
    // general-search source share one key.
    e.source = GeneralSearchSourceEntry{GeneralSearchSource(e.modeKey), QStringLiteral("WhatsApp Contacts"), QStringLiteral("message"),
                                        QStringLiteral("Still available in its own filter mode."), e.modeKey,
                                        QStringLiteral("whatsapp"), 9};
    e.enteredFromGeneralSearch = true;
    e.completionWord = QStringLiteral("WhatsApp");
    return e;
}
