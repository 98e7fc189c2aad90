#include "Halden/Settings/Integrations/YourlsPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text yourlsRows[] = {
    {"yourls.baseURL", "Base URL", nullptr, S::yourls, "link", "yourls base url address short link shortener server"},
    {"yourls.signature", "API Signature", nullptr, S::yourls, "key.fill", "yourls api signature secret token keyring"},
    {"yourls.connection", "Connection", nullptr, S::yourls, "checkmark.circle", "yourls connection test save connected"},
    {"yourls.shorten", "Shorten Selected URL", nullptr, S::yourls, "link", "yourls shorten selected url shortcut shortcuts"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> YourlsPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(yourlsRows);
}
