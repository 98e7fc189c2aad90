/*
 * Runs YourlsModule against a local HTTP server, with fakes for the clipboard, the key poster, the
 * focused window and the HUD. YourlsFixture wires them together, and its shorten() fires the
 * shortcut, waits for the spinner to stop and returns the last HUD message. The tests then compare
 * that message, the clipboard and the requests the server recorded. SelectionOwner writes to the
 * same pasteboard the module reads, so a posted copy stroke changes what the module finds there.
 * Replies, selection and clipboard have to be set before the flow starts. The endpoint, the stored
 * signature and the shortcut declaration are tested without the fixture.
 */
#include "CommandPalette/Integrations/YourlsModule.h"

#include "HaldenCore/Core/Notifications.h"
#include "IntegrationTestSupport.h"
#include "Platform/KeyPoster.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeFocusedWindow.h"
#include "Support/FakeHTTPServer.h"
#include "Support/FakePasteboard.h"
#include "Support/NotificationRecorder.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/SecretWait.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

namespace {

// Tests assign the result to the fake's item directly instead of calling setPlainText, so
// preparing a clipboard does not count as a write.
Pasteboard::Item textSnapshot(const QString& text) { return {{QStringLiteral("text/plain"), text.toUtf8()}}; }

// The frontmost application: Ctrl+C copies its selection, when it has one. Only an exact stroke reaches it
// while the shortcut's keys may still be held.
class SelectionOwner : public KeyPoster {
public:
    explicit SelectionOwner(FakePasteboard& pasteboard) : m_pasteboard(pasteboard) {}
    // Only records the stroke and leaves the clipboard alone: a copy sent this way would bring no
    // selection, and the tests that expect strokes to be empty would report it.
    Result<void, PlatformError> postKeyStroke(quint16 keyCode, quint16 modifierBits) override {
        strokes.append({keyCode, modifierBits});
        return {};
    }
    Result<void, PlatformError> postExactKeyStroke(quint16 keyCode, quint16 modifierBits) override {
        exactStrokes.append({keyCode, modifierBits});
        // Without a selection the clipboard stays as it was and the stroke still reports success,
        // so the module can notice the missing copy only by waiting.
        if (selection) m_pasteboard.setPlainText(*selection);
        return {};
    }
    std::optional<QString> selection;
    // Pairs of key code and modifier bits in the order they were posted; nothing clears them, so
    // they add up over several runs in one test.
    QList<QPair<quint16, quint16>> strokes, exactStrokes;

private:
    // Not owned. The fixture declares pasteboard before frontmost, so it exists when this
    // reference is bound.
    FakePasteboard& m_pasteboard;
};

// The order of the members matters. The module comes last and is therefore destroyed first, while
// the HUD, the fakes and the server it was given still exist. Its dependency lambdas capture this,
// so a fixture has to stay where it was built.
struct YourlsFixture {
    InstalledSecrets secrets;
    FakeHTTPServer server;
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<SelectionOwner> frontmost = std::make_shared<SelectionOwner>(*pasteboard);
    std::shared_ptr<FakeFocusedWindow> focused = std::make_shared<FakeFocusedWindow>();
    // The module gets a pointer to display; the tests read what the presenter attached to it has
    // recorded.
    HaldenHUD display;
    RecordingHUDPresenter hud{display};
    QString base;
    std::unique_ptr<YourlsModule> module;

    // An endless answer needs a longer idle time-out than a busy machine may leave between two reads.
    explicit YourlsFixture(int timeoutMs = 300) {
        // The base lies in a subfolder and ends in a slash, so the flow tests also cover the
        // joining of the path: requests must arrive at /short/yourls-api.php.
        base = server.url().toString() + QStringLiteral("/short/");
        secrets.set(YourlsModule::signatureAccount, QStringLiteral("sig-42"));
        YourlsModule::Dependencies d;
        d.pasteboard = [this] { return pasteboard; };
        d.keyPoster = [this] { return frontmost; };
        d.windows = [this] { return focused; };
        d.isTerminal = [](const ActiveWindow& w) { return w.className == QLatin1String("XTerm"); };
        d.hud = &display;
        d.timeoutMs = timeoutMs;
        module = std::make_unique<YourlsModule>(d);
        setBase(base);
    }
    // Applies a fresh section in which only the address differs from the defaults. It may be
    // called again after construction to replace the server's address with a bad one.
    void setBase(const QString& url) {
        base = url;
        YourlsConfig section;
        section.baseURL = url;
        module->apply(section);
    }
    // Runs the flow and waits for its last message.
    QString shorten() {
        // Clearing both lists lets a test call this twice: a spinner stop left over from the first
        // run would end the second wait at once.
        hud.messages.clear();
        hud.spinning.clear();
        module->handleShortcut(YourlsModule::shortenActionId);
        // An empty list means that the spinner has not shown yet, so the wait needs at least one
        // entry and the last one false. The result is not checked; after 10 seconds the test goes
        // on and fails on the message instead.
        waitUntil([&] { return !hud.spinning.isEmpty() && !hud.spinning.last(); }, 10000);
        // With no messages the index is -1, for which value() returns an empty string rather than
        // reading out of bounds.
        return hud.messages.value(hud.messages.size() - 1);
    }
    // The marker keeps a clipboard with no content at all apart from one that holds an empty text.
    QString clipboardText() const { return pasteboard->item.isEmpty() ? QStringLiteral("<none>") : pasteboard->plainText(); }
};

TEST(Yourls, ShortensTheSelectedURLAndSendsItUnchanged) {
    YourlsFixture f;
    NotificationRecorder notes;
    f.pasteboard->item = textSnapshot(QStringLiteral("earlier"));
    // Contains +, & and an existing %20, the characters a careless form encoding would change or
    // split on.
    f.frontmost->selection = QStringLiteral("https://example.com/a+b?x=1&y=%20z");
    f.server.script("POST", "/short/yourls-api.php", {{200, R"({"status":"success","shorturl":"https://sho.rt/Ab"})"}});

    EXPECT_EQ(f.shorten(), "Copied https://sho.rt/Ab");
    EXPECT_EQ(f.hud.messages.first(), "Shortening URL…");
    EXPECT_EQ(f.clipboardText(), "https://sho.rt/Ab");
    EXPECT_TRUE(f.frontmost->strokes.isEmpty());
    ASSERT_EQ(f.frontmost->exactStrokes.size(), 1);
    EXPECT_EQ(f.frontmost->exactStrokes[0], qMakePair(quint16(8), quint16(1))); // C with Control alone

    const auto requests = f.server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    // The URL is encoded exactly once: + becomes %2B, & becomes %26, and the % of %20 becomes %25,
    // giving %2520. Decoding it once, as the next check does, yields the selected text again.
    EXPECT_EQ(requests[0].body, "signature=sig-42&action=shorturl&format=json&url=https%3A%2F%2Fexample.com%2Fa%2Bb%3Fx%3D1%26y%3D%2520z");
    EXPECT_EQ(requests[0].query.value("url"), "https://example.com/a+b?x=1&y=%20z");
    // The lists must be equal, so one suppress is followed by one resume even though the clipboard
    // changes twice, by the copy and by the short URL.
    EXPECT_EQ(notes.names, (QStringList{Notifications::clipboardMonitorSuppress, Notifications::clipboardMonitorResume}));
}

TEST(Yourls, WithNothingSelectedTheClipboardsURLIsUsedAfterTheWait) {
    YourlsFixture f;
    f.pasteboard->item = textSnapshot(QStringLiteral("https://example.com/page"));
    f.server.script("POST", "/short/yourls-api.php", {{200, R"({"shorturl":"https://sho.rt/1"})"}});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(f.shorten(), "Copied https://sho.rt/1");
    // Only a lower bound, so a slow machine cannot fail it. It shows that the old clipboard text
    // is used only once the time for a copy has run out.
    EXPECT_GE(clock.elapsed(), YourlsModule::copyWaitMs);
    EXPECT_EQ(f.clipboardText(), "https://sho.rt/1");
    EXPECT_EQ(f.server.requests().first().query.value("url"), "https://example.com/page");
}

TEST(Yourls, FailuresShowTheirTextAndGiveTheClipboardBack) {
    const ExpectedLog requestFailed(QStringLiteral("com.quorlin.app.YourlsModule"),
                                    QStringLiteral("YOURLS request failed"));
    // One failing run: what is selected and on the clipboard, how the server answers, and what
    // must be left afterwards. Without a reply nothing is scripted.
    struct Case {
        const char* label;
        std::optional<QString> selection;
        QString clipboard;
        std::optional<FakeHTTPServer::Reply> reply;
        // This marker keeps the fixture's own address, which is known only once the server runs;
        // any other text, even an empty one, replaces it.
        QString base = QStringLiteral("<server>");
        bool signature = true;
        QString message;
        QString clipboardAfter;
        // Zero for the cases that must stop before anything is sent. The default of one also
        // checks that a failed request is not repeated.
        int requests = 1;
    };
    const QString url = QStringLiteral("https://example.com/x");
    // The status is matched in any case (FAIL, Fail, fail), and a 403 fails although its body
    // carries a usable short URL. The case with neither address nor signature expects the message
    // about the address, so that one is checked first.
    const Case cases[] = {
        {"clipboard holds other text", std::nullopt, "notes", std::nullopt, "<server>", true, "Select or copy a valid URL first",
         "notes", 0},
        {"selection is a sentence", QStringLiteral("a plain sentence"), "earlier", std::nullopt, "<server>", true,
         "Select or copy a valid URL first", "earlier", 0},
        {"fail with message", url, "earlier", FakeHTTPServer::Reply{200, R"({"status":"FAIL","message":"URL exists"})"}, "<server>", true,
         "URL exists", "earlier"},
        {"fail without message", url, "earlier", FakeHTTPServer::Reply{200, R"({"status":"Fail","message":null})"}, "<server>", true,
         "YOURLS rejected the URL", "earlier"},
        {"no short URL", url, "earlier", FakeHTTPServer::Reply{200, R"({"status":"success"})"}, "<server>", true,
         "YOURLS returned an invalid response", "earlier"},
        {"short URL is no web address", url, "earlier", FakeHTTPServer::Reply{200, R"({"shorturl":"sho.rt/1"})"}, "<server>", true,
         "YOURLS returned an invalid response", "earlier"},
        {"message is not text", url, "earlier", FakeHTTPServer::Reply{200, R"({"status":"fail","message":3})"}, "<server>", true,
         "YOURLS returned an invalid response", "earlier"},
        {"not JSON", url, "earlier", FakeHTTPServer::Reply{200, "<html>oops</html>"}, "<server>", true,
         "YOURLS returned an invalid response", "earlier"},
        {"forbidden", url, "earlier", FakeHTTPServer::Reply{403, R"({"shorturl":"https://sho.rt/1"})"}, "<server>", true,
         "YOURLS request failed", "earlier"},
        {"stalled", url, "earlier", FakeHTTPServer::Reply{200, "{}", "application/json; charset=utf-8", 2000}, "<server>", true,
         "The request timed out.", "earlier"},
        {"endless answer", url, "earlier", FakeHTTPServer::Reply{200, {}, "application/json; charset=utf-8", 0, {}, true}, "<server>",
         true, "The answer is larger than 1 MiB.", "earlier"},
        {"empty base without signature", url, "earlier", std::nullopt, "", false, "The YOURLS URL is invalid", "earlier", 0},
        {"ftp base", url, "earlier", std::nullopt, "ftp://example.com", true, "The YOURLS URL is invalid", "earlier", 0},
        {"no signature", url, "earlier", std::nullopt, "<server>", false, "YOURLS is not configured", "earlier", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The 15 seconds are longer than the 10 that shorten() waits, so the endless answer can
        // pass only through the size limit, not through the time-out.
        YourlsFixture f(c.reply && c.reply->endless ? 15000 : 300);
        f.pasteboard->item = textSnapshot(c.clipboard);
        f.frontmost->selection = c.selection;
        if (c.base != QLatin1String("<server>")) f.setBase(c.base);
        // The fixture's constructor has already stored a signature, so it is taken out again here.
        if (!c.signature) f.secrets.store->items.clear();
        if (c.reply) f.server.script("POST", "/short/yourls-api.php", {*c.reply});
        EXPECT_EQ(f.shorten(), c.message);
        // Where a URL was selected, the copy had replaced "earlier", so finding it again proves
        // that the module put it back.
        EXPECT_EQ(f.clipboardText(), c.clipboardAfter);
        EXPECT_EQ(f.server.requestCount(), c.requests);
    }
}

// A terminal gets no Ctrl+C (it would interrupt its job): its selected URL is the primary selection.
TEST(Yourls, InATerminalTheSelectedURLComesFromThePrimarySelection) {
    YourlsFixture f;
    f.focused->window = ActiveWindow{5, QStringLiteral("xterm"), QStringLiteral("XTerm")};
    // The number is the window's id from the line above: the primary selection counts only while
    // the focused window owns it.
    f.focused->primaryOwners.insert(5);
    f.pasteboard->primary = QStringLiteral("https://example.com/from-terminal");
    f.pasteboard->item = textSnapshot(QStringLiteral("earlier"));
    // Would end up on the clipboard if a copy stroke were sent after all.
    f.frontmost->selection = QStringLiteral("https://example.com/never-copied");
    f.server.script("POST", "/short/yourls-api.php", {{200, R"({"shorturl":"https://sho.rt/t"})"}});
    EXPECT_EQ(f.shorten(), "Copied https://sho.rt/t");
    EXPECT_TRUE(f.frontmost->strokes.isEmpty());
    EXPECT_TRUE(f.frontmost->exactStrokes.isEmpty());
    EXPECT_EQ(f.server.requests().first().query.value("url"), "https://example.com/from-terminal");
    EXPECT_EQ(f.clipboardText(), "https://sho.rt/t");

    // Another program's selection is not the terminal's: the clipboard is read as it is.
    f.focused->primaryOwners.clear();
    // The primary selection still holds its URL, so the failure below shows that it was passed
    // over once the terminal no longer owned it.
    f.pasteboard->item = textSnapshot(QStringLiteral("notes"));
    EXPECT_EQ(f.shorten(), "Select or copy a valid URL first");
    EXPECT_TRUE(f.frontmost->exactStrokes.isEmpty());
}

TEST(Yourls, AnUntouchedClipboardIsNotRewritten) {
    YourlsFixture f;
    f.pasteboard->item = textSnapshot(QStringLiteral("notes"));
    EXPECT_EQ(f.shorten(), "Select or copy a valid URL first");
    // Writing the same text back would leave the clipboard looking unchanged; only the number of
    // writes reveals it.
    EXPECT_EQ(f.pasteboard->writes, 0);
}

TEST(Yourls, AModuleReleasedDuringTheWaitStillResumesTheClipboardMonitor) {
    YourlsFixture f;
    NotificationRecorder notes;
    f.pasteboard->item = textSnapshot(QStringLiteral("https://example.com/page"));
    // Called directly because shorten() would wait for the end. The call returns while the module
    // still waits for a copy, and the next line destroys it in that state.
    f.module->handleShortcut(YourlsModule::shortenActionId);
    f.module.reset();
    ASSERT_TRUE(waitUntil([&] { return notes.count(Notifications::clipboardMonitorResume) == 1; }));
    // Keeps the event loop running a little longer, so that a late request or message would have
    // time to appear before the checks that there is none.
    QTest::qWait(100);
    EXPECT_EQ(f.server.requestCount(), 0);
    EXPECT_TRUE(f.hud.messages.isEmpty());
}

TEST(Yourls, EndpointFromTheBaseAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://h", "http://h/yourls-api.php"},
        {"http://h/", "http://h/yourls-api.php"},
        {"http://h/sub/", "http://h/sub/yourls-api.php"},
        {"  https://h//a//b//  ", "https://h/a//b/yourls-api.php"},
        {"https://h/x/yourls-api.php?a=1#frag", "https://h/x/yourls-api.php"},
        {"HTTPS://user:pw@h:8443/s?q=1", "https://user:pw@h:8443/s/yourls-api.php"},
        {"", nullptr},
        {"ftp://h/", nullptr},
        {"h.example.com/sub", nullptr},
        {"http://", nullptr},
    };
    for (const auto& [base, expected] : cases) {
        const auto endpoint = YourlsModule::endpoint(QString::fromUtf8(base));
        if (!expected) EXPECT_FALSE(endpoint.has_value()) << base;
        else EXPECT_EQ(endpoint.value_or(QUrl()).toString(), expected) << base;
    }
}

TEST(Yourls, SignatureIsTrimmedAndRemovedWhenBlank) {
    InstalledSecrets secrets;
    YourlsModule module;
    // Reading is asynchronous; awaitSecret passes in the context object and the callback and
    // returns the value once it has arrived.
    const auto signature = [&] { return awaitSecret([&](QObject* c, auto done) { module.readSignature(c, done); }); };
    module.saveSignature(QStringLiteral("  abc\n"));
    EXPECT_EQ(signature(), "abc");
    module.saveSignature(QStringLiteral("   "));
    EXPECT_EQ(signature(), std::nullopt);
    // Looks into the store itself, since a blank entry left behind might also read as no
    // signature.
    EXPECT_TRUE(secrets.store->items.isEmpty());
}

TEST(Yourls, ConnectionTestSendsStatsWithoutAURL) {
    struct Case {
        const char* label;
        FakeHTTPServer::Reply reply;
        // Empty when the test must succeed. Only a failing status or an HTTP error counts as
        // failure; an unknown or absent status passes.
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"other status", {200, R"({"status":"ok","db":{}})"}, std::nullopt},
        {"no status", {200, R"({"stats":{"total_links":"3"}})"}, std::nullopt},
        {"fail", {200, R"({"status":"fail","message":"Invalid signature"})"}, QStringLiteral("Invalid signature")},
        {"server error", {500, "{}"}, QStringLiteral("YOURLS request failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        YourlsFixture f;
        f.server.script("POST", "/short/yourls-api.php", {c.reply});
        std::optional<Result<void, YourlsError>> outcome;
        f.module->testConnection(f.module.get(), [&](Result<void, YourlsError> r) { outcome = r; });
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome->has_value(), !c.error);
        if (c.error) {
            EXPECT_EQ(outcome->error().description(), *c.error);
        }
        EXPECT_EQ(f.server.requests().first().body, "signature=sig-42&action=stats&format=json");
        // Testing the connection must not show anything on the HUD or touch the clipboard, unlike
        // the shortcut.
        EXPECT_TRUE(f.hud.messages.isEmpty());
        EXPECT_EQ(f.pasteboard->count, 0);
    }
}

TEST(Yourls, PaletteEntryAndShortcut) {
    YourlsModule module;
    // Should the list be empty, value(0) gives a default binding, so the comparisons fail instead
    // of the test crashing.
    const ShortcutBinding binding = module.registerShortcuts().value(0);
    EXPECT_EQ(binding.id, "yourls.shortenSelectedURL");
    EXPECT_EQ(binding.keyCode, quint16(32));
    EXPECT_EQ(binding.modifiers, ModifierSet::control | ModifierSet::option);
    EXPECT_EQ(binding.matchStrategy, ModifierMatchStrategy::sideAgnostic);
    const CommandItem item = module.commandPaletteItems().value(0);
    EXPECT_EQ(item.id, "palette.yourls.shortenSelectedURL");
    EXPECT_EQ(item.actionId, YourlsModule::shortenActionId);
    EXPECT_EQ(item.alias, "short url");
    // Both come from the same module, so the keys shown in the palette cannot drift from the ones
    // registered.
    EXPECT_EQ(item.shortcutHint, binding.shortcutHintString());
}

} // namespace
