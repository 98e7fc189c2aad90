#include "Halden/Settings/WebSearch/WebSearchPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text webSearchRows[] = {
    {"webSearch.add", "Add Site", nullptr, S::webSearch, "plus.circle.fill", "add site web search bookmark url query trigger alias new"},
    {"webSearch.reset", "Reset Sites", "Restore the default site list.", S::webSearch, "arrow.counterclockwise", "reset sites defaults web search restore"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> WebSearchPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(webSearchRows);
}
