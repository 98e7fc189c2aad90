/*
 * Supplies the WhatsApp section's search rows and its settings window entry. The entry carries a
 * function that builds the pane and a pointer to searchRows, so the window can list and search the
 * section before any pane exists.
 */
#include "Halden/Settings/Integrations/WhatsAppPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text whatsappRows[] = {
    {"whatsapp.contacts", "Contacts", nullptr, SettingsSections::whatsapp, "person.crop.circle", "whatsapp contacts contact people no contacts delete"},
    {"whatsapp.add", "Add Contact", nullptr, SettingsSections::whatsapp, "person.crop.circle.badge.plus", "whatsapp add contact name phone number"},
    {"whatsapp.import", "Import from Contacts", "Skips numbers you already have.", SettingsSections::whatsapp, "person.crop.circle.badge.plus", "whatsapp import contacts address book evolution phone numbers"},
    {"whatsapp.trigger", "Palette Trigger", nullptr, SettingsSections::whatsapp, "text.cursor", "whatsapp palette trigger wa message chat"},
};
// clang-format on

} // namespace

// Both arguments are ignored because the rows are a fixed table, the same for every configuration.
QList<SettingsSearchResult> WhatsAppPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(whatsappRows);
}

SettingsPaneEntry WhatsAppPane::entry() {
    // The pane is created without a parent, so the caller has to take it over. This constructor
    // leaves the address book to the registry.
    return {SettingsSections::whatsapp, "WhatsApp", "message.fill", "whatsapp", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) { return new WhatsAppPane(c.configManager); },
            WhatsAppPane::searchRows};
}
