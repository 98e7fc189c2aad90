/*
 * Checks the Espanso match file editor on three levels: what is read from text, what edits do to
 * that text, and when a write to disk is refused. Parsing gives a document or an error. Edits
 * return a new document and leave the old one as it was, so several edits in one test can start
 * from the same parsed fixture. The fixture is numbered by zero-based line, and the edit tests use
 * those numbers to say which lines may change. The last test covers the comment and scalar
 * splitting that the reading of values depends on.
 */
#include "EspansoTestSupport.h"
#include "HaldenCore/Keyboard/EspansoMatchDocument.h"
#include "HaldenCore/Keyboard/EspansoYaml.h"
#include "Support/TestFolders.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using MK = EspansoMatchError::Kind;

namespace {

// Comments at every indent, an item at an odd indent with extra spaces after its dash, tabs, a block scalar,
// unicode, and no final line feed.
const QString fixture = QStringLiteral(
    "# my snippets \u2728\n"          // 0
    "global_vars: []\n"               // 1
    "matches: # mine\n"               // 2
    "   # about the list\n"           // 3
    "   -    trigger: \":sig\"\n"     // 4  (item indent 3, key column 8)
    "        replace: \"Kind regards\"\n" // 5
    "        word: true\n"            // 6
    "\n"                              // 7  (given back)
    "   # between items\n"            // 8  (given back)
    "   - trigger: ':cafe\u0301'\n"   // 9
    "     replace: 'it''s \U0001F600 \uE000'\n" // 10
    "   - trigger: \":block\"\n"      // 11
    "     replace: |\n"               // 12
    "       first line\n"             // 13
    "       \tsecond\n"               // 14
    "   - trigger: \":note\"\n"       // 15
    "     replace: x\n"               // 16
    "       # deeper comment stays\n" // 17
    "   - triggers: [':a', \":b\"]\n" // 18
    "     replace: two\n"             // 19
    "   - trigger: \":arrow\"\n"      // 20
    "     replace: \"\\ue000$|$\"\n"  // 21
    "     force_mode: keys\n"         // 22
    "   - trigger: \":form\"\n"       // 23
    "     form: \"[[x]]\"\n"          // 24
    "     label: L\n"                 // 25
    "   - trigger: \":last\"\n"       // 26
    "     replace: end\t# tabbed comment"); // 27, no final line feed

// Use it only with text that must parse. A function that returns a value can't use ASSERT, so a
// parse error is recorded with its description as a non-fatal failure.
EspansoMatchDocument parsed(const QString& text) {
    const auto document = EspansoMatchDocument::parse(text);
    EXPECT_TRUE(document) << (document ? "" : document.error().description().toStdString());
    return *document;
}

} // namespace

TEST(EspansoMatchDocument, ReadsItemsAndWhichAreEditable) {
    const EspansoMatchDocument document = parsed(fixture);
    const QList<EspansoMatchItem>& items = document.items();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items[0], (EspansoMatchItem{5, {":sig"}, "Kind regards", true, false, EspansoMatch{":sig", "Kind regards", true}}));
    EXPECT_EQ(items[1].match, (EspansoMatch{":cafe\u0301", "it's \U0001F600 \uE000", false}));
    // A block scalar is still listed, with its first line and an ellipsis as preview, but it has
    // no `match`. An item without `match` can be seen and its triggers count, yet it can't be
    // edited.
    EXPECT_EQ(items[2].preview, "first line\u2026");
    EXPECT_FALSE(items[2].match);
    EXPECT_FALSE(items[3].match); // a comment inside the item
    EXPECT_EQ(items[4].triggers, (QStringList{":a", ":b"}));
    EXPECT_FALSE(items[4].match);
    // The legacy arrow entry is recognised but gets no `match`, so ordinary edits don't reach it;
    // removingLegacyRightArrows does.
    EXPECT_TRUE(items[5].isLegacyRightArrow);
    EXPECT_FALSE(items[5].match);
    EXPECT_EQ(items[6].preview, "Uses form");
    EXPECT_FALSE(items[7].match); // the value has a comment
    EXPECT_EQ(items[7].preview, "end");
    EXPECT_EQ(document.allTriggers().size(), 9);
    EXPECT_EQ(document.matches().size(), 2);
}

TEST(EspansoMatchDocument, Headers) {
    struct Case {
        const char* name;
        QString text;
        bool accepted;
    };
    // The first `matches:` line decides. In "other value first" a usable header follows on the
    // second line, but the text is refused all the same. CR LF line ends are refused too, even
    // with a valid item below the header.
    const Case cases[] = {
        {"empty", "", false},
        {"indented header", "  matches:\n", false},
        {"comment", "matches: # my snippets\n", true},
        {"empty list", "matches: []\n", true},
        {"other value first", "matches: foo\nmatches:\n", false},
        {"CR LF", "matches:\r\n  - trigger: a\r\n", false},
    };
    for (const Case& c : cases) {
        const auto document = EspansoMatchDocument::parse(c.text);
        EXPECT_EQ(bool(document), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(document.error(), EspansoMatchError::of(MK::missingMatches)) << c.name;
        }
    }
    EXPECT_EQ(EspansoMatchError::of(MK::missingMatches).description(), "This file has no matches: list Quorlin can edit.");
}

TEST(EspansoMatchDocument, ScalarsAndItemForms) {
    struct Case {
        const char* name;
        QString item; // lines after "matches:"
        QStringList triggers;
        // `nullopt` means that the item is listed with its triggers and preview but is read-only.
        std::optional<EspansoMatch> match;
        QString preview;
    };
    // Two pairs are easy to confuse. `a #b` has a comment, so the preview is "a" and the item is
    // read-only, while `a#b` is all value. `word: maybe` makes the item read-only, while `word:
    // [x]` leaves it editable with word false. With a repeated key the preview shows the last
    // value, "b", but the item is read-only. An unclosed quote has no readable value, so the
    // preview names the key instead.
    const Case cases[] = {
        {"single quotes doubled", "  - trigger: 'it''s'\n    replace: x", {"it's"}, EspansoMatch{"it's", "x", false}, "x"},
        {"number sign in quotes", "  - trigger: 'a #b'\n    replace: x", {"a #b"}, EspansoMatch{"a #b", "x", false}, "x"},
        {"plain comment", "  - trigger: t\n    replace: a #b", {"t"}, std::nullopt, "a"},
        {"plain number sign", "  - trigger: t\n    replace: a#b", {"t"}, EspansoMatch{"t", "a#b", false}, "a#b"},
        {"plain values stay text", "  - trigger: yes\n    replace: 123", {"yes"}, EspansoMatch{"yes", "123", false}, "123"},
        {"word upper case", "  - trigger: t\n    replace: x\n    word: TRUE", {"t"}, EspansoMatch{"t", "x", true}, "x"},
        {"word maybe", "  - trigger: t\n    replace: x\n    word: maybe", {"t"}, std::nullopt, "x"},
        {"word not a scalar", "  - trigger: t\n    replace: x\n    word: [x]", {"t"}, EspansoMatch{"t", "x", false}, "x"},
        {"one-entry triggers list", "  - triggers: [':a']\n    replace: x", {":a"}, std::nullopt, "x"},
        {"block triggers", "  - triggers:\n      - ':a'\n      - b\n    replace: x", {":a", "b"}, std::nullopt, "x"},
        {"dash alone", "  -\n    trigger: t\n    replace: x", {"t"}, EspansoMatch{"t", "x", false}, "x"},
        {"nested dash is no item", "  - trigger: t\n    replace: x\n    - nested", {"t"}, std::nullopt, "x"},
        {"colon without space", "  - trigger: t\n    replace:x", {"t"}, std::nullopt, ""},
        {"no replacement", "  - trigger: t\n    form: f\n    label: l", {"t"}, std::nullopt, "Uses form"},
        {"repeated key", "  - trigger: t\n    replace: a\n    replace: b", {"t"}, std::nullopt, "b"},
        {"unclosed quote", "  - trigger: t\n    replace: \"abc", {"t"}, std::nullopt, "Uses replace"},
        {"column 0 item", "- trigger: t\n  replace: x", {"t"}, EspansoMatch{"t", "x", false}, "x"},
    };
    for (const Case& c : cases) {
        const auto document = EspansoMatchDocument::parse("matches:\n" + c.item + "\n");
        ASSERT_TRUE(document) << c.name;
        // Must be fatal: first() below needs a non-empty list.
        ASSERT_EQ(document->items().size(), 1) << c.name;
        const EspansoMatchItem& item = document->items().first();
        EXPECT_EQ(item.triggers, c.triggers) << c.name;
        EXPECT_EQ(item.match, c.match) << c.name;
        EXPECT_EQ(item.preview, c.preview) << c.name;
    }
}

TEST(EspansoMatchDocument, AddingKeepsEveryOtherLine) {
    const EspansoMatchDocument document = parsed(fixture);
    const auto added = document.upserting({":new", "a \"b\" \\ c\nd\t\u00e9", true}, std::nullopt);
    ASSERT_TRUE(added);
    // Inserted after the last item's lines, at the list's indent; the header keeps its comment.
    expectOnlyLinesChanged(fixture, added->source(), 28, 0,
                           {"   - trigger: \":new\"", "     replace: \"a \\\"b\\\" \\\\ c\\nd\\t\u00e9\"", "     word: true"});
    EXPECT_EQ(added->items().last().match, (EspansoMatch{":new", "a \"b\" \\ c\nd\t\u00e9", true}));
}

TEST(EspansoMatchDocument, ReplacingAndRemovingTouchOnlyTheirItem) {
    const EspansoMatchDocument document = parsed(fixture);
    const auto replaced = document.upserting({":sig2", "Best", false}, QString(":sig"));
    ASSERT_TRUE(replaced);
    expectOnlyLinesChanged(fixture, replaced->source(), 4, 3, {"   - trigger: \":sig2\"", "     replace: \"Best\""});

    const auto removed = document.removing(":cafe\u0301");
    ASSERT_TRUE(removed);
    expectOnlyLinesChanged(fixture, removed->source(), 9, 2, {});

    // Two layers to check: the outer one says whether the edit worked, the inner one whether there
    // was anything to remove. On the cleaned document the inner one is empty, so a caller can tell
    // that no write is needed.
    const auto legacy = document.removingLegacyRightArrows();
    ASSERT_TRUE(legacy && *legacy);
    expectOnlyLinesChanged(fixture, (*legacy)->source(), 20, 3, {});
    EXPECT_FALSE(*(*legacy)->removingLegacyRightArrows());

    // A trigger that exists only in a read-only item and one that doesn't exist, `:gone`, give the
    // same error, for removing and for replacing.
    for (const char* readOnly : {":block", ":note", ":a", ":gone"}) {
        EXPECT_EQ(document.removing(readOnly).error(), EspansoMatchError::of(MK::unsupportedMatch)) << readOnly;
        EXPECT_EQ(document.upserting({":z", "z", false}, QString(readOnly)).error(), EspansoMatchError::of(MK::unsupportedMatch));
    }
}

TEST(EspansoMatchDocument, Validation) {
    const EspansoMatchDocument document = parsed(fixture);
    // An item may keep its own trigger when it is replaced; that isn't a duplicate.
    EXPECT_TRUE(document.upserting({":sig", "changed", false}, QString(":sig")));
    // `:b` is the second entry of a read-only item's list, and it still blocks the name.
    const auto duplicate = document.upserting({":b", "x", false}, QString(":sig"));
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().description(), "\":b\" is already a trigger in this file.");
    // A trigger must be non-empty and on one line. U+2028 and a lone carriage return count as line
    // breaks here, as does the line feed.
    for (const QString& bad : {QString(""), QString("a\nb"), QString("a\u2028"), QString("a\rb")})
        EXPECT_EQ(document.validate({bad, "x", false}, std::nullopt).error(), EspansoMatchError::of(MK::invalidTrigger));
    // An empty replacement is allowed; only the trigger has to hold text.
    EXPECT_TRUE(document.validate({":ok", "", false}, std::nullopt));
}

TEST(EspansoMatchDocument, EmptyListHeaderFollowsTheItems) {
    const QString text = "matches: [] # mine\n";
    const auto added = parsed(text).upserting({":sig", "Kind regards", true}, std::nullopt);
    ASSERT_TRUE(added);
    // The `[]` has to go once items follow, since a flow list can't have block items below it. The
    // header's comment stays, and the item gets an indent of two spaces.
    EXPECT_EQ(added->source(), "matches: # mine\n  - trigger: \":sig\"\n    replace: \"Kind regards\"\n    word: true\n");
    const auto removed = added->removing(":sig");
    ASSERT_TRUE(removed);
    // Removing the last item puts `[]` back, so adding and removing gives the starting text byte
    // for byte.
    EXPECT_EQ(removed->source(), text);
    EXPECT_EQ(parsed("matches: []\n").upserting({":sig", "Kind regards", true}, std::nullopt)->source(),
              "matches:\n  - trigger: \":sig\"\n    replace: \"Kind regards\"\n    word: true\n");
    // Column-0 lists get column-0 items.
    EXPECT_EQ(parsed("matches:\n- trigger: a\n  replace: b\n").upserting({"c", "d", false}, std::nullopt)->source(),
              "matches:\n- trigger: a\n  replace: b\n- trigger: \"c\"\n  replace: \"d\"\n");
}

TEST(EspansoMatchDocument, TrickyTextsRoundTrip) {
    // Each pair holds something that plain YAML text would lose or misread: quotes, backslashes, a
    // number sign, a colon with a space, CR LF, control characters, outer spaces or nothing at
    // all.
    const QList<EspansoMatch> matches{
        {":q\"uote", "a 'single' and \"double\"", false},
        {"\\back\\", "C:\\path\\", true},
        {"#tag", "# not a comment", false},
        {"a: b", "key: value: more", false},
        {":multi", "line one\nline two\r\n\ttabbed", true},
        {"\u00fc\U0001F600\u0301", "\uE000\u200b\u00a0", false},
        {":ctl", QString("bell") + QChar(7) + "null" + QChar(1), false},
        {" spaced ", "  both ends  ", false},
        {":empty", "", false},
    };
    for (const EspansoMatch& match : matches) {
        const auto document = parsed("matches:\n").upserting(match, std::nullopt);
        ASSERT_TRUE(document) << match.trigger.toStdString();
        // Parses the produced text afresh instead of asking the edited document, so the escaping
        // and the reading are both tested. An entry that came back read-only would be missing from
        // matches() and fail too.
        const auto reread = EspansoMatchDocument::parse(document->source());
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->matches(), QList<EspansoMatch>{match}) << match.trigger.toStdString();
    }
}

TEST(EspansoMatchDocument, WriteChecksTheTextItStartedFrom) {
    QTemporaryDir dir;
    const QString path = dir.filePath("espanso/match/base.yml");
    const EspansoMatchDocument empty = parsed(EspansoMatchDocument::emptyText);
    const auto first = empty.upserting({":a", "b", false}, std::nullopt);
    ASSERT_TRUE(first->write(path, EspansoMatchDocument::emptyText)); // folder created, missing file = empty text
    EXPECT_EQ(readFileBytes(path), first->source().toUtf8());

    const auto second = first->upserting({":c", "d", false}, std::nullopt);
    writeFileBytes(path, "matches:\n  - trigger: outside\n    replace: edit\n");
    // The second argument is the text the edit started from. The disk now holds the outside edit,
    // so the write is refused and, as checked next, that edit is left alone.
    EXPECT_EQ(second->write(path, first->source()).error(), EspansoMatchError::of(MK::changedOnDisk));
    EXPECT_EQ(readFileBytes(path), "matches:\n  - trigger: outside\n    replace: edit\n");
    EXPECT_EQ(EspansoMatchError::of(MK::changedOnDisk).description(), "Espanso's match file changed outside Quorlin and was reloaded.");

    // A file that appeared after the editor took the missing-file text is not overwritten.
    const QString fresh = dir.filePath("other/base.yml");
    writeFileBytes(fresh, "matches: []\n");
    EXPECT_EQ(first->write(fresh, EspansoMatchDocument::emptyText).error(), EspansoMatchError::of(MK::changedOnDisk));

    // Through a link, the target receives the text and the link stays.
    const QString link = dir.filePath("link.yml");
    ASSERT_TRUE(QFile::link(path, link));
    const QString current = QString::fromUtf8(readFileBytes(path));
    // The starting text was read through the real path and the write goes through the link.
    // Renaming a new file over the link's own path would replace the link, which the next check
    // would catch.
    ASSERT_TRUE(parsed(current).upserting({":z", "z", false}, std::nullopt)->write(link, current));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(readFileBytes(path).contains(":z"));
}

TEST(EspansoYaml, CommentsAndQuotes) {
    using EspansoYaml::splitComment;
    // A number sign starts a comment only at the beginning or after white space, and not inside
    // quotes.
    EXPECT_EQ(splitComment(" a#b").value, "a#b");
    EXPECT_FALSE(splitComment(" a#b").comment);
    EXPECT_EQ(splitComment(" a #b").comment, QString("#b"));
    EXPECT_EQ(splitComment(" 'x # y' # z").comment, QString("# z"));
    EXPECT_EQ(splitComment(" a'b # c").comment, QString("# c")); // a quote inside plain text opens nothing
    EXPECT_EQ(splitComment(" [':a', \"#b\"] # c").comment, QString("# c"));
    EXPECT_EQ(splitComment("#only").value, "");
    // Text after the closing quote means that this is no scalar, whereas a comment there is
    // accepted.
    EXPECT_FALSE(EspansoYaml::scalar(" \"a\" b"));
    EXPECT_EQ(EspansoYaml::scalar(" \"a\" # c"), QString("a"));
    EXPECT_FALSE(EspansoYaml::scalar("'"));
    // An anchor is refused rather than read as the text "&anchor x".
    EXPECT_FALSE(EspansoYaml::scalar(" &anchor x"));
}
