/*
 * Checks how Espanso's settings text is read, edited and written back. An EspansoSettingsDocument
 * wraps the text: its readers fall back to defaults, while setting() and headless() return a new
 * document and leave the old one alone. Edits touch single lines, so comments and unrelated lines
 * must survive, and text that can't be edited that way comes back unchanged. Writing to disk is a
 * separate step that compares the file with the text the caller expects to find there.
 */
#include "EspansoTestSupport.h"
#include "HaldenCore/Keyboard/EspansoSettingsDocument.h"
#include "Support/TestFolders.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using Key = EspansoSettingsDocument::Key;

namespace {

const QString fixture = QStringLiteral(
    "# Espanso settings \u00e9\n"           // 0
    "toggle_key: left_cmd   # hold it\n"    // 1
    "  show_icon: false\n"                  // 2  indented: not the key
    "show_icon:false\n"                     // 3  no space: not the key
    "backend: Auto # typing method\n"       // 4
    "search_shortcut: \"ALT+SPACE\"\n"      // 5
    "\tundo_backspace: false\n"             // 6  tab: not the key
    "preserve_clipboard: FALSE\n"           // 7
    "keyboard_layout:\n"                    // 8
    "  layout: us"                          // 9, no final line feed
);

} // namespace

TEST(EspansoSettingsDocument, ReadsValuesWithDefaults) {
    struct Case {
        QString text;
        QString toggle;
        std::optional<QString> search;
        QString backend;
    };
    // A missing toggle key reads as OFF, a missing shortcut as ALT+SPACE and a missing backend as
    // Auto. For the shortcut, "off" and "OFF" give no value, but "Off" is taken as the shortcut's
    // text. Known backends get their usual spelling, while "Custom" stays as written. The block
    // text and the list in the last case aren't single plain values, so the defaults apply.
    const Case cases[] = {
        {"toggle_key: cmd\n", "META", QString("ALT+SPACE"), "Auto"},
        {"toggle_key: left_cmd\nsearch_shortcut: OFF\nbackend: clipboard\n", "LEFT_META", std::nullopt, "Clipboard"},
        {"toggle_key: ctrl\nsearch_shortcut: off\nbackend: INJECT\n", "CTRL", std::nullopt, "Inject"},
        {"search_shortcut: Off\nbackend: Custom\n", "OFF", QString("Off"), "Custom"},
        {"toggle_key: |\n  x\nbackend: [a]\n", "OFF", QString("ALT+SPACE"), "Auto"},
    };
    for (const Case& c : cases) {
        const EspansoSettingsDocument document(c.text);
        EXPECT_EQ(document.toggleKey(), c.toggle) << c.text.toStdString();
        EXPECT_EQ(document.searchShortcut(), c.search) << c.text.toStdString();
        EXPECT_EQ(document.backend(), c.backend) << c.text.toStdString();
    }
    EXPECT_FALSE(EspansoSettingsDocument("show_icon: FALSE\n").showIcon());
    // "no" isn't read as false, so the default of true stays.
    EXPECT_TRUE(EspansoSettingsDocument("show_icon: no\n").showIcon());
    EXPECT_TRUE(EspansoSettingsDocument("").showIcon());
    const EspansoSettingsDocument document(fixture);
    EXPECT_TRUE(document.showIcon()); // neither the indented nor the unspaced line is the key
    EXPECT_TRUE(document.undoBackspace());
    EXPECT_FALSE(document.preserveClipboard());
    EXPECT_EQ(EspansoSettingsDocument::keyFromRawValue("undo_backspace"), Key::undoBackspace);
    // The whole key name must match; the beginning of one gives no key.
    EXPECT_FALSE(EspansoSettingsDocument::keyFromRawValue("undo"));
}

TEST(EspansoSettingsDocument, SettingEditsOneLine) {
    const EspansoSettingsDocument document(fixture);
    struct Case {
        const char* name;
        Key key;
        QString value;
        qsizetype line;
        QString newLine;
    };
    // Quotes are written if the old value had them or the new one needs them, as "CTRL SHIFT" does
    // for its space. The three spaces before "# hold it" become one.
    const Case cases[] = {
        {"comment kept", Key::backend, "Clipboard", 4, "backend: Clipboard # typing method"},
        {"quoted stays quoted", Key::searchShortcut, "CTRL+SPACE", 5, "search_shortcut: \"CTRL+SPACE\""},
        {"space needs quotes", Key::toggleKey, "CTRL SHIFT", 1, "toggle_key: \"CTRL SHIFT\" # hold it"},
        {"plain value", Key::preserveClipboard, "true", 7, "preserve_clipboard: true"},
    };
    for (const Case& c : cases) {
        // `document` never changes, so every case starts from the same fixture.
        const EspansoSettingsDocument changed = document.setting(c.key, c.value);
        expectOnlyLinesChanged(fixture, changed.source(), c.line, 1, {c.newLine});
    }
    // A missing key goes to the end, after a line feed the text lacked.
    const EspansoSettingsDocument appended = document.setting(Key::showIcon, "false");
    EXPECT_EQ(appended.source(), fixture + "\nshow_icon: false\n");
    // An empty value is written as "" because a bare `toggle_key:` means null in YAML.
    EXPECT_EQ(EspansoSettingsDocument("").setting(Key::toggleKey, "").source(), "toggle_key: \"\"\n");
    EXPECT_EQ(EspansoSettingsDocument("a: 1\n").setting(Key::searchShortcut, "ALT+SPACE").source(), "a: 1\nsearch_shortcut: ALT+SPACE\n");
}

TEST(EspansoSettingsDocument, HeadlessOnlyWhereItCanEditInPlace) {
    EXPECT_EQ(EspansoSettingsDocument("").headless().source(), "show_icon: false\nshow_notifications: false\nsearch_shortcut: off\n");
    // FALSE and OFF already have the wanted meaning, so their spelling is left alone.
    const QString done = "show_icon: false\nshow_notifications: FALSE\nsearch_shortcut: OFF\n";
    EXPECT_EQ(EspansoSettingsDocument(done).headless().source(), done);
    // A mapping in braces, a block text or a nested mapping can't be changed by replacing one
    // line. The whole text is then left as it is, without even the missing keys being appended.
    for (const char* untouchable : {"{show_icon: true}\n", "# c\n{ a: 1 }\n", "show_icon: |\n  true\n", "show_notifications:\n  x: 1\n"})
        EXPECT_EQ(EspansoSettingsDocument(untouchable).headless().source(), untouchable) << untouchable;
    const QString mixed = "# mine\nshow_icon: true # was on\nsearch_shortcut: ALT+SPACE\n";
    expectOnlyLinesChanged(mixed, EspansoSettingsDocument(mixed).headless().source(), 1, 2,
                           {"show_icon: false # was on", "search_shortcut: off", "show_notifications: false"});
}

TEST(EspansoSettingsDocument, MakeHeadlessWritesOnlyWhenSomethingChanges) {
    QTemporaryDir dir;
    const QString path = dir.filePath("espanso/config/default.yml");
    // The folders in the path don't exist yet, so makeHeadless() has to create them. True means
    // that it wrote the file.
    EXPECT_EQ(EspansoSettingsDocument::makeHeadless(path), true);
    EXPECT_EQ(readFileBytes(path), "show_icon: false\nshow_notifications: false\nsearch_shortcut: off\n");
    const QDateTime before = QFileInfo(path).lastModified();
    // Lets the clock move on, so that a needless rewrite would show as a later modification time.
    QTest::qWait(20);
    EXPECT_EQ(EspansoSettingsDocument::makeHeadless(path), false);
    EXPECT_EQ(QFileInfo(path).lastModified(), before);

    writeFileBytes(path, "{show_icon: true}\n");
    EXPECT_EQ(EspansoSettingsDocument::makeHeadless(path), false);
    EXPECT_EQ(readFileBytes(path), "{show_icon: true}\n");
}

TEST(EspansoSettingsDocument, WriteRefusesAChangedFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("default.yml");
    writeFileBytes(path, "backend: Auto\n");
    const EspansoSettingsDocument changed = EspansoSettingsDocument("backend: Auto\n").setting(Key::backend, "Inject");
    writeFileBytes(path, "backend: Clipboard\n");
    // The second argument is the text the edit was based on. The file now says Clipboard, so the
    // write is refused and the file stays as it is.
    const auto result = changed.write(path, "backend: Auto\n");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().description(), "Espanso's config file changed outside Quorlin and was reloaded.");
    EXPECT_EQ(readFileBytes(path), "backend: Clipboard\n");
    // With the file's current text as the expected one, the same document is written.
    ASSERT_TRUE(changed.write(path, "backend: Clipboard\n"));
    EXPECT_EQ(readFileBytes(path), "backend: Inject\n");
}
