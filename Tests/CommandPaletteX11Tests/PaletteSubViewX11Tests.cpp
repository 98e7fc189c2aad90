/*
 * Opens the real command palette under a window manager and checks how a commit message view
 * shares the keyboard with the search field. The fixture brings the panel to the state where it is
 * active and takes normal key input, and the tests then open a view through the view model. Keys
 * leave through X11Desktop's own X connection and return as ordinary events, so their effects are
 * waited for instead of read at once. Executed actions come back through a notification and
 * collect in `actions`.
 */
#include "X11Desktop.h"

#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/Integrations/GitHubPaletteViews.h"
#include "HaldenCore/Core/Notifications.h"
#include "Platform/X11/X11Windows.h"
#include "Support/FakeApplicationCatalogue.h"
#include "Support/TestFolders.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

// The palette on the real X server with a mode's view open in it, typed into like a person would.
class PaletteSubViewOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.startWindowManager()) << "openbox does not manage windows";
        auto model = std::make_unique<PaletteViewModel>([this] { return config; }, std::make_unique<FrecencyTracker>(QString(), nullptr),
                                                        QString());
        CommandPaletteModule::Services services;
        services.catalogue = std::make_shared<FakeApplicationCatalogue>();
        auto x11 = std::make_shared<X11Windows>();
        services.windows = x11;
        services.windowing = x11;
        // Opening a URL does nothing here, so no test can start a browser.
        services.openURL = [](const QUrl&) {};
        module = std::make_unique<CommandPaletteModule>(std::move(model), services);
        module->activate();
        NotificationCenter::shared().observe(Notifications::paletteItemExecuted, &context, [this](const QVariantMap& info) {
            actions.append(info.value(QStringLiteral("actionId")).toString());
        });
        module->handleShortcut(QStringLiteral("palette.toggle"));
        ASSERT_TRUE(waitUntil([&] { return module->panel()->isActiveWindow(); }));
        // Being active is not enough: while the panel still captures early input, keys would not
        // be going straight to the focused field, which is what the tests look at.
        ASSERT_TRUE(waitUntil([&] { return !module->panel()->isCapturingEarlyInput(); }));
    }
    void type(const char* text) {
        // Printable ASCII characters have keysyms equal to their codes, so 'f' goes out as 0x66.
        // No Shift is pressed, so an upper-case letter would arrive as the lower-case one.
        for (const char* c = text; *c; ++c) desktop.tap(*c == ' ' ? XK_space : quint32(*c));
    }

    X11Desktop desktop;
    HaldenConfig config;
    // Declared after `desktop` and `config` and so destroyed before them: the model's callback
    // reads `config`, and the panel goes while the window manager still runs.
    std::unique_ptr<CommandPaletteModule> module;
    QObject context;
    QStringList actions;
};

// The commit message takes the keys typed into the panel; Tab stays in it, Return commits and closes the palette.
TEST_F(PaletteSubViewOnX11, TheCommitMessageTakesTheKeysAndReturnCommits) {
    auto commit = std::make_shared<GitHubCommitMessage>(QStringLiteral("/src/repo"));
    module->viewModel().openSubView(commit);
    PaletteContentView* content = module->panel()->contentView();
    ASSERT_TRUE(content->subViewWidget());
    QLineEdit* field = content->subViewWidget()->field();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));

    type("fix");
    // Tab falls between two pieces of text, so a lost focus or an inserted tab character would
    // both show up as something other than "fix it".
    desktop.tap(XK_Tab);
    type(" it");
    ASSERT_TRUE(waitUntil([&] { return commit->message == QStringLiteral("fix it"); })) << commit->message.toStdString();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(module->viewModel().searchText(), QString()) << "nothing reached the search field";

    desktop.tap(XK_Return);
    ASSERT_TRUE(waitUntil([&] { return !actions.isEmpty(); }));
    // The action id carries everything the commit needs: the prefix, the repository path, a line
    // break and the message.
    EXPECT_EQ(actions, QStringList{QStringLiteral("github.commit./src/repo\nfix it")});
    EXPECT_TRUE(waitUntil([&] { return !module->panel()->isVisible(); }));
}

// Escape leaves the view for the search, and the palette stays open until the next one.
TEST_F(PaletteSubViewOnX11, EscapeGoesBackToTheSearchThenCloses) {
    module->viewModel().openSubView(std::make_shared<GitHubCommitMessage>(QStringLiteral("/src/repo")));
    PaletteContentView* content = module->panel()->contentView();
    ASSERT_TRUE(waitUntil([&] { return content->subViewWidget() && content->subViewWidget()->field()->hasFocus(); }));
    desktop.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return content->currentView() == PaletteContentView::View::search; }));
    EXPECT_FALSE(module->viewModel().subView());
    EXPECT_TRUE(waitUntil([&] { return content->searchField()->hasFocus(); }));
    EXPECT_TRUE(module->panel()->isVisible());
    // Leaving with Escape must not commit the message, so no action may have been executed.
    EXPECT_TRUE(actions.isEmpty());
    desktop.tap(XK_Escape);
    EXPECT_TRUE(waitUntil([&] { return !module->panel()->isVisible(); }));
}

} // namespace
