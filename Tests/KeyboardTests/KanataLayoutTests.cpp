/*
 * Pins down how Kanata config text becomes a layout, how its actions are read and labelled, and
 * how one entry is replaced inside the original text. Most tests start from one shared sample
 * text, parse it, and query the result by layer name and zero-based entry position. Edits are
 * checked against the token ranges of the parsed layout, then parsed again, so lexer offsets,
 * parser and replacement have to agree. The later tests cover matching a config to a preset level,
 * the bundled presets themselves, and very deep nesting.
 */
#include "HaldenCore/Keyboard/KanataConfigFile.h"
#include "HaldenCore/Keyboard/KanataLayout.h"
#include "KeyboardTestSupport.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using LK = KanataLayoutError::Kind;

namespace {

// Several tests use fixed positions in this text, so adding or moving an entry changes what they
// check. The defsrc has five keys, so each deflayer needs exactly five entries. The accent and the
// emoji stand before everything else because they take more bytes in UTF-8 than code units in a
// QString: a range counted in bytes would land too far along.
const QString sample = QStringLiteral(
    ";; café ✨ layout\n"
    "(defcfg process-unmapped-keys yes)\n"
    "(defsrc a b\n"
    "  c d\n"
    "\n"
    "  ;; comment line\n"
    "  e)\n"
    "(defalias nav (layer-switch nav-layer) th (tap-hold 200 150 a lctl) td (tap-dance 180 (a b)) chain @th\n"
    "  loop @loop)\n"
    "(deflayer base @th b\t(multi lctl lalt a)  d\n"
    "  (tap-hold 200 200\n"
    "    ;; inner note\n"
    "    esc lmet))\n"
    "(deflayer nav-layer _ XX @nav @td \"s;;(\\\"x\")\n");

// For text that must parse; on failure the layout error's own description is printed with the
// expectation.
KanataLayout parsed(const QString& text = sample) {
    auto layout = KanataLayout::parse(text);
    EXPECT_TRUE(layout) << (layout ? "" : layout.error().description().toStdString());
    return *layout;
}

// Everything before and after the changed stretch is the same text.
void expectOnlyChanged(const QString& before, const QString& after, qsizetype from, qsizetype oldLength, const QString& inserted) {
    EXPECT_EQ(after.left(from), before.left(from));
    EXPECT_EQ(after.mid(from, inserted.size()), inserted);
    // The tail starts at a different offset in each text when the lengths differ: past the
    // inserted text in the new one, past the old entry in the other.
    EXPECT_EQ(after.mid(from + inserted.size()), before.mid(from + oldLength));
}

} // namespace

TEST(KanataLayout, ParsesRowsLayersAndAliases) {
    const KanataLayout layout = parsed();
    // Rows follow the line breaks inside defsrc. The blank line and the comment line add no empty
    // row, so e is in the third row, not the fifth.
    EXPECT_EQ(layout.sourceRows(), (QList<QStringList>{{"a", "b"}, {"c", "d"}, {"e"}}));
    EXPECT_EQ(layout.layerNames(), (QStringList{"base", "nav-layer"}));
    EXPECT_EQ(layout.aliases(), (QStringList{"@nav", "@th", "@td", "@chain", "@loop"}));
    EXPECT_EQ(layout.aliasDefinitions().value("@th"), "(tap-hold 200 150 a lctl)");
    const QList<KanataToken> base = layout.layerActions().value("base");
    ASSERT_EQ(base.size(), 5);
    // A group's text is the exact source stretch, with its line break and inner comment, not a
    // rebuilt form.
    EXPECT_EQ(base[4].text, "(tap-hold 200 200\n    ;; inner note\n    esc lmet)");
    // Inside quotes, the double semicolon starts no comment, the parenthesis opens no group and
    // the escaped quote does not end the string, so this stays one entry and the layer still
    // counts five.
    EXPECT_EQ(layout.layerActions().value("nav-layer")[4].text, "\"s;;(\\\"x\"");

    const auto rows = layout.rows("base");
    ASSERT_EQ(rows.size(), 3);
    // The index of a key runs on across rows and is also its position in the layer. Row 0 holds a
    // and b as 0 and 1, so c is 2 and d is 3.
    EXPECT_EQ(rows[1], (KanataLayout::Row{1, {{2, "c", "(multi lctl lalt a)"}, {3, "d", "d"}}}));
    EXPECT_EQ(rows[2].keys[0].index, 4);
    EXPECT_TRUE(layout.rows("missing").isEmpty());
}

TEST(KanataLayout, ParseFailuresAndTolerance) {
    struct Case {
        const char* name;
        QString text;
        std::optional<KanataLayoutError> error;
        QStringList layers;
    };
    // A layer whose entry count differs from defsrc fails the whole parse, and the first such
    // layer in file order is named: with two source keys, "short" (one entry) is reported before
    // "late" (three). Forms with only a head, and a group that never closes, are passed over
    // without an error. A layer between #| and |# still counts, because those markers are read as
    // plain atoms.
    const Case cases[] = {
        {"no defsrc", "(deflayer x a b c)", KanataLayoutError{LK::missingSource, {}}, {}},
        {"one entry too few", "(defsrc a b)(deflayer ok 1 2)(deflayer short 1)(deflayer late 1 2 3)", KanataLayoutError{LK::invalidLayer, "short"}, {}},
        {"head only skipped", "(defsrc)(deflayer)(deflayer empty)", std::nullopt, {"empty"}},
        {"duplicate names", "(defsrc a)(deflayer x 1)(deflayer x 2)", std::nullopt, {"x", "x"}},
        {"unterminated group dropped", "(defsrc a)(deflayer x 1)(deflayer y (", std::nullopt, {"x"}},
        {"stray parenthesis is an atom", ") (defsrc a) (deflayer x b)", std::nullopt, {"x"}},
        {"block comment markers are atoms", "(defsrc a)\n#|\n(deflayer x 1)\n|#", std::nullopt, {"x"}},
    };
    for (const Case& c : cases) {
        const auto layout = KanataLayout::parse(c.text);
        if (c.error) {
            ASSERT_FALSE(layout) << c.name;
            EXPECT_EQ(layout.error(), *c.error) << c.name;
        } else {
            ASSERT_TRUE(layout) << c.name;
            EXPECT_EQ(layout->layerNames(), c.layers) << c.name;
        }
    }
    EXPECT_EQ(KanataLayout::parse("(defsrc a)(deflayer x 1 2)").error().description(), "Layer x does not match the keyboard layout.");
    EXPECT_EQ(KanataLayout::parse("").error().description(), "The Kanata config has no defsrc keyboard layout.");
    const auto dup = KanataLayout::parse("(defsrc a)(deflayer x 1)(deflayer x 2)");
    // Both names stay in the list of layers, but the actions are looked up by name, so the later
    // layer's entries win.
    EXPECT_EQ(dup->layerActions().value("x")[0].text, "2");
}

TEST(KanataLayout, OnlyTheFirstAliasFormCountsAndATrailingNameIsListed) {
    // The first defalias pairs a with b and leaves c without a value, so c is listed but has no
    // definition. The second form is ignored, so @z resolves to nothing and its bare name is made
    // readable instead.
    const KanataLayout layout = parsed("(defsrc a)(defalias a b c)(defalias z q)(deflayer x @z)");
    EXPECT_EQ(layout.aliases(), (QStringList{"@a", "@c"}));
    EXPECT_EQ(layout.aliasDefinitions(), (QHash<QString, QString>{{"@a", "b"}}));
    EXPECT_EQ(layout.readableAction("@z"), "Z");
}

TEST(KanataLayout, Lexer) {
    // Only a double semicolon outside a string starts a comment, which runs to the end of the
    // line. A single one is an ordinary character, within an atom or at its start.
    const QList<KanataToken> tokens = KanataLexer::scan("a;b \"x;;(\\\")\" ;; gone ( )\n;single\n\"open");
    QStringList texts;
    for (const KanataToken& token : tokens) texts.append(token.text);
    EXPECT_EQ(texts, (QStringList{"a;b", "\"x;;(\\\")\"", ";single", "\"open"}));
    EXPECT_EQ(tokens[2].line, 1);
    EXPECT_TRUE(tokens.last().unterminated);
    EXPECT_FALSE(tokens[1].unterminated);
}

TEST(KanataLayout, AliasesTapHoldAndTapDance) {
    const KanataLayout layout = parsed();
    // Aliases are followed through other aliases: @chain leads to @th, which leads to the tap-hold
    // group.
    EXPECT_EQ(layout.resolvedAction("@chain"), "(tap-hold 200 150 a lctl)");
    // Without the @ a name is a plain atom, even when an alias of that name exists.
    EXPECT_EQ(layout.resolvedAction("nav"), "nav");
    // An alias defined as itself has to end the lookup rather than repeat it forever; the
    // reference comes back unchanged.
    EXPECT_EQ(layout.resolvedAction("@loop"), "@loop");
    EXPECT_EQ(layout.tapHold("@chain"), (KanataTapHold{200, 150, "a", "lctl"}));
    EXPECT_EQ(layout.tapHold("(tap-hold +150 -5 a b)"), (KanataTapHold{150, -5, "a", "b"}));
    EXPECT_EQ(layout.tapHold("(tap-hold 1 2 (multi a b) c)"), (KanataTapHold{1, 2, "(multi a b)", "c"}));
    // Each of these has to be refused whole, with no partly filled result: a time that is not a
    // number, a missing hold action, a different head, a plain atom, and a time too large for a
    // 64-bit integer.
    for (const char* none : {"(tap-hold 200 x a b)", "(tap-hold 200 200 a)", "(tap-hold-release 1 2 a b)", "a", "(tap-hold 99999999999999999999 1 a b)"})
        EXPECT_FALSE(layout.tapHold(none)) << none;
    EXPECT_EQ(layout.tapDance("@td"), (KanataTapDance{180, "a", "b"}));
    // Only the form with two actions is understood. With three, the label falls back to the text
    // as written.
    EXPECT_FALSE(layout.tapDance("(tap-dance 200 (a b c))"));
    EXPECT_EQ(layout.shortActionLabel("(tap-dance 200 (a b c))"), "(tap-dance 200 (a b c))");
}

TEST(KanataLayout, ReadableTextAndLabels) {
    const KanataLayout layout = parsed();
    struct Case {
        QString action, readable, label;
    };
    // Each action is checked in its full wording and its short label. An undefined alias such as
    // @nav_keys shows its name as words, while @nav and @th are described through their
    // definitions. In multi, the nested group (x) is left out of the joined names. The
    // tap-hold-release form gets the Tap/Hold label, but its full text stays raw.
    const Case cases[] = {
        {"a", "A", "A"},
        {"@nav_keys", "Nav Keys", "Nav Keys"},
        {"(layer-switch nav-layer)", "Switch to Nav Layer", "Layer"},
        {"(layer-toggle NAV-thing)", "Hold for Nav Thing", "Hold Layer"},
        {"(multi lctl lalt a (x))", "Ctrl+Alt+A", "Ctrl+Alt+A"},
        {"(tap-hold 200 200 a lctl)", "Tap: A \u00B7 Hold: Ctrl", "Tap/Hold"},
        {"(tap-dance 200 (a b))", "Press: A \u00B7 Twice: B (200 ms)", "Double"},
        {"(macro a b)", "(macro a b)", "(macro a b)"},
        {"_", "Use base layer", "Use base layer"},
        {"XX", "No action", "No action"},
        {"rmet", "Super", "Super"},
        {"@nav", "Switch to Nav Layer", "Layer"},
        {"@th", "Tap: A \u00B7 Hold: Ctrl", "Tap/Hold"},
        {"(tap-hold-release 1 2 a b)", "(tap-hold-release 1 2 a b)", "Tap/Hold"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout.readableAction(c.action), c.readable) << c.action.toStdString();
        EXPECT_EQ(layout.shortActionLabel(c.action), c.label) << c.action.toStdString();
    }
    // Five levels are described; the sixth comes back as written.
    auto nested = [](int levels) {
        // Each pass wraps the previous action as the tap part of a new tap-hold, so the nesting
        // grows on the tap side only.
        QString action = "a";
        for (int i = 0; i < levels; ++i) action = "(tap-hold 1 1 " + action + " b)";
        return action;
    };
    const QString tap = "Tap: ", hold = " \u00B7 Hold: B";
    EXPECT_EQ(layout.readableAction(nested(4)), tap + tap + tap + tap + "A" + hold + hold + hold + hold);
    // With five groups, the atoms inside the innermost one are on the sixth level, so they stay as
    // lower-case a and b. With four groups the innermost atoms are on the fifth level and still
    // become A and B.
    EXPECT_EQ(layout.readableAction(nested(5)), tap + tap + tap + tap + tap + "a \u00B7 Hold: b" + hold + hold + hold + hold);
}

TEST(KanataLayout, ReplacingOneEntryKeepsEveryOtherCharacter) {
    const KanataLayout layout = parsed();
    const QList<KanataToken> base = layout.layerActions().value("base");
    struct Case {
        const char* name;
        QString layer;
        qint64 index;
        QString action;
        QString inserted;
    };
    // White space around the new action is trimmed before it is inserted, but a line break inside
    // a group is kept.
    const Case cases[] = {
        {"after emoji, with spaces", "base", 1, "  \n x \t", "x"},
        {"multi-line group replaced whole", "base", 4, "(tap-hold 1 2 a b)", "(tap-hold 1 2 a b)"},
        {"atom by group", "nav-layer", 0, "(multi a\n b)", "(multi a\n b)"},
        {"string atom", "nav-layer", 4, "\"a b\"", "\"a b\""},
    };
    for (const Case& c : cases) {
        const auto text = layout.replacingAction(c.layer, c.index, c.action);
        ASSERT_TRUE(text) << c.name;
        // The range comes from the layout before the edit, so its offsets refer to the sample and
        // not to the edited text.
        const KanataToken old = layout.layerActions().value(c.layer)[c.index];
        expectOnlyChanged(sample, *text, old.range.location, old.range.length, c.inserted);
        EXPECT_EQ(KanataLayout::parse(*text)->layerActions().value(c.layer)[c.index].text, c.inserted) << c.name;
    }
    // CR LF, tabs and emoji around the entry stay as they were.
    const QString crlf = "(defsrc a b)\r\n\t;; \U0001F600\r\n(deflayer x\t\U0001F600a\r\n b)\r\n";
    // The emoji touches the a and belongs to the same atom, so index 1 is b. It also takes two
    // code units in a QString, so an offset counted in whole characters would miss.
    const auto replaced = parsed(crlf).replacingAction("x", 1, "c");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, "(defsrc a b)\r\n\t;; \U0001F600\r\n(deflayer x\t\U0001F600a\r\n c)\r\n");
}

TEST(KanataLayout, ReplacingRefusesWhatIsNotOneAction) {
    const KanataLayout layout = parsed();
    struct Case {
        const char* name;
        QString layer;
        qint64 index;
        QString action;
        KanataLayoutError error;
    };
    const KanataLayoutError invalid{LK::invalidAction, {}};
    // The action must be exactly one complete token. A trailing comment is refused too: put in
    // place of entry 0 of base, it would swallow the b that follows on the same line. Valid
    // positions in base are 0 to 4, so 5 and -1 are reported as a layer error naming the layer.
    const Case cases[] = {
        {"two atoms", "base", 0, "a b", invalid},
        {"unclosed group", "base", 0, "(tap-hold 200", invalid},
        {"lone parenthesis", "base", 0, ")", invalid},
        {"comment only", "base", 0, ";; note", invalid},
        {"trailing comment", "base", 0, "a ;; note", invalid},
        {"unterminated string", "base", 0, "\"abc", invalid},
        {"empty", "base", 0, "   ", invalid},
        {"index equal to count", "base", 5, "a", KanataLayoutError{LK::invalidLayer, "base"}},
        {"negative index", "base", -1, "a", KanataLayoutError{LK::invalidLayer, "base"}},
        {"unknown layer", "gone", 0, "a", KanataLayoutError{LK::invalidLayer, "gone"}},
    };
    for (const Case& c : cases) {
        const auto result = layout.replacingAction(c.layer, c.index, c.action);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
    }
    EXPECT_EQ(invalid.description(), "Enter one Kanata key action.");
}

TEST(KanataLevels, NormalisingAndPresets) {
    EXPECT_EQ(KanataLevels::rawValue(KanataLevel::pro), "Pro");
    // The lookup is case-sensitive: only the capitalised spelling is known.
    EXPECT_EQ(KanataLevels::fromRawValue("Beginner"), KanataLevel::beginner);
    EXPECT_FALSE(KanataLevels::fromRawValue("beginner"));

    const QList<std::pair<KanataLevel, QString>> presets{{KanataLevel::beginner, KanataLevels::normalized("a\nb\n")}};
    // Spaces and tabs at line ends and blank lines at the end do not count as changes. A comment
    // line does, and so do carriage returns, so either makes the config custom.
    EXPECT_EQ(KanataLevels::level("a  \nb\t\n\n\n", presets), KanataLevel::beginner);
    EXPECT_EQ(KanataLevels::level("a\n;; extra\nb\n", presets), KanataLevel::custom);
    EXPECT_EQ(KanataLevels::level("a\r\nb\r\n", presets), KanataLevel::custom);
    EXPECT_EQ(KanataLevels::level("a\nb\n", {}), KanataLevel::custom);

    const auto beginner = KanataLevels::bundledConfig(KanataLevel::beginner);
    const auto pro = KanataLevels::bundledConfig(KanataLevel::pro);
    ASSERT_TRUE(beginner && pro);
    // Custom stands for any text that matches no preset, so it has no bundled text of its own.
    EXPECT_FALSE(KanataLevels::bundledConfig(KanataLevel::custom));
    EXPECT_EQ(KanataLevels::level(*beginner + "   \n\n"), KanataLevel::beginner);
    EXPECT_EQ(KanataLevels::level(*pro), KanataLevel::pro);
    EXPECT_EQ(KanataLevels::level(*pro + ";; mine\n"), KanataLevel::custom);
}

TEST(KanataPresets, ParseAndHoldWhatTheSetUpNeeds) {
    const KanataLayout beginner = parsed(*KanataLayout::bundledBeginner());
    EXPECT_EQ(beginner.layerNames(), (QStringList{"base", "arrows"}));
    // Position 41 is tied to the bundled preset, so adding or removing a key before it in defsrc
    // means changing this number.
    EXPECT_EQ(beginner.readableAction(beginner.layerActions().value("base")[41].text), "Tap: ESC \u00B7 Hold: Ctrl+Alt+Shift+Super");
    const KanataLayout pro = parsed(*KanataLayout::bundledDefault());
    for (const char* layer : {"base", "navigation", "numbers", "symbols", "mouse", "vim", "gaming", "typing-mode"})
        EXPECT_TRUE(pro.layerNames().contains(layer)) << layer;
    EXPECT_EQ(pro.sourceRows().size(), 6);
    // Right Shift twice enters typing-mode, and twice again leaves it.
    const auto rows = pro.rows("base");
    // Rows count from zero, so this is the last key of the fifth row. The source name is checked
    // first, so a shifted row fails there by name.
    const KanataLayout::Key rsft = rows[4].keys.last();
    EXPECT_EQ(rsft.source, "rsft");
    EXPECT_EQ(pro.tapDance(rsft.action), (KanataTapDance{200, "rsft", "(layer-switch typing-mode)"}));
    EXPECT_EQ(pro.tapDance(pro.rows("typing-mode")[4].keys.last().action), (KanataTapDance{200, "rsft", "(layer-switch base)"}));
    EXPECT_EQ(pro.tapHold(rows[3].keys[1].action), (KanataTapHold{200, 200, "a", "lmet"}));
}

TEST(KanataPresets, LoadInARealKanata) {
    const QString kanata = QStandardPaths::findExecutable("kanata");
    if (kanata.isEmpty()) GTEST_SKIP() << "kanata is not on PATH; the presets were not checked by kanata itself";
    QTemporaryDir dir;
    for (const auto& text : {KanataLayout::bundledBeginner(), KanataLayout::bundledDefault()}) {
        // Both presets go through the same file name, each pass replacing the text of the one
        // before.
        writeFileBytes(dir.filePath("p.kbd"), text->toUtf8());
        EXPECT_EQ(KanataConfigFile::check(dir.filePath("p.kbd"), kanata), std::nullopt);
    }
}

// A 2 MB file of nested parentheses used to overflow the stack when its tree was freed.
TEST(KanataLayout, NestingDeeperThanTheLimitYieldsNothingFromThatGroupOn) {
    const QString million = QStringLiteral("(").repeated(1'000'000) + QStringLiteral(")").repeated(1'000'000);
    const auto layout = KanataLayout::parse(QStringLiteral("(defsrc a)(deflayer x 1)") + million + QStringLiteral("(deflayer y 2)"));
    ASSERT_TRUE(layout);
    // The layer before the deep group is kept, and the one after it is lost although its own text
    // is well formed.
    EXPECT_EQ(layout->layerNames(), QStringList{"x"});
    // On its own the deep group leaves no defsrc to read, so the parse fails.
    EXPECT_FALSE(KanataLayout::parse(million));

    // The deflayer group is itself one level, so depth - 1 multi groups are put inside it. A depth
    // of 3 gives (deflayer x (multi (multi a))).
    auto nested = [](int depth) {
        return QStringLiteral("(defsrc a)(deflayer x ") + QStringLiteral("(multi ").repeated(depth - 1) + QStringLiteral("a") +
               QStringLiteral(")").repeated(depth - 1) + QStringLiteral(")(deflayer after 1)");
    };
    const auto atTheLimit = KanataLayout::parse(nested(KanataLexer::maxDepth));
    ASSERT_TRUE(atTheLimit);
    EXPECT_EQ(atTheLimit->layerNames(), (QStringList{"x", "after"}));
    const auto beyond = KanataLayout::parse(nested(KanataLexer::maxDepth + 1));
    ASSERT_TRUE(beyond);
    // One level more loses the whole layer x as well as the layer after it. The parse still
    // succeeds, because defsrc comes before them.
    EXPECT_EQ(beyond->layerNames(), QStringList{});
}
