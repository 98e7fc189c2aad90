#pragma once

#include "HaldenCore/Sections/SearchConfig.h"
#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QList>
#include <QString>

// One contact the palette offers; all three keys are required.
struct WhatsAppContact {
    QString id;
    QString name;
    QString phone; // as entered

    static WhatsAppContact fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const WhatsAppContact&) const = default;
};

// The "whatsapp" section.
struct WhatsAppConfig {
    bool enabled = false;
    QList<WhatsAppContact> contacts;

    static WhatsAppConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    // Its palette filter mode and general-search source.
    static SectionPaletteEntry paletteEntry();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const WhatsAppConfig&) const = default;
};

template <class Self, class F> void WhatsAppConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"contacts"_s, self.contacts);
}
