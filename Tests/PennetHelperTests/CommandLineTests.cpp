/*
 * Checks how the helper reads its command line, from whole subcommands down to single numbers. The
 * error table starts the real helper process and compares its exit status and both output streams,
 * while the option tests call readJob() in this process and look at the job it returns. jobOf()
 * unpacks that job and fails the test if another subcommand was read. The rule throughout is
 * lenient: missing required arguments are errors, but an option value that can't be read counts as
 * not given.
 */
#include "HelperRun.h"

#include "pennet-helper/CommandLine.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pennet;

namespace {

struct ArgumentErrorCase {
    const char* label;
    QStringList arguments;
    QString message;
};

// GoogleTest finds this by argument lookup and prints the label for a failing case; without it the
// struct would be shown as raw bytes.
void PrintTo(const ArgumentErrorCase& c, std::ostream* os) { *os << c.label; }

class ArgumentErrors : public ::testing::TestWithParam<ArgumentErrorCase> {};

const QString usage = CommandLine::usageMessage;

// Each failing check leaves standard output empty and writes exactly one standard-error line.
TEST_P(ArgumentErrors, WriteOneLineAndNothingElse) {
    const auto& c = GetParam();
    const HelperOutcome run = runPennetHelper(c.arguments);
    // Stops here if the helper did not finish, since its status and output would mean nothing
    // then.
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QByteArray());
    EXPECT_EQ(run.err, helperErrorLine(c.message));
}

// Subcommands are matched by exact case, and an option standing last counts as missing its value.
// The 3000 letters go past the 2953 bytes the largest QR symbol can hold, and that is reported
// like a missing text. The label becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Helper, ArgumentErrors,
    ::testing::Values(
        ArgumentErrorCase{"NoArguments", {}, usage},
        ArgumentErrorCase{"CapitalisedSubcommand", {"Devices"}, usage},
        ArgumentErrorCase{"NoHelpOption", {"--help"}, usage},
        ArgumentErrorCase{"EmptySubcommand", {""}, usage},
        ArgumentErrorCase{"ShrinkOutLastWithoutValue", {"shrink", "in.mov", "--out"}, "shrink needs MOVIE --out FILE.mov"},
        ArgumentErrorCase{"ShrinkWithoutMovie", {"shrink"}, "shrink needs MOVIE --out FILE.mov"},
        ArgumentErrorCase{"MirrorWithoutOption", {"mirror"}, "mirror needs --out FILE.mov or --preview"},
        ArgumentErrorCase{"MirrorOutWithoutValue", {"mirror", "--out"}, "mirror needs --out FILE.mov or --preview"},
        ArgumentErrorCase{"TranscribeWithoutFile", {"transcribe"}, "transcribe needs a file"},
        ArgumentErrorCase{"FramesWithoutOutDir", {"frames", "m.mov", "--every", "100"},
                          QString::fromUtf8("frames needs MOVIE --out-dir DIR (--every MS | --at MS,MS\u2026)")},
        ArgumentErrorCase{"FramesWithoutMovie", {"frames"}, CommandLine::framesMessage},
        ArgumentErrorCase{"AudioWithOnePath", {"audio", "m.mov"}, "audio needs MOVIE OUT.wav"},
        ArgumentErrorCase{"ExportWithoutPlan", {"export"}, "export needs PLAN.json"},
        ArgumentErrorCase{"ProbeWithoutMovie", {"probe"}, "probe needs MOVIE"},
        ArgumentErrorCase{"QRWithoutText", {"qr"}, "qr needs a text argument"},
        ArgumentErrorCase{"QRWithEmptyText", {"qr", ""}, "qr needs a text argument"},
        ArgumentErrorCase{"QRTooLongForAnySymbol", {"qr", QString(3000, QLatin1Char('a'))}, "qr needs a text argument"}),
    [](const auto& info) { return std::string(info.param.label); });

// The usage text is compared with itself in the error table, so its actual wording is pinned here
// at both ends.
TEST(HelperUsage, EndsWithABlankAndAnEllipsis) {
    EXPECT_TRUE(usage.endsWith(QString::fromUtf8("|qr \u2026")));
    EXPECT_TRUE(usage.startsWith(QStringLiteral("usage: pennet-helper devices|mirror|transcribe|transcribe-stream|")));
}

// Reads the arguments and returns the job as type T. ASSERT macros need a function returning void,
// so failures are recorded with EXPECT_TRUE and ADD_FAILURE, and a default T lets the caller go
// on.
template <class T> T jobOf(const QStringList& arguments) {
    const auto job = readJob(arguments);
    // error() may only be asked for when there is no job, hence the condition inside the message.
    EXPECT_TRUE(job.has_value()) << (job ? std::string() : job.error().toStdString());
    if (!job || !std::holds_alternative<T>(*job)) {
        ADD_FAILURE() << "another subcommand was read";
        return T{};
    }
    return std::get<T>(*job);
}

TEST(HelperOptions, IntegersThatDoNotReadTakeTheDefault) {
    // "12px" is not read as 12: one bad character rejects the whole value, and the default 1600
    // applies. The bit rate next to it is still taken.
    const ShrinkJob bad = jobOf<ShrinkJob>({"shrink", "in.mov", "--out", "o.mov", "--max-edge", "12px", "--bitrate", "900000"});
    EXPECT_EQ(bad.maxEdge, 1600);
    EXPECT_EQ(bad.bitRate, 900000);
    EXPECT_EQ(bad.movie, "in.mov");
    EXPECT_EQ(bad.out, "o.mov");
    const ShrinkJob signedEdge = jobOf<ShrinkJob>({"shrink", "in.mov", "--out", "o.mov", "--max-edge", "+800", "--bitrate", "-5"});
    EXPECT_EQ(signedEdge.maxEdge, 800);
    EXPECT_EQ(signedEdge.bitRate, -5); // no range is checked while reading
    // The same word serves twice. It is the value of --out, and it is also found as the option
    // --max-edge, which has nothing after it and so keeps its default.
    const ShrinkJob defaults = jobOf<ShrinkJob>({"shrink", "in.mov", "--out", "--max-edge"});
    EXPECT_EQ(defaults.out, "--max-edge"); // the value follows its name whatever it looks like
    EXPECT_EQ(defaults.maxEdge, 1600);
    EXPECT_EQ(defaults.bitRate, 2500000);
}

TEST(HelperOptions, AtListsDropEmptyAndUnreadablePieces) {
    // Of the four pieces in "100,,abc,300", the empty one and "abc" are dropped and the order of
    // the rest is kept. The edge defaults to 0 here, unlike the 1600 of shrink.
    const FramesJob list = jobOf<FramesJob>({"frames", "m.mov", "--out-dir", "d", "--at", "100,,abc,300"});
    ASSERT_TRUE(list.atMs.has_value());
    EXPECT_EQ(*list.atMs, (QList<qint64>{100, 300}));
    EXPECT_FALSE(list.everyMs.has_value());
    EXPECT_EQ(list.maxEdge, 0);

    const FramesJob none = jobOf<FramesJob>({"frames", "m.mov", "--out-dir", "d", "--at", "abc"});
    ASSERT_TRUE(none.atMs.has_value()); // present, but empty
    EXPECT_TRUE(none.atMs->isEmpty());

    // An option without a value gives no list at all, which differs from the empty list above. An
    // unreadable --every is likewise absent. Reading still succeeds with neither of them set.
    const FramesJob absent = jobOf<FramesJob>({"frames", "m.mov", "--out-dir", "d", "--every", "x", "--at"});
    EXPECT_FALSE(absent.atMs.has_value());
    EXPECT_FALSE(absent.everyMs.has_value());
}

TEST(HelperOptions, PositionalArgumentsAreTakenByPosition) {
    // The file is whatever comes right after the subcommand, even if it looks like an option. The
    // search for options covers the same words, so --locale still finds "de-DE" and "talk.wav"
    // goes unused.
    const TranscribeJob early = jobOf<TranscribeJob>({"transcribe", "--locale", "de-DE", "talk.wav"});
    EXPECT_EQ(early.file, "--locale");
    EXPECT_EQ(early.preferred, std::optional<QString>("de-DE"));
    const TranscribeJob last = jobOf<TranscribeJob>({"transcribe", "talk.wav", "--locale"});
    EXPECT_EQ(last.file, "talk.wav");
    EXPECT_FALSE(last.preferred.has_value());
    const AudioJob audio = jobOf<AudioJob>({"audio", "m.mov", "o.wav"});
    EXPECT_EQ(audio.movie, "m.mov");
    EXPECT_EQ(audio.wav, "o.wav");
}

TEST(HelperOptions, OnlyTheFirstOccurrenceOfAnOptionCounts) {
    // The second --out is ignored, not taken as a newer value. Without further options narration
    // is on and the job is not a preview.
    const MirrorJob mirror = jobOf<MirrorJob>({"mirror", "--out", "a.mov", "--out", "b.mov"});
    EXPECT_EQ(mirror.output, std::optional<QString>("a.mov"));
    EXPECT_FALSE(mirror.previewOnly);
    EXPECT_TRUE(mirror.narration);
    const SpeechModelJob model = jobOf<SpeechModelJob>({"speech-model", "--locale", "en-US", "--locale", "de-DE", "--install"});
    EXPECT_EQ(model.preferred, std::optional<QString>("en-US"));
    EXPECT_TRUE(model.install);
}

TEST(HelperOptions, MirrorMicrophoneTakesItsNameOrItsId) {
    struct Case {
        QStringList extra;
        std::optional<MicrophoneChoice> microphone;
    };
    // The id decides whether there is a choice at all. Given alone it also serves as the name; a
    // name without an id selects nothing.
    const Case cases[] = {
        {{"--microphone", "X"}, MicrophoneChoice{"X", "X"}},
        {{"--microphone", "X", "--microphone-name", "Desk"}, MicrophoneChoice{"X", "Desk"}},
        {{"--microphone-name", "Desk"}, std::nullopt},
        {{"--microphone"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const MirrorJob job = jobOf<MirrorJob>(QStringList{"mirror", "--preview"} + c.extra);
        EXPECT_EQ(job.microphone, c.microphone) << c.extra.join(' ').toStdString();
        EXPECT_TRUE(job.previewOnly);
    }
    // Options that are plain switches take no value, so --no-microphone is not mistaken for the
    // value of --hidden, and --device still finds "AB-12".
    const MirrorJob quiet = jobOf<MirrorJob>({"mirror", "--preview", "--hidden", "--no-microphone", "--device", "AB-12"});
    EXPECT_FALSE(quiet.narration);
    EXPECT_TRUE(quiet.hiddenPreview);
    EXPECT_EQ(quiet.deviceID, std::optional<QString>("AB-12"));
    EXPECT_FALSE(quiet.output.has_value());
}

// Covers the exact ends of the 64-bit range: one step beyond either end gives no value instead of
// wrapping round. One sign is allowed but needs a digit after it, leading zeros are harmless, and
// surrounding spaces are not trimmed.
TEST(HelperOptions, IntegersReadAsSignedDecimalsOnly) {
    const struct {
        const char* text;
        std::optional<qint64> value;
    } cases[] = {
        {"0", 0},
        {"+800", 800},
        {"-5", -5},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"12px", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"--3", std::nullopt},
        {"\u0661\u0662", std::nullopt}, // digits, but not ASCII ones
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLine::readInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

// The decimal mark is a point whatever the system's locale, so "2,5" is refused. Exponents and
// hexadecimal floats are accepted: "0x1p1" is 1 times 2 to the power 1, so 2. Spaces are refused
// on both sides, and a number too large for a double gives no value instead of infinity.
TEST(HelperOptions, SecondsReadAsTheCLocaleReadsThem) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"2.5", 2.5}, {"3", 3.0},         {"-1", -1.0},  {"0", 0.0},         {"1e1", 10.0},     {".5", 0.5},
        {"0x1p1", 2.0}, {"soon", std::nullopt}, {" 2", std::nullopt}, {"\t2", std::nullopt}, {"2 ", std::nullopt},
        {"2,5", std::nullopt}, {"", std::nullopt}, {"1e999", std::nullopt}, {"-1e999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLine::readSeconds(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Unlike a wrong argument, this is reported as a JSON event on standard output, with status 0 and
// nothing on standard error. A caller has to read the event to learn that no mirroring took place.
TEST(HelperMirror, ReportsThatMirroringIsNotAvailableAndEndsWell) {
    const HelperOutcome run = runPennetHelper({"mirror", "--preview"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"event\":\"error\",\"message\":\"iPhone screen mirroring is not available on this system.\"}\n");
    EXPECT_EQ(run.err, QByteArray());
}

} // namespace
