// Every row of the palette names its key only while that key is registered, by one rule: the AI list, the
// commands, the empty palette's recent rows, the general search and the web-search sites' rows.
#include "PaletteTestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using Category = CommandItem::Category;

const QString aiKey = QStringLiteral("Ctrl+Alt+R");
const QString windowKey = QStringLiteral("Ctrl+Alt+Super+Left");

struct HintFixture {
    PaletteFixture palette;
    QSet<QString> registered{windowKey};
    WebSearchSite duck;

    HintFixture() {
        duck.id = QStringLiteral("ddg");
        duck.trigger = QStringLiteral("dd");
        duck.displayName = QStringLiteral("DuckDuckGo");
        duck.urlTemplate = QStringLiteral("https://duckduckgo.com/?q={query}");
        duck.keyCode = 2; // D
        palette.config.webSearch.sites = {duck};
        palette.reconfigure();
        palette.model->isShortcutRegistered = [this](const QString& hint) { return registered.contains(hint); };
        palette.use(QStringLiteral("palette.ai.fix"), 3);
        palette.use(QStringLiteral("win.left"), 2);
        gather();
    }
    // The module items as the palette gathers them when it opens.
    void gather() {
        CommandItem fix = paletteItem(QStringLiteral("palette.ai.fix"), QStringLiteral("Fix Spelling"), Category::ai);
        fix.shortcutHint = aiKey;
        CommandItem left = paletteItem(QStringLiteral("win.left"), QStringLiteral("Left Half"), Category::window);
        left.shortcutHint = windowKey;
        palette.model->setItems({fix, left});
    }
    std::optional<QString> hintOf(const QString& typed, const QString& id) {
        palette.model->reset();
        palette.model->handleSearchInput(typed);
        for (const CommandItem& row : palette.model->results())
            if (row.id == id) return row.shortcutHint;
        ADD_FAILURE() << "no row " << id.toStdString() << " for \"" << typed.toStdString() << "\": "
                      << resultIds(*palette.model).join(QLatin1Char(' ')).toStdString();
        return std::nullopt;
    }
};

struct Case {
    const char* label;
    const char* typed;
    const char* id;
    bool site; // the row carries the site's key, else the AI action's
};
const Case aiAndSiteRows[] = {
    {"recent rows of the empty palette", "", "palette.ai.fix", false},
    {"AI list", "/", "palette.ai.fix", false},
    {"commands", ">", "palette.ai.fix", false},
    {"general search", "fix", "palette.ai.fix", false},
    {"web-search sites", ".", "web.hint.dd", true},
    {"a site chosen", ".dd", "web.search.dd", true},
    {"a site named in the general search", "DuckDuckGo", "web.select.dd", true},
};

} // namespace

TEST(PaletteRowHints, AKeyIsNamedOnlyWhileItIsRegistered) {
    HintFixture f;
    const QString siteKey = f.duck.shortcutHint().value_or(QString());
    ASSERT_FALSE(siteKey.isEmpty());
    for (const Case& c : aiAndSiteRows) EXPECT_EQ(f.hintOf(c.typed, c.id), std::nullopt) << c.label;
    EXPECT_EQ(f.hintOf(QStringLiteral(">"), QStringLiteral("win.left")), windowKey) << "a registered key keeps its hint";

    // An AI provider set up, the site's key taken: the next gathering shows them.
    f.registered += {aiKey, siteKey};
    f.gather();
    for (const Case& c : aiAndSiteRows) EXPECT_EQ(f.hintOf(c.typed, c.id), c.site ? siteKey : aiKey) << c.label;

    // Without anyone to ask, every hint shows as the module gave it.
    f.palette.model->isShortcutRegistered = nullptr;
    f.registered.clear();
    f.gather();
    EXPECT_EQ(f.hintOf(QStringLiteral("/"), QStringLiteral("palette.ai.fix")), aiKey);
}
