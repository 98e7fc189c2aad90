/*
 * Checks both directions between a key with four modifier flags and kanata action text, then the
 * list of offered actions and the preview wording built from a parsed layout. The two table tests
 * put the input text in the failure message, so a failing row can be told from the others. Writing
 * and reading are not exact inverses, because right-hand modifiers are accepted but left-hand
 * names are written.
 */
#include "Halden/Settings/Keyboard/KanataShortcut.h"

#include <gtest/gtest.h>

TEST(KanataShortcut, WritesKeysAndMultiFormsInModifierOrder) {
    struct Case {
        const char* key;
        bool control, option, shift, command;
        const char* action;
    };
    // The key is trimmed and lower-cased, so " Ret " gives ret. A key that is blank after trimming
    // gives an empty action even with a modifier set, which matches the reader: it refuses (multi
    // lctl) for having no key.
    const Case cases[] = {
        {"A", false, false, false, false, "a"},
        {" Ret ", false, false, false, false, "ret"},
        {"c", true, false, true, false, "(multi lctl lsft c)"},
        {"ret", true, true, true, true, "(multi lctl lalt lsft lmet ret)"},
        {"", false, true, false, false, ""},
        {"  \n", true, false, false, false, ""},
    };
    for (const Case& c : cases) {
        const KanataShortcut shortcut{c.key, c.control, c.option, c.shift, c.command};
        EXPECT_EQ(shortcut.action(), c.action) << c.key;
    }
}

TEST(KanataShortcut, ReadsPlainKeysAndMultiFormsElseTheSourceKey) {
    struct Case {
        const char* action;
        KanataShortcut expected;
    };
    // Reading trims but keeps the case, so Tab stays Tab. Text that is not one key with optional
    // modifiers falls back to the second argument, here caps; (multi a b) does so because it names
    // two keys.
    const Case cases[] = {
        {"(multi rctl rsft x)", {"x", true, false, true, false}},
        {"(multi  lmet   c )", {"c", false, false, false, true}},
        {"  b  ", {"b", false, false, false, false}},
        {"Tab", {"Tab", false, false, false, false}},
        {"_", {"caps", false, false, false, false}},
        {"@nav", {"caps", false, false, false, false}},
        {"(tap-hold 180 180 a lctl)", {"caps", false, false, false, false}},
        {"(multi lctl)", {"caps", false, false, false, false}},
        {"(multi a b)", {"caps", false, false, false, false}},
        {"", {"caps", false, false, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(KanataShortcut::load(c.action, "caps"), c.expected) << c.action;
    // The next change writes left-hand names.
    KanataShortcut loaded = KanataShortcut::load("(multi rctl rsft x)", "caps");
    EXPECT_EQ(loaded.action(), "(multi lctl lsft x)");
}

TEST(KanataShortcut, OtherActionsUseCtrlForEditingAndListLayersAndAliases) {
    const KanataLayout layout = *KanataLayout::parse("(defsrc a)\n(defalias nav (layer-switch typing-mode))\n"
                                                     "(deflayer qwerty a)\n(deflayer typing-mode @nav)\n");
    const QList<KanataOtherAction> expected{
        {"Type A", "a", ""},
        {"Copy \u00B7 Ctrl+C", "(multi lctl c)", ""},
        {"Paste \u00B7 Ctrl+V", "(multi lctl v)", ""},
        {"Cut \u00B7 Ctrl+X", "(multi lctl x)", ""},
        {"Undo \u00B7 Ctrl+Z", "(multi lctl z)", ""},
        {"Qwerty", "(layer-switch qwerty)", "Switch to a layer"},
        {"Typing Mode", "(layer-switch typing-mode)", "Switch to a layer"},
        {"Switch to Typing Mode \u00B7 @nav", "@nav", "Use an existing behavior"},
    };
    // Titles are made from the names, typing-mode giving Typing Mode, while the action text keeps
    // the raw name.
    EXPECT_EQ(kanataOtherActions("a", layout), expected);
    EXPECT_EQ(kanataActionPreview("", layout), "Choose a key");
    EXPECT_EQ(kanataActionPreview("(multi lctl c)", layout), "Ctrl+C");
}
