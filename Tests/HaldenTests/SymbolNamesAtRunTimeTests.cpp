// Every symbol name the running application hands to the kit, collected where it is produced (palette items for
// a table of queries, toggles and devices in every state, error kinds, settings tables), has a real glyph.
#include "AITextProcessing/AIErrorContent.h"
#include "HaldenCore/Config/SearchSources.h"
#include "ApplicationLauncher/ApplicationLauncherModule.h"
#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/Integrations/HomeAssistantCatalog.h"
#include "CommandPalette/PaletteResultRow.h"
#include "CommandPalette/PaletteViewModel.h"
#include "CommandPalette/Tools/QuickToggles.h"
#include "Halden/Coordinator/AIWiring.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/Files/IndexStatusModel.h"
#include "Halden/Settings/Palette/SearchPaneModel.h"
#include "Halden/Settings/SettingsSection.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Sections/FinderConfig.h"
#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Sections/SearchConfig.h"
#include "HaldenCore/Sections/WebSearchConfig.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "EverySectionOn.h"
#include "Support/ExpectedLog.h"
#include "Support/HeadlessStart.h"
#include "Support/TestFolders.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// name -> where it was met first
using Names = QMap<QString, QString>;

void add(Names& names, const std::optional<QString>& name, const QString& where) {
    if (name && !name->isEmpty() && !names.contains(*name)) names.insert(*name, where);
}

void addItems(Names& names, const QList<CommandItem>& items, const QString& where) {
    for (const CommandItem& item : items) add(names, item.iconSystemName, where + ": " + item.title);
}

Names paletteNames() {
    Names names;
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    config.setConfig(everySectionOn());
    ModuleCoordinator coordinator(config);
    coordinator.builtInAIActions = &AIWiring::builtInTemplates;
    startHeadless([&] { coordinator.start(); });
    addItems(names, coordinator.gatherAllItems(), "palette");
    if (coordinator.commandPaletteModule) {
        PaletteViewModel& model = coordinator.commandPaletteModule->viewModel();
        model.refreshConfig();
        const char* queries[] = {"2+3",     "12*7",   "5 km in mi", "timer 5m", "sw",     "stopwatch", "term",
                                 "wifi",    "bluetooth", "awake",   "dark",     "night",  "mute",      "hidden",
                                 "window",  "half",   "example.com", "https://example.com", "settings", "display",
                                 "clip",    "reachy", "github",     "home",     "yourls", "copy path", "ai"};
        for (const char* query : queries) {
            model.setSearchText(QString::fromUtf8(query));
            addItems(names, model.results(), QStringLiteral("query \"%1\"").arg(query));
        }
    }
    coordinator.stop();
    return names;
}

Names tableNames() {
    Names names;
    for (QuickToggle t : QuickToggles::allCases())
        for (std::optional<bool> state : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)})
            add(names, QuickToggles::iconSystemName(t, state), "toggle " + QuickToggles::rawValue(t));
    for (int d = 0; d <= int(HADomain::lock); ++d)
        for (const char* state : {"on", "off", "open", "closed", "locked", "unlocked", "unavailable"})
            add(names, HADomains::icon(HADomain(d), state), "Home Assistant " + HADomains::rawValue(HADomain(d)));
    using Case = AIProviderError::Case;
    for (Case c : {Case::networkError, Case::apiError, Case::noAPIKey, Case::invalidResponse, Case::rateLimited, Case::unauthorized})
        add(names, AIErrorContents::forFailure(AIProviderError::of(c)).icon, "AI error");
    using Account = ChatGPTAccountError::Case;
    for (Account c : {Account::signInFailed, Account::notSignedIn, Account::sessionExpired, Account::planUsageNotGranted})
        add(names, AIErrorContents::forFailure(ChatGPTAccountError::of(c)).icon, "AI account error");
    for (const AIFailure& f : {AIFailure(TransportError{"x", false, false}), AIFailure(TransportError{"x", false, true}),
                               AIFailure(TokenError{"x"}), AIFailure(OpenRouterAuthError{"x"})})
        add(names, AIErrorContents::forFailure(f).icon, "AI failure");
    for (SettingsSection s : SettingsSections::allCases()) add(names, SettingsSections::iconName(s), "settings sidebar");
    for (ShortcutCategory c : ShortcutCategories::allCases()) add(names, ShortcutCategories::symbolName(c), "shortcut chips");
    for (int c = 0; c <= int(CommandItem::Category::system); ++c)
        add(names, PaletteResultRow::categorySymbol(CommandItem::Category(c)), "palette category");
    for (const IntegrationDescriptor& d : HaldenConfig::integrations()) add(names, d.icon, "integration store");
    for (const GeneralSearchSourceEntry& s : HaldenConfig::searchSources()) add(names, iconName(s.source), "search sources");
    for (const WebSearchSite& site : WebSearchConfig::defaultSites()) add(names, site.iconName, "web sites");
    for (const SearchPaneModel::TriggerFieldEntry& t : SearchPaneModel::triggerFields()) add(names, t.symbol, "filter triggers");
    for (const auto& [category, raw] : Json::EnumTraits<IntegrationCategory>::cases) add(names, icon(category), "store categories");
    for (const char* name : {"photo.badge.plus", "gearshape", "checkmark", "magnifyingglass", "xmark.circle.fill", "globe"})
        add(names, QString::fromLatin1(name), "search, web search and store panes");
    for (const ApplicationLauncherModule::FinderAction& a : ApplicationLauncherModule::finderActions())
        add(names, a.iconSystemName, "file manager actions");
    for (const CustomFileTypeFilter& f : FinderConfig::defaultFileTypeFilters()) add(names, f.iconName, "file type filters");
    for (const FileIndexSubdirectory& item : {FileIndexSubdirectory{"/a", 1, true, true, true}, FileIndexSubdirectory{"/a", 1, false, true, false},
                                              FileIndexSubdirectory{"/a", 1, true, false, false}, FileIndexSubdirectory{"/a", 1, false, false, false}})
        add(names, SubdirStyle::of(item).icon, "index subfolders");
    add(names, QStringLiteral("doc.badge.ellipsis"), "file type filter pill");
    return names;
}

bool drawsARealGlyph(const QString& name) { return SymbolIcons::isFromTheme(name) || SymbolIcons::hasOwnDrawing(name); }

QStringList withoutGlyph(const Names& names) {
    QStringList out;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        if (!drawsARealGlyph(it.key())) out << it.key() + " (" + it.value() + ")";
    return out;
}

} // namespace

TEST(SymbolNamesAtRunTime, EveryNameThePaletteShowsHasAGlyph) {
    const ExpectedLog noKeyboardWatch(QStringLiteral("com.quorlin.app.Kanata"),
                                      QStringLiteral("Could not watch for newly connected keyboards"));
    const Names names = paletteNames();
    ASSERT_GT(names.size(), 40) << "the palette produced its items";
    EXPECT_TRUE(names.contains("number.circle")) << "the calculator answered";
    EXPECT_TRUE(names.contains("rectangle.lefthalf.filled")) << "window management is listed";
    EXPECT_EQ(withoutGlyph(names).join("\n").toStdString(), "");
}

TEST(SymbolNamesAtRunTime, EveryNameOfTheTablesAndStatesHasAGlyph) {
    const Names names = tableNames();
    ASSERT_GT(names.size(), 60);
    EXPECT_EQ(withoutGlyph(names).join("\n").toStdString(), "");
}

TEST(SymbolNamesAtRunTime, AnUnknownNameIsCaught) {
    Names names = tableNames();
    names.insert("made.up.symbol", "a test");
    EXPECT_EQ(withoutGlyph(names), QStringList{"made.up.symbol (a test)"});
}
