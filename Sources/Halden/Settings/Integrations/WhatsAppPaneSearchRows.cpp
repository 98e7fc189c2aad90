#include "Halden/Settings/Integrations/WhatsAppPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text whatsappRows[] = {
    {"whatsapp.contacts", "Contacts", nullptr, S::whatsapp, "person.crop.circle", "whatsapp contacts contact people no contacts delete"},
    {"whatsapp.add", "Add Contact", nullptr, S::whatsapp, "person.crop.circle.badge.plus", "whatsapp add contact name phone number"},
    {"whatsapp.import", "Import from Contacts", "Skips numbers you already have.", S::whatsapp, "person.crop.circle.badge.plus", "whatsapp import contacts address book evolution phone numbers"},
    {"whatsapp.trigger", "Palette Trigger", nullptr, S::whatsapp, "text.cursor", "whatsapp palette trigger wa message chat"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> WhatsAppPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(whatsappRows);
}
