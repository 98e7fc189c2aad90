/*
 * Builds the integration store entries and maps each category to an icon name. The sections'
 * descriptor() functions call make(), which adds the author, version and can-disable values they
 * share.
 */
#include "HaldenCore/Sections/IntegrationDescriptor.h"

using namespace Qt::StringLiterals;

QString icon(IntegrationCategory category) {
    switch (category) {
    case IntegrationCategory::ai: return u"sparkles"_s;
    case IntegrationCategory::developer: return u"hammer"_s;
    case IntegrationCategory::communication: return u"message"_s;
    case IntegrationCategory::productivity: return u"bolt"_s;
    case IntegrationCategory::display: return u"display"_s;
    case IntegrationCategory::home: return u"house"_s;
    }
    return {};
}

IntegrationDescriptor IntegrationDescriptor::make(const QString& id, const QString& name, IntegrationCategory category,
                                                const QString& icon, std::optional<QString> externalAppName,
                                                HelpDocument help, const QString& description) {
    // Aggregate initialisation goes by position, so these values must follow the field order of
    // the struct: description stands third here although it is the last parameter.
    return {id, name, description, icon, category, u"Quorlin"_s, u"1.0"_s, true, std::move(externalAppName),
            std::move(help)};
}
