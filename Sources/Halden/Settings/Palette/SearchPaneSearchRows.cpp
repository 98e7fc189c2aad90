/*
 * Builds the pane's entries for the settings search in three runs: the listed sources, the fixed
 * table, then the trigger fields. Sources and triggers come from the same model functions that
 * describe the pane's contents, so a new source or trigger gets its row without a change here. Of
 * the inputs only the configuration matters, and only for the sources; the shortcut overrides are
 * ignored.
 */
#include "Halden/Settings/Palette/SearchPane.h"

#include "Halden/Settings/Palette/SearchPaneModel.h"
#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "HaldenCore/Config/HaldenConfig.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text fixedRows[] = {
    {"search.minLength", "Search Files After", "Skip the file index until the query is at least this long.", S::search, "textformat.size", "search files after minimum length characters file index query"},
    {"search.deepSearch", "Auto Deep File Search", nullptr, S::search, "arrow.triangle.2.circlepath", "auto deep file search retry nothing found"},
    {"search.filterHints", "Show Filter Hints", nullptr, S::search, "rectangle.grid.2x2", "filter hints cards idle mode palette"},
    {"search.rememberPosition", "Remember Position", nullptr, S::search, "arrow.up.and.down.and.arrow.left.and.right", "remember palette position drag reopen"},
    {"search.askAI", "Ask AI", "Ask AI in Search", S::search, "sparkles", "ask ai in search instant answer chat results"},
    {"search.aiChat", "Prompt and Provider", nullptr, S::search, "slider.horizontal.3", "ask ai prompt provider model system prompt answer"},
    {"search.calculator", "Calculator", "Inline Calculator", S::search, "equal.circle", "calculator inline sum math result"},
    {"search.decimalSeparator", "Decimal Separator", nullptr, S::search, "number", "decimal separator dot comma calculator"},
    {"search.autoConvert", "Auto-Detect Unit Conversion", nullptr, S::search, "arrow.left.arrow.right.circle", "unit conversion convert miles celsius calculator"},
    {"search.showLogo", "Show Logo", nullptr, S::search, "app.dashed", "show logo search bar palette"},
    {"search.triggers", "Filter Triggers", nullptr, S::search, "command", "filter triggers trigger mode prefix character commands apps clipboard ai files web"},
    {"search.reset", "Reset Search Settings", nullptr, S::search, "arrow.counterclockwise", "reset search settings defaults triggers restore"},
};
// clang-format on

} // namespace

// Its fixed rows, a row per listed general-search source and per trigger field.
QList<SettingsSearchResult> SearchPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    QList<SettingsSearchResult> rows;
    // A source whose gate is closed gets no row. One that is merely switched off still does,
    // because availableSources does not look at the disabled set, so its switch can be found and
    // turned on again.
    for (GeneralSearchSource source : SearchPaneModel::availableSources(config)) {
        SettingsSearchResult r;
        // The id is built from the raw value, not the title, so rewording a display name leaves it
        // unchanged.
        r.id = QStringLiteral("search.source.") + source.rawValue();
        r.title = displayName(source);
        r.iconSystemName = iconName(source);
        r.keywords = QStringLiteral("general search source");
        rows << r;
    }
    SettingsPaneSearchRows::append(rows, fixedRows);
    for (const SearchPaneModel::TriggerFieldEntry& entry : SearchPaneModel::triggerFields()) {
        SettingsSearchResult r;
        // Here the id does come from the label: "Commands" gives "search.trigger.commands".
        // Changing a label therefore changes its id, and labels must differ by more than case to
        // stay unique.
        r.id = QStringLiteral("search.trigger.") + entry.label.toLower();
        r.title = entry.label;
        r.iconSystemName = entry.symbol;
        r.keywords = QStringLiteral("filter trigger mode prefix");
        rows << r;
    }
    return rows;
}
