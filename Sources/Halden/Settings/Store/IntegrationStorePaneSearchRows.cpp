/*
 * Supplies the settings search with one fixed row for the store itself, followed by one row for
 * each integration offered on this system. The rows come from the catalogue alone: the
 * configuration and shortcut arguments are ignored, so installed and uninstalled integrations are
 * both found.
 */
#include "Halden/Settings/Store/IntegrationStorePane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "Halden/Settings/Store/IntegrationStoreModel.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text storeRows[] = {
    {"integrationStore.install", "Install Integrations", nullptr, S::integrationStore, "puzzlepiece.extension", "install integrations integration store enable disable add-ons extensions plugins categories"},
};
// clang-format on

} // namespace

// Its row, and one per integration the store offers here, where it is installed.
QList<SettingsSearchResult> IntegrationStorePane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    QList<SettingsSearchResult> rows = SettingsPaneSearchRows::rows(storeRows);
    for (const IntegrationDescriptor& d : IntegrationStoreModel::offeredDescriptors()) {
        SettingsSearchResult r;
        // The prefix sets these ids apart from the integration's bare id: an id "x" becomes
        // "integrationStore.x".
        r.id = QStringLiteral("integrationStore.") + d.id;
        r.title = d.name;
        r.subtitle = d.description;
        r.iconSystemName = d.icon;
        r.keywords = QStringLiteral("install integration");
        rows << r;
    }
    return rows;
}
