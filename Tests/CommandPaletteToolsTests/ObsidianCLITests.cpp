/*
 * Runs ObsidianCLI against a small shell program and checks both the argument lists that program
 * receives and the results that come back. Each run gets a callback that stores its result in an
 * Outcome, and the test waits until that is filled, because a child process answers later. The
 * fake program records its calls, which shows what was really sent. Errors are told apart by kind:
 * a failing exit, a cancelled run and a missing program.
 */
#include "Support/ExpectedLog.h"
#include "Support/FakeObsidianCLI.h"

#include "Support/TestFolders.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using Outcome = std::optional<Result<QString, ObsidianCLIError>>;

// The callback keeps a reference, so the Outcome must still exist when the run answers. An empty
// Outcome means no answer yet; a filled one holds the text or the error, hence the double
// dereference in **o1.
ObsidianCLI::Done capture(Outcome& into) {
    return [&into](Result<QString, ObsidianCLIError> r) { into = std::move(r); };
}

// Each operation's arguments as the program receives them: the vault first, every value one argument.
TEST(ObsidianCLI, HandsEachOperationItsArgumentsWithTheVaultFirst) {
    FakeObsidianProgram fake(QStringLiteral("echo ok"));
    ObsidianCLI& cli = fake.cli();
    // Spaces, an ampersand, an equals sign, a hash and a line break would be altered by a shell or
    // a careless split; here they must arrive inside one argument.
    const QString text = QStringLiteral("a & b = c\n# line two");
    Outcome o1, o2, o3, o4, o5, o6, o7, o8;
    cli.search(QStringLiteral("meeting notes"), QStringLiteral("Work"), 10, capture(o1));
    cli.appendToDaily(text, std::nullopt, capture(o2));
    // An empty vault name here and an empty content in the next call both count as absent: the two
    // runs send the same list, with no vault= and no content= entry.
    cli.createNote(QStringLiteral("Plan"), std::nullopt, QStringLiteral(""), capture(o3));
    cli.createNote(QStringLiteral("Plan"), QStringLiteral(""), std::nullopt, capture(o4));
    cli.createNote(QStringLiteral("Plan"), text, QStringLiteral("My Vault"), capture(o5));
    cli.openNote(QStringLiteral("Plan"), QStringLiteral("Work"), capture(o6));
    cli.openNotePath(QStringLiteral("Projects/Plan.md"), std::nullopt, capture(o7));
    cli.listVaults(capture(o8));
    ASSERT_TRUE(waitUntil([&] { return o1 && o2 && o3 && o4 && o5 && o6 && o7 && o8; }));
    EXPECT_EQ(**o1, QStringLiteral("ok"));

    QList<QStringList> calls = fake.calls();
    std::sort(calls.begin(), calls.end()); // the runs are concurrent; compare as a set
    // Sorted lists keep duplicates, so the two equal create entries also prove that both of those
    // runs took place.
    QList<QStringList> expected{
        {"vault=Work", "search", "query=meeting notes", "limit=10"},
        {"daily:append", "content=" + text, "open"},
        {"create", "name=Plan", "open"},
        {"create", "name=Plan", "open"},
        {"vault=My Vault", "create", "name=Plan", "open", "content=" + text},
        {"vault=Work", "open", "file=Plan"},
        {"open", "path=Projects/Plan.md"},
        {"vaults", "verbose"},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls, expected);
}

TEST(ObsidianCLI, AFailingRunCarriesItsCodeAndTrimmedErrorOutput) {
    const ExpectedLog cliExit(QStringLiteral("com.quorlin.app.ObsidianCLI"), QStringLiteral("CLI exit"));
    // The message is padded on both sides and echo adds a line break, yet the description ends in
    // plain "boom": both ends are trimmed.
    FakeObsidianProgram fake(QStringLiteral("echo '  boom  ' >&2; exit 2"));
    Outcome outcome;
    fake.cli().run({QStringLiteral("search")}, std::nullopt, capture(outcome));
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(outcome->has_value());
    EXPECT_EQ(outcome->error().kind, ObsidianCLIError::Kind::nonZeroExit);
    EXPECT_EQ(outcome->error().code, 2);
    EXPECT_EQ(outcome->error().errorDescription(), QStringLiteral("Obsidian CLI exited with code 2: boom"));
}

TEST(ObsidianCLI, ARunThatHangsIsKilledAtTheTimeLimit) {
    // The program prints a line before it hangs, so early output does not count as an answer. With
    // exec the shell becomes the sleep itself, so killing the process leaves no child behind.
    FakeObsidianProgram fake(QStringLiteral("echo started; exec sleep 30"), 300);
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    fake.cli().run({QStringLiteral("search")}, std::nullopt, capture(outcome));
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 5000));
    // Far below the 30 seconds of sleep, so the answer cannot come from the program ending by
    // itself.
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_FALSE(outcome->has_value());
    EXPECT_EQ(outcome->error().errorDescription(), QStringLiteral("Obsidian CLI did not answer in time."));
}

TEST(ObsidianCLI, AStoppedRunAnswersAtOnceAsCancelled) {
    const ExpectedLog cliExit(QStringLiteral("com.quorlin.app.ObsidianCLI"), QStringLiteral("CLI exit"));
    FakeObsidianProgram fake(QStringLiteral("exec sleep 30"));
    Outcome outcome;
    // A QPointer turns null when its object is deleted, so the removal of the process can be
    // observed after the answer.
    const QPointer<QProcess> run = fake.cli().run({QStringLiteral("search")}, std::nullopt, capture(outcome));
    ASSERT_TRUE(run);
    // Cancelling has to meet a live process, not one that is still starting.
    ASSERT_TRUE(waitUntil([&] { return run->state() == QProcess::Running; }));
    ObsidianCLI::cancel(run);
    // There is no wait here: cancel calls the callback before it returns, while the process may
    // disappear later.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->error().kind, ObsidianCLIError::Kind::cancelled);
    EXPECT_TRUE(waitUntil([&] { return run.isNull(); })); // killed and removed
}

TEST(ObsidianCLI, NoProgramMeansNotFoundAndNotAvailable) {
    // The locator yields no path, so nothing can be started; the run still answers through its
    // callback.
    ObsidianCLI cli([] { return std::optional<QString>(); });
    Outcome outcome;
    cli.run({QStringLiteral("version")}, std::nullopt, capture(outcome));
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->error().kind, ObsidianCLIError::Kind::binaryNotFound);
    bool checked = false;
    // Without a program the check finishes inside the call, so the flag is read with no waiting.
    cli.checkAvailability([&] { checked = true; });
    EXPECT_TRUE(checked);
    EXPECT_FALSE(cli.isAvailable());
}

TEST(ObsidianCLI, AvailabilityNeedsAnAnswerToVersionAndIsProbedOncePerReset) {
    FakeObsidianProgram fake(QStringLiteral("[ \"$1\" = version ] && echo 1.8.4"));
    ObsidianCLI& cli = fake.cli();
    bool checked = false;
    cli.checkAvailability([&] { checked = true; });
    ASSERT_TRUE(waitUntil([&] { return checked; }));
    EXPECT_TRUE(cli.isAvailable());
    EXPECT_EQ(cli.resolvedBinaryPath(), fake.program());
    cli.checkAvailability(); // no second probe
    EXPECT_EQ(fake.calls().size(), 1);

    cli.resetAvailability();
    EXPECT_FALSE(cli.isAvailable());
    // The command exits with code 0 but prints nothing, so a clean exit alone does not make the
    // program available.
    fake.setBody(QStringLiteral("true")); // answers nothing
    checked = false;
    cli.checkAvailability([&] { checked = true; });
    ASSERT_TRUE(waitUntil([&] { return checked; }));
    EXPECT_FALSE(cli.isAvailable());
    EXPECT_EQ(fake.calls().last(), QStringList{QStringLiteral("version")});
}

} // namespace
