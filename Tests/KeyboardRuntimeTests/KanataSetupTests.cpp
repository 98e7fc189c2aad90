/*
 * Runs the keyboard set-up and its single actions on a KanataRuntime and checks the messages, the
 * files and the privileged commands they leave behind. The runtime hands its commands to
 * environment.runPrivileged, which here records them and can answer as if the user had cancelled.
 * Each action shows a busyTask() while it works and may leave a setupMessage() at its end, so the
 * tests wait for the task to clear before reading the message. Changes to environment take effect
 * with the next runtime built from it.
 */
#include "KanataRuntimeFixture.h"

#include "Halden/TextExpansion/EspansoRuntime.h"
#include "HaldenCore/Keyboard/KanataLayout.h"


// The set-up over a temporary home with a recording stand-in for the administrator prompt. Espanso is not
// installed, so its step only adds its note.
class KanataSetupTest : public KanataRuntimeFixture {
public:
    void SetUp() override {
        KanataRuntimeFixture::SetUp();
        // The request is recorded before the dismissal is looked at, so a cancelled prompt is
        // listed too. The lock is the one recordedPrompts() takes, which lets the test read the
        // list even if the runtime calls this from another thread.
        environment.runPrivileged = [this](const QList<QStringList>& invocations) -> Result<void, KanataServiceError> {
            std::lock_guard lock(stateMutex);
            prompts.append(invocations);
            if (dismissPrompt) return failure(KanataServiceError::cancelled());
            return {};
        };
        EspansoRuntime::Environment espansoEnvironment;
        // All optional parts of the discovered set-up are empty; only a folder inside the
        // temporary directory is given.
        espansoEnvironment.discover = [this] { return EspansoSetup{std::nullopt, std::nullopt, dir.filePath("espanso"), std::nullopt}; };
        espanso = std::make_unique<EspansoRuntime>(espansoEnvironment);
        // This is a plain pointer, so espanso must outlive every runtime made from this
        // environment.
        environment.espanso = espanso.get();
    }
    // The runtime goes first because its environment points at espanso.
    void TearDown() override {
        runtime.reset();
        espanso.reset();
    }
    // Builds a new runtime on each call, so a test can change environment between two runs. The
    // busy text is expected right after the call, before any event is handled, and must be gone
    // once the callback has run. A run without a message returns an empty string.
    QString runSetUp() {
        runtime = std::make_unique<KanataRuntime>(environment);
        bool done = false;
        runtime->setUpKeyboard([&] { done = true; });
        EXPECT_EQ(runtime->busyTask(), "Checking the keyboard setup…");
        EXPECT_TRUE(waitUntil([&] { return done; }, 10000));
        EXPECT_FALSE(runtime->busyTask());
        return runtime->setupMessage().value_or(QString());
    }
    QList<QList<QStringList>> recordedPrompts() {
        std::lock_guard lock(stateMutex);
        return prompts;
    }

    // One entry per prompt, each holding the argument lists of the commands that prompt covers.
    QList<QList<QStringList>> prompts;
    bool dismissPrompt = false;
    std::unique_ptr<EspansoRuntime> espanso;
};

namespace {
const QString espansoNote = "Espanso didn't install: Installing Espanso is not available on this system.";
}

TEST_F(KanataSetupTest, OnePromptSetsUpUinputAndTheServiceForTheExistingLayout) {
    const QString message = runSetUp();
    EXPECT_EQ(message, "Kanata is set up. " + espansoNote);
    const auto asked = recordedPrompts();
    ASSERT_EQ(asked.size(), 1);
    // Both commands share one prompt, with the driver step ahead of the service installation.
    ASSERT_EQ(asked[0].size(), 2);
    EXPECT_EQ(asked[0][0], QStringList{"install-driver"});
    EXPECT_EQ(asked[0][1], KanataService::installArguments(kanata, layout));
    EXPECT_TRUE(runtime->driverJustInstalled());
    EXPECT_EQ(readFileBytes(layout), "(defsrc a)\n(deflayer base a)\n") << "an existing layout is kept";
}

TEST_F(KanataSetupTest, AMissingLayoutStartsOnBeginner) {
    QFile::remove(layout);
    runSetUp();
    EXPECT_EQ(QString::fromUtf8(readFileBytes(layout)), *KanataLayout::bundledBeginner());
    // The starter's temporary files begin with a dot, so QDir::Hidden is needed for the listing to
    // show any that were left behind.
    EXPECT_TRUE(QDir(QFileInfo(layout).absolutePath()).entryList({".kanata-starter-*"}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(KanataSetupTest, StopsEarlyWithoutKanataOrWhenThePromptIsDismissed) {
    // The search path names a folder without a kanata program, so the set-up ends before anything
    // privileged is asked for.
    environment.probe.searchPath = {dir.filePath("empty")};
    EXPECT_EQ(runSetUp(), "Kanata isn't installed. Put a kanata program on PATH, then choose Set Up Keyboard again.");
    EXPECT_TRUE(recordedPrompts().isEmpty());

    environment.probe.searchPath = {dir.filePath("bin")};
    dismissPrompt = true;
    EXPECT_EQ(runSetUp(), "Cancelled");
    EXPECT_FALSE(runtime->driverJustInstalled());
}

TEST_F(KanataSetupTest, SingleActionsReportThroughBusyTaskAndMessage) {
    runtime = std::make_unique<KanataRuntime>(environment);
    runtime->installService(); // no status yet: nothing at all
    EXPECT_FALSE(runtime->busyTask());
    runtime->createStarterConfig();
    EXPECT_EQ(runtime->busyTask(), "Creating the layout…");
    // The empty prompt list checked below proves the refusal: a restart that got through would
    // have recorded its command there.
    runtime->restartService(); // refused while busy
    ASSERT_TRUE(waitUntil([&] { return !runtime->busyTask(); }));
    ASSERT_TRUE(runtime->setupMessage());
    EXPECT_FALSE(runtime->setupMessage()->startsWith("Created")) << "an existing layout is never replaced";
    EXPECT_EQ(readFileBytes(layout), "(defsrc a)\n(deflayer base a)\n");
    EXPECT_TRUE(recordedPrompts().isEmpty());

    // With the layout gone the same action now creates it, so the message changes to the one
    // starting with Created.
    QFile::remove(layout);
    runtime->createStarterConfig();
    ASSERT_TRUE(waitUntil([&] { return !runtime->busyTask(); }));
    EXPECT_EQ(runtime->setupMessage(), "Created ~/.config/kanata/kanata.kbd.");

    runtime->installDriver();
    EXPECT_EQ(runtime->busyTask(), "Setting up uinput access…");
    ASSERT_TRUE(waitUntil([&] { return !runtime->busyTask(); }));
    EXPECT_EQ(runtime->setupMessage(), "uinput access set up.");
    EXPECT_TRUE(runtime->driverJustInstalled());

    runtime->restartService();
    ASSERT_TRUE(waitUntil([&] { return !runtime->busyTask(); }));
    EXPECT_FALSE(runtime->setupMessage()) << "a restart leaves no message";
    // The last entry is compared because the driver step above has already recorded a prompt of
    // its own.
    EXPECT_EQ(recordedPrompts().last(), (QList<QStringList>{{"restart"}}));

    // Every action ends with a probe; with its status the service installs the program found on the path.
    ASSERT_TRUE(waitUntil([&] { return runtime->status().has_value() && !runtime->isRefreshing(); }));
    runtime->installService();
    ASSERT_TRUE(waitUntil([&] { return !runtime->busyTask(); }));
    EXPECT_EQ(runtime->setupMessage(), "Kanata now runs as a background service.");
    EXPECT_EQ(recordedPrompts().last(), QList<QStringList>{KanataService::installArguments(kanata, layout)});
    // The message is expected at once, with no waiting, since nothing is started for this action
    // here.
    runtime->uninstallKarabinerElements();
    EXPECT_EQ(runtime->setupMessage(), "Removing Karabiner-Elements is not available on this system.");
}
