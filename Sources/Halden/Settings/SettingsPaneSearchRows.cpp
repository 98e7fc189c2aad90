#include "Halden/Settings/SettingsPaneSearchRows.h"

#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/Palette/SearchPaneModel.h"
#include "HaldenCore/Config/HaldenConfig.h"

namespace SettingsPaneSearchRows {
namespace {

using S = SettingsSection;

// clang-format off
const Text generalRows[] = {
    {"general.launchAtLogin", "Launch at Login", nullptr, S::general, "power", "login startup start up autostart boot session"},
    {"general.appearance", "Appearance", "Auto, Light or Dark", S::general, "circle.lefthalf.filled", "appearance theme dark light mode auto automatic colour color scheme night"},
    {"general.updates", "Check for Updates", nullptr, S::general, "arrow.down.circle", "updates update upgrade version new release package manager"},
    {"general.terminal", "Terminal", nullptr, S::general, "terminal", "terminal console shell default apps applications"},
    {"general.editor", "Editor", nullptr, S::general, "chevron.left.forwardslash.chevron.right", "editor text code default apps applications"},
    {"general.cheatSheet", "Cheat Sheet", "Show your shortcuts while a modifier key is held", S::general, "list.bullet.rectangle", "cheat sheet shortcuts overlay hold modifier help keys"},
    {"general.holdDelay", "Hold Delay", nullptr, S::general, "clock", "hold delay cheat sheet modifier seconds wait"},
    {"general.remoteControl", "Pass Keys to Remote Control Pages", nullptr, S::general, "display", "remote control desktop vnc rdp pass keys passthrough"},
    {"general.statistics", "Share Installation Statistics", nullptr, S::general, "chart.bar.xaxis", "installation statistics analytics telemetry share privacy"},
    {"general.privacy", "Privacy", nullptr, S::general, "hand.raised.square", "privacy data statistics policy"},
    {"general.accessibility", "Accessibility Permission", nullptr, S::general, "checkmark.circle", "accessibility permission xtest keys access"},
    {"general.about", "About", nullptr, S::general, "doc.text", "about version licenses credits"},
};
const Text aiRows[] = {
    {"aiProcessing.providers", "AI Providers", nullptr, S::aiProcessing, "sparkles", "provider providers api key model models openai anthropic claude chatgpt openrouter ollama custom server connect"},
    {"aiProcessing.pasteWhenNone", "Paste When Nothing Is Selected", nullptr, S::aiProcessing, "doc.on.clipboard", "paste clipboard selection output result"},
    {"aiProcessing.keepResult", "Keep Result on Clipboard", nullptr, S::aiProcessing, "clipboard", "keep result clipboard output copy"},
    {"aiProcessing.copyPreview", "Copy Preview Results", nullptr, S::aiProcessing, "doc.on.doc", "copy preview results output terminal commands"},
    {"aiProcessing.style", "Global Style Rules", nullptr, S::aiProcessing, "text.quote", "style rules prompt system prompt tone global"},
    {"aiProcessing.trigger", "Palette Trigger", "Prefix for AI mode in the palette", S::aiProcessing, "sparkles", "trigger prefix palette ai mode chat slash"},
    {"aiProcessing.constants", "User Constants", nullptr, S::aiProcessing, "person", "user constants context name role language date time home variables"},
    {"aiProcessing.log", "Log AI Requests", nullptr, S::aiProcessing, "doc.text.magnifyingglass", "log logging requests debug prompts replies request log history"},
    {"aiProcessing.actions", "Custom Actions", nullptr, S::aiProcessing, "sparkles", "custom actions add action prompt shortcut ai actions no custom actions"},
};
const Text tasksRows[] = {
    {"tasks.overlay", "Task Overlay", nullptr, S::tasks, "rectangle.inset.filled.and.person.filled", "overlay indicator counter floating task overlay"},
    {"tasks.dictation", "Create from Dictation", nullptr, S::tasks, "mic.badge.plus", "dictation voice spoken create tasks"},
    {"tasks.api", "Local API", nullptr, S::tasks, "network", "local api server port http listening allow local network lan bearer token"},
    {"tasks.agents", "AI Agents", "Tasks MCP Server", S::tasks, "cpu", "ai agents mcp server copy config claude agent"},
    {"tasks.regenerate", "Regenerate Token", nullptr, S::tasks, "arrow.clockwise", "regenerate token new api token bearer"},
    {"tasks.varnel", "Varnel", "Sync tasks with a Varnel server", S::tasks, "server.rack", "varnel sync server url token connection sync now"},
};
const Text keyboardRows[] = {
    {"keyboard.layout", "Keyboard Layout", nullptr, S::keyboard, "keyboard", "keyboard layout kanata key mapping remap keys layers home row modifiers"},
    {"keyboard.pro", "Pro Layout", nullptr, S::keyboard, "keyboard", "pro layout home row modifiers more layers"},
    {"keyboard.fallback", "Fallback", nullptr, S::keyboard, "keyboard", "fallback double-tap right shift escape"},
    {"keyboard.checks", "Kanata Checks", nullptr, S::keyboard, "checkmark.circle", "kanata checks setup input group uinput permissions diagnose"},
    {"keyboard.espanso", "Text Expansion", nullptr, S::keyboard, "text.cursor", "espanso text expansion snippets replace"},
};
const Text windowRows[] = {
    {"windows.enabled", "Window Management", "Snap and arrange windows with shortcuts", S::windowManagement, "rectangle.grid.2x2", "windows window management snap arrange tile halves"},
    {"windows.smartOpen", "Smart Open", nullptr, S::windowManagement, "sparkles", "smart open new apps half screen place"},
    {"windows.animations", "Snap Animations", nullptr, S::windowManagement, "wand.and.stars", "snap animations animate motion"},
    {"windows.overlay", "Snap Overlay", nullptr, S::windowManagement, "square.dashed", "snap overlay preview target position"},
};
const Text yourlsRows[] = {
    {"yourls.baseURL", "Base URL", nullptr, S::yourls, "link", "yourls base url address short link shortener server"},
    {"yourls.signature", "API Signature", nullptr, S::yourls, "key.fill", "yourls api signature secret token keyring"},
    {"yourls.connection", "Connection", nullptr, S::yourls, "checkmark.circle", "yourls connection test save connected"},
    {"yourls.shorten", "Shorten Selected URL", nullptr, S::yourls, "link", "yourls shorten selected url shortcut shortcuts"},
};
const Text timeTrackingRows[] = {
    {"timeTracking.url", "Dashboard URL", nullptr, S::timeTracking, "link", "time tracking dashboard url address brenmark"},
    {"timeTracking.connection", "Connection", nullptr, S::timeTracking, "checkmark.circle", "time tracking connection check connected user"},
    {"timeTracking.trigger", "Palette Trigger", nullptr, S::timeTracking, "command", "time tracking palette trigger tt log hours"},
};
const Text reachyRows[] = {
    {"reachy.url", "Agent URL", nullptr, S::reachy, "link", "reachy agent url address robot"},
    {"reachy.connection", "Connection", nullptr, S::reachy, "checkmark.circle", "reachy connection test health voice"},
    {"reachy.music", "Music on this computer", nullptr, S::reachy, "speaker.wave.2", "reachy music volume lower while talking"},
    {"reachy.behavior", "While Reachy Is Talking", nullptr, S::reachy, "speaker.wave.2", "reachy talking lower volume none"},
    {"reachy.ceiling", "Volume Ceiling", nullptr, S::reachy, "speaker.wave.2", "reachy volume ceiling percent"},
};
const Text obsidianRows[] = {
    {"obsidian.cli", "Obsidian CLI", nullptr, S::obsidian, "terminal", "obsidian cli command line verified check content search"},
    {"obsidian.vault", "Preferred Vault", nullptr, S::obsidian, "books.vertical", "obsidian preferred vault active"},
    {"obsidian.quickCapture", "Quick Capture", nullptr, S::obsidian, "bolt.fill", "obsidian quick capture daily note ctrl enter"},
    {"obsidian.trigger", "Palette Trigger", nullptr, S::obsidian, "command", "obsidian palette trigger ob mode"},
};
const Text githubRows[] = {
    {"github.token", "Personal Access Token", nullptr, S::github, "key.fill", "github personal access token pat repo scope keyring"},
    {"github.connection", "Connection", nullptr, S::github, "checkmark.circle", "github connection test save repositories cached"},
    {"github.folders", "Local Repositories", nullptr, S::github, "folder", "github local repositories clones folders no directories add directory"},
    {"github.trigger", "Palette Trigger", nullptr, S::github, "command", "github palette trigger gh search repositories"},
    {"github.ctrlEnter", "Ctrl+Enter", "Runs on the selected repository.", S::github, "command", "github ctrl enter quick action repository"},
    {"github.shiftEnter", "Shift+Enter", "Runs on the selected repository.", S::github, "command", "github shift enter quick action repository"},
};
const Text homeAssistantRows[] = {
    {"homeAssistant.baseURL", "Base URL", nullptr, S::homeAssistant, "globe", "home assistant base url address server"},
    {"homeAssistant.token", "Access Token", nullptr, S::homeAssistant, "key.fill", "home assistant long-lived access token keyring"},
    {"homeAssistant.connection", "Connection", nullptr, S::homeAssistant, "checkmark.circle", "home assistant connection test save entities cached"},
    {"homeAssistant.entities", "Palette Entities", "Entities", S::homeAssistant, "checklist", "home assistant palette entities choose no entities yet lights switches"},
    {"homeAssistant.trigger", "Palette Trigger", nullptr, S::homeAssistant, "command", "home assistant palette trigger ha browse entities"},
};
const Text finderRows[] = {
    {"finder.folders", "Folder Shortcuts", "Open a folder in the file manager with a shortcut", S::finder, "folder.fill", "folder folders shortcuts add folder open file manager"},
    {"finder.actions", "File Manager Shortcuts", nullptr, S::finder, "folder", "file manager action shortcuts shortcut copy path symlink terminal editor"},
    {"finder.filters", "File Type Filters", nullptr, S::finder, "doc", "file type filters filter alias extensions images documents"},
    {"finder.excluded", "Excluded Folders", nullptr, S::finder, "folder.badge.minus", "excluded folders exclude ignore hide search results"},
    {"finder.index", "Search Index", nullptr, S::finder, "magnifyingglass", "search index file index indexed folders depth subfolders"},
    {"finder.rebuild", "Rebuild Index", nullptr, S::finder, "arrow.clockwise", "rebuild index reindex refresh scan files"},
};
const Text searchRows[] = {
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
const Text webSearchRows[] = {
    {"webSearch.add", "Add Site", nullptr, S::webSearch, "plus.circle.fill", "add site web search bookmark url query trigger alias new"},
    {"webSearch.reset", "Reset Sites", "Restore the default site list.", S::webSearch, "arrow.counterclockwise", "reset sites defaults web search restore"},
};
// clang-format on

// The Search Palette pane: its fixed rows, a row per listed general-search source and per trigger field.
QList<SettingsSearchResult> searchPaneRows(const HaldenConfig& config) {
    QList<SettingsSearchResult> rows;
    for (GeneralSearchSource source : SearchPaneModel::availableSources(config)) {
        SettingsSearchResult r;
        r.id = QStringLiteral("search.source.") + Json::rawValue(source);
        r.title = displayName(source);
        r.iconSystemName = iconName(source);
        r.keywords = QStringLiteral("general search source");
        rows << r;
    }
    append(rows, searchRows);
    for (const SearchPaneModel::TriggerFieldEntry& entry : SearchPaneModel::triggerFields()) {
        SettingsSearchResult r;
        r.id = QStringLiteral("search.trigger.") + entry.label.toLower();
        r.title = entry.label;
        r.iconSystemName = entry.symbol;
        r.keywords = QStringLiteral("filter trigger mode prefix");
        rows << r;
    }
    return rows;
}

// Rows of a section that is listed only while its integration is on.
template <size_t N> Provider whileListed(SettingsSection section, const Text (&table)[N]) {
    return [section, &table](const HaldenConfig& config) {
        QList<SettingsSearchResult> rows;
        if (SettingsSections::isListed(section, config)) append(rows, table);
        return rows;
    };
}

// A pane that lists its own shortcuts has a row per shortcut, by name.
QList<SettingsSearchResult> shortcutNames(const HaldenConfig& config, ShortcutCategory category, const QString& idPrefix,
                                          SettingsSection section, const QString& keywords) {
    QList<SettingsSearchResult> rows;
    for (const EditableShortcutEntry& e : EditableShortcutEntry::allDefaults(config)) {
        if (e.category != category) continue;
        SettingsSearchResult r;
        r.id = idPrefix + e.id;
        r.title = e.action;
        r.section = section;
        r.iconSystemName = ShortcutCategories::symbolName(e.category);
        r.keywords = keywords;
        rows << r;
    }
    return rows;
}

QList<SettingsSearchResult> windowShortcutNames(const HaldenConfig& config) {
    return shortcutNames(config, ShortcutCategory::windowManagement, QStringLiteral("windows."), S::windowManagement,
                         QStringLiteral("window shortcut"));
}


QList<std::pair<SettingsSection, Provider>> builtIns() {
    return {
        {S::general, [](const HaldenConfig&) { QList<SettingsSearchResult> r; append(r, generalRows); return r; }},
        {S::aiProcessing, [](const HaldenConfig&) { QList<SettingsSearchResult> r; append(r, aiRows); return r; }},
        {S::tasks, [](const HaldenConfig&) { QList<SettingsSearchResult> r; append(r, tasksRows); return r; }},
        {S::keyboard, [](const HaldenConfig&) { QList<SettingsSearchResult> r; append(r, keyboardRows); return r; }},
        {S::windowManagement, [](const HaldenConfig& c) { QList<SettingsSearchResult> r; append(r, windowRows); return r + windowShortcutNames(c); }},
        {S::finder, [](const HaldenConfig& c) {
             QList<SettingsSearchResult> r;
             append(r, finderRows);
             return r + shortcutNames(c, ShortcutCategory::finder, QStringLiteral("finder.action."), S::finder, QStringLiteral("file manager shortcut"));
         }},
        {S::search, searchPaneRows},
        {S::webSearch, [](const HaldenConfig&) { QList<SettingsSearchResult> r; append(r, webSearchRows); return r; }},
        {S::yourls, whileListed(S::yourls, yourlsRows)},
        {S::timeTracking, whileListed(S::timeTracking, timeTrackingRows)},
        {S::reachy, whileListed(S::reachy, reachyRows)},
        {S::obsidian, whileListed(S::obsidian, obsidianRows)},
        {S::github, whileListed(S::github, githubRows)},
        {S::homeAssistant, whileListed(S::homeAssistant, homeAssistantRows)},
    };
}

QList<std::pair<SettingsSection, Provider>>& registry() {
    static QList<std::pair<SettingsSection, Provider>> providers = builtIns();
    return providers;
}

// A row that carries a combination: its hint as subtitle, its words as keywords, its key for key searches.
SettingsSearchResult shortcutRow(const QString& id, const QString& title, SettingsSection section, const QString& icon,
                                 quint16 keyCode, ModifierSet modifiers, const QString& words) {
    SettingsSearchResult r;
    r.id = id;
    r.title = title;
    r.section = section;
    r.iconSystemName = icon;
    r.subtitle = SettingsSearchIndex::shortcutHint(keyCode, modifiers);
    r.keywords = SettingsSearchIndex::shortcutKeywords(keyCode, modifiers);
    if (!words.isEmpty()) r.keywords += (r.keywords.isEmpty() ? QString() : QStringLiteral(" ")) + words;
    r.rawKeyCode = keyCode;
    r.rawModifiers = modifiers;
    return r;
}

} // namespace

SettingsSearchResult row(const Text& t) {
    SettingsSearchResult r;
    r.id = QString::fromLatin1(t.id);
    r.title = QString::fromUtf8(t.title);
    if (t.subtitle) r.subtitle = QString::fromUtf8(t.subtitle);
    r.section = t.section;
    r.iconSystemName = QString::fromLatin1(t.symbol);
    r.keywords = QString::fromLatin1(t.keywords);
    return r;
}

void add(SettingsSection section, Provider provider) { registry().append({section, std::move(provider)}); }

QList<SettingsSearchResult> all(const HaldenConfig& config) {
    QList<SettingsSearchResult> rows;
    for (const auto& [section, provider] : registry())
        for (SettingsSearchResult r : provider(config)) {
            r.section = section; // a pane's rows lead to its own pane
            rows << r;
        }
    return rows;
}

QList<SettingsSearchResult> shortcutRows(const HaldenConfig& config, const QList<ShortcutBinding>& overrides) {
    const GeneralConfig& g = config.general;
    const struct {
        const char* id;
        const char* title;
        const char* icon;
        quint16 keyCode;
        ModifierSet modifiers;
        const char* words;
    } general[] = {
        {"palette", "Toggle Command Palette", "command", g.paletteShortcutKeyCode.value_or(GeneralConfig::defaultPaletteShortcutKeyCode),
         g.paletteShortcutModifiers.value_or(GeneralConfig::defaultPaletteShortcutModifiers),
         "command palette search launcher open toggle shortcut hotkey"},
        {"settings", "Open Quorlin Settings", "gearshape", g.settingsShortcutKeyCode.value_or(GeneralConfig::defaultSettingsShortcutKeyCode),
         g.settingsShortcutModifiers.value_or(GeneralConfig::defaultSettingsShortcutModifiers), "open settings preferences shortcut hotkey"},
    };
    QList<SettingsSearchResult> rows;
    // The two application combinations live in General and are listed in Shortcuts as well.
    for (SettingsSection section : {S::general, S::shortcuts})
        for (const auto& r : general)
            rows << shortcutRow((section == S::general ? QStringLiteral("general.") : QStringLiteral("shortcut.general.")) +
                                    QLatin1String(r.id),
                                QString::fromLatin1(r.title), section, QString::fromLatin1(r.icon), r.keyCode, r.modifiers,
                                QString::fromLatin1(r.words));
    const FoldedShortcuts folded =
        FoldedShortcuts::fold(applyShortcutOverrides(EditableShortcutEntry::allDefaults(config), overrides));
    for (const EditableShortcutEntry& e : folded.singles) {
        const QString words = (e.module + u' ' + ShortcutCategories::title(e.category)).toLower();
        const QString icon = ShortcutCategories::symbolName(e.category);
        if (e.keyCode) {
            rows << shortcutRow(QStringLiteral("shortcut.") + e.id, e.action, S::shortcuts, icon, *e.keyCode, e.modifiers, words);
        } else { // unbound: found by its name, not by a combination
            SettingsSearchResult r;
            r.id = QStringLiteral("shortcut.") + e.id;
            r.title = e.action;
            r.section = S::shortcuts;
            r.iconSystemName = icon;
            r.keywords = words;
            rows << r;
        }
    }
    // A numbered family reads as one row ("Paste Entry #N"), as the list shows it.
    for (const NumberedGroup& group : folded.groups) {
        SettingsSearchResult r;
        r.id = QStringLiteral("shortcut.") + group.id;
        r.title = group.actionLabel;
        r.section = S::shortcuts;
        r.iconSystemName = QStringLiteral("command");
        r.keywords = group.module.toLower();
        rows << r;
    }
    return rows;
}

} // namespace SettingsPaneSearchRows
