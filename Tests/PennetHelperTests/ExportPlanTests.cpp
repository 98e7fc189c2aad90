/*
 * Checks how a JSON export plan is turned into an ExportPlan or refused with an exact message.
 * goodPlan() builds a complete, valid plan, and small helpers change or remove a value in a copy
 * of it. The parameterised test writes the result to a temporary file and reads it back through
 * ExportPlan::read, so decoding and checking run together. The tests after it look at the file
 * itself: broken JSON, devices, pipes, sizes, and a run of the helper process on an endless
 * device.
 */
#include "Fixtures.h"
#include "HelperRun.h"

#include "pennet-helper/ExportPlan.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace pennet;

namespace {

// The lists are present though empty, because a plan without "trails" is refused instead of being
// read as having none.
QJsonObject emptyInk() {
    return {{"k", 2}, {"pinScale", 1.5}, {"strokes", QJsonArray()}, {"pins", QJsonArray()},
            {"lasers", QJsonArray()}, {"ripples", QJsonArray()}, {"trails", QJsonArray()}};
}

// The refusal cases start from this plan, so it has to stay valid itself; otherwise a case could
// be refused for a fault other than the one it names. The paths are just text here: reading a plan
// succeeds without these files being created.
QJsonObject goodPlan() {
    return {{"video", "/tmp/rec.mov"}, {"out", "/tmp/out.mp4"}, {"audioStartMs", 0}, {"audioLengthMs", 0},
            {"width", 1920},           {"height", 1080},        {"fps", 30},         {"codec", "h264"},
            {"durationMs", 10000},     {"crop", QJsonArray{0, 0, 1, 1}}, {"ink", emptyInk()}};
}

// QJsonObject hands out values as copies, so the ink is taken out, changed and put back. Without
// the last insert the plan would keep its old pins. Pins already in the plan are replaced, not
// added to.
QJsonObject withPin(QJsonObject plan, const QJsonObject& pin) {
    QJsonObject ink = plan.value("ink").toObject();
    ink.insert("pins", QJsonArray{pin});
    plan.insert("ink", ink);
    return plan;
}

// Complete by itself, so that a case which spoils one key leaves no second fault in the pin.
QJsonObject pin() { return {{"x", 0.5}, {"y", 0.5}, {"n", 3}, {"t", 0}, {"fadeAt", 100}, {"fadeMs", 50}}; }

// Decoding and checking as the export does, through a file.
Result<ExportPlan> readPlan(const QJsonObject& plan) {
    // Folder and file are deleted on return, after read() has finished with them.
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.json");
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and so need a
    // void function.
    EXPECT_TRUE(writeAll(path, QJsonDocument(plan).toJson()));
    return ExportPlan::read(path);
}

// One row of the table below. The plan is kept as a function, so its JSON is built when the test
// runs and not while the suite is being registered.
struct PlanCase {
    const char* label;
    std::function<QJsonObject()> plan;
    std::optional<QString> error; // nothing: the plan is read
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it a failure
// would show the struct's raw bytes.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.label; }

class ExportPlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ExportPlans, AreReadOrRefusedWithTheirFault) {
    const PlanCase& c = GetParam();
    const auto plan = readPlan(c.plan());
    if (!c.error) {
        // What follows << is evaluated when the check fails, so error() isn't called on a plan
        // that was read.
        EXPECT_TRUE(plan.has_value()) << plan.error().errorDescription.toStdString();
        return;
    }
    // Has to stop the test here, because the next line takes the error out of the result.
    ASSERT_FALSE(plan.has_value());
    EXPECT_EQ(plan.error().errorDescription, *c.error);
}

// Works on a copy passed by value, so calls can be nested. A key that exists is replaced and a new
// one is added, as with "audio", which goodPlan() lacks.
QJsonObject set(QJsonObject o, const QString& key, const QJsonValue& v) {
    o.insert(key, v);
    return o;
}
// A removed key and a key set to null are different JSON, yet both are expected to give "The plan
// has no ...".
QJsonObject without(QJsonObject o, const QString& key) {
    o.remove(key);
    return o;
}
// Replaces one entry of an otherwise empty ink, so a fault in that entry is the plan's single
// fault.
QJsonObject withInk(const QString& key, const QJsonValue& v) {
    QJsonObject plan = goodPlan();
    plan.insert("ink", set(emptyInk(), key, v));
    return plan;
}

// std::nullopt as the third value means that the plan must be read. The lambda at the end makes
// the label part of the test's name, so labels must differ from one another and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Helper, ExportPlans,
    ::testing::Values(
        PlanCase{"Plain", goodPlan, std::nullopt},
        PlanCase{"AudioNull", [] { return set(goodPlan(), "audio", QJsonValue::Null); }, std::nullopt},
        PlanCase{"AudioNotText", [] { return set(goodPlan(), "audio", 3); }, "The plan's \"audio\" must be a string"},
        PlanCase{"NoAudioStartEvenWithoutAudio", [] { return without(goodPlan(), "audioStartMs"); },
                 "The plan has no \"audioStartMs\""},
        PlanCase{"NullRequiredValue", [] { return set(goodPlan(), "video", QJsonValue::Null); }, "The plan has no \"video\""},
        PlanCase{"CropOfThree", [] { return set(goodPlan(), "crop", QJsonArray{0, 0, 1}); }, "The plan has no crop"},
        PlanCase{"CropOfFive", [] { return set(goodPlan(), "crop", QJsonArray{0, 0, 1, 1, 1}); }, "The plan has no crop"},
        PlanCase{"CropOfAnyMagnitude", [] { return set(goodPlan(), "crop", QJsonArray{-5, 1e6, 0.5, -0.25}); }, std::nullopt},
        PlanCase{"CameraNull", [] { return set(goodPlan(), "camera", QJsonValue::Null); }, std::nullopt},
        PlanCase{"CameraEmpty", [] { return set(goodPlan(), "camera", QJsonArray()); }, std::nullopt},
        PlanCase{"CameraOfText", [] { return set(goodPlan(), "camera", QJsonArray{QJsonArray{0, "a", 0, 1, 1}}); },
                 "The plan's \"camera[0]\" must be an array of numbers"},
        PlanCase{"CameraKeyframeOfFour", [] { return set(goodPlan(), "camera", QJsonArray{QJsonArray{0, 0, 0, 1}}); },
                 "The plan's camera keyframe 0 has fewer than five numbers"},
        PlanCase{"CameraOutOfOrder",
                 [] { return set(goodPlan(), "camera", QJsonArray{QJsonArray{500, 0, 0, 1, 1}, QJsonArray{100, 0, 0, 1, 1}}); },
                 "The plan's camera keyframes are not in time order"},
        PlanCase{"NoInk", [] { return without(goodPlan(), "ink"); }, "The plan has no \"ink\""},
        PlanCase{"InkWithoutTrails", [] { QJsonObject p = goodPlan(); p.insert("ink", without(emptyInk(), "trails")); return p; },
                 "The plan has no \"ink.trails\""},
        PlanCase{"PinAtWholeNumbers", [] { return withPin(goodPlan(), set(pin(), "x", 1)); }, std::nullopt},
        PlanCase{"PinNumberAsText", [] { return withPin(goodPlan(), set(pin(), "n", "3")); },
                 "The plan's \"ink.pins[0].n\" must be a whole number"},
        PlanCase{"PinNumberWithFraction", [] { return withPin(goodPlan(), set(pin(), "n", 3.5)); },
                 "The plan's \"ink.pins[0].n\" must be a whole number"},
        PlanCase{"PinPositionAsText", [] { return withPin(goodPlan(), set(pin(), "y", "top")); },
                 "The plan's \"ink.pins[0].y\" must be a number"},
        PlanCase{"FpsAsFraction", [] { return set(goodPlan(), "fps", 29.97); }, "The plan's \"fps\" must be a whole number"},
        PlanCase{"ExtraKeysAnywhere",
                 [] {
                     // Puts an unknown key at three levels, the plan, a pin and the ink. All of
                     // them must be ignored, so a plan carrying additional data stays readable.
                     QJsonObject p = withPin(set(goodPlan(), "note", "hi"), set(pin(), "colour", "red"));
                     QJsonObject ink = p.value("ink").toObject();
                     ink.insert("stickers", QJsonArray{1, 2});
                     p.insert("ink", ink);
                     return p;
                 },
                 std::nullopt},
        PlanCase{"FpsZero", [] { return set(goodPlan(), "fps", 0); }, "The plan's fps must be between 1 and 1000"},
        PlanCase{"FpsTooHigh", [] { return set(goodPlan(), "fps", 1001); }, "The plan's fps must be between 1 and 1000"},
        PlanCase{"OddWidth", [] { return set(goodPlan(), "width", 1919); },
                 "The plan's width and height must be positive even numbers"},
        PlanCase{"ZeroHeight", [] { return set(goodPlan(), "height", 0); },
                 "The plan's width and height must be positive even numbers"},
        PlanCase{"NegativeWidth", [] { return set(goodPlan(), "width", -1920); },
                 "The plan's width and height must be positive even numbers"},
        PlanCase{"SnapsOutOfOrder",
                 [] {
                     // Both snaps are complete, so their times, 200 and then 100, are what gets
                     // the plan refused.
                     const QJsonArray snaps{QJsonObject{{"t", 200}, {"poly", QJsonArray()}}, QJsonObject{{"t", 100}, {"poly", QJsonArray()}}};
                     return withInk("strokes", QJsonArray{QJsonObject{{"snaps", snaps}, {"fadeAt", 0}, {"fadeMs", 0}}});
                 },
                 "The plan's snaps of ink.strokes[0] are not in time order"},
        PlanCase{"LaserWithoutFrames",
                 [] {
                     // There are two faults here: the first laser has no frames, and the second's
                     // run from 300 back to 299. The message must name the missing frames of laser
                     // 0.
                     const QJsonArray frames{QJsonObject{{"t", 0}, {"pts", QJsonArray()}}, QJsonObject{{"t", 300}, {"pts", QJsonArray()}},
                                             QJsonObject{{"t", 299}, {"pts", QJsonArray()}}};
                     return withInk("lasers", QJsonArray{QJsonObject(), QJsonObject{{"frames", frames}}});
                 },
                 "The plan has no \"ink.lasers[0].frames\""},
        PlanCase{"LaserFramesOutOfOrderInTheSecondLaser",
                 [] {
                     // The first pair, 0 and 300, is in order and the second, 300 and 299, is not,
                     // so a check of the first pair alone would miss it. The empty first laser
                     // shows that the message counts lasers from 0 and names number 1.
                     const QJsonArray frames{QJsonObject{{"t", 0}, {"pts", QJsonArray()}}, QJsonObject{{"t", 300}, {"pts", QJsonArray()}},
                                             QJsonObject{{"t", 299}, {"pts", QJsonArray()}}};
                     return withInk("lasers", QJsonArray{QJsonObject{{"frames", QJsonArray()}}, QJsonObject{{"frames", frames}}});
                 },
                 "The plan's frames of ink.lasers[1] are not in time order"},
        PlanCase{"TrailPointsAsText", [] { return withInk("trails", QJsonArray{QJsonObject{{"pts", "0,1"}, {"t", 0}, {"t1", 1}}}); },
                 "The plan's \"ink.trails[0].pts\" must be an array of numbers"},
        PlanCase{"RippleNotAnObject", [] { return withInk("ripples", QJsonArray{3}); },
                 "The plan's \"ink.ripples[0]\" must be an object"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(HelperExportPlanFile, NotJsonOrUnreadableIsReported) {
    QTemporaryDir dir;
    // The text ends after the key's colon, as a file cut off while being written would.
    ASSERT_TRUE(writeAll(dir.filePath("bad.json"), "{\"video\": "));
    const auto bad = ExportPlan::read(dir.filePath("bad.json"));
    ASSERT_FALSE(bad.has_value());
    // Just the beginning is compared, which leaves the wording of the parse error after it free.
    EXPECT_TRUE(bad.error().errorDescription.startsWith("The plan is not JSON: ")) << bad.error().errorDescription.toStdString();
    // Valid JSON whose top level is a list, so it passes the parser and must be refused for its
    // shape.
    ASSERT_TRUE(writeAll(dir.filePath("list.json"), "[1, 2]"));
    EXPECT_EQ(ExportPlan::read(dir.filePath("list.json")).error().errorDescription, "The plan is not a JSON object");
    EXPECT_FALSE(ExportPlan::read(dir.filePath("missing.json")).has_value());
}

TEST(HelperExportPlanFile, OnlyARegularFileOfBoundedSizeIsRead) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("plan.fifo"); // nobody writes: opening it must not wait for a writer
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = dir.filePath("large.json"); // sparse: one byte over the bound
    {
        // The inner block closes the file before read() looks at its size.
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(ExportPlan::largestFile + 1));
    }
    // The refusal must come from the file's kind or size, before any content counts: /dev/zero has
    // no end and the pipe has no writer, so reading either one to its end would not return.
    const struct {
        const char* label;
        QString path;
        QString error;
    } cases[] = {
        {"endless device", "/dev/zero", "The plan is not a regular file"},
        {"pipe without a writer", fifo, "The plan is not a regular file"},
        {"folder", dir.path(), "The plan is not a regular file"},
        {"larger than the bound", large, "The plan is larger than 8 MiB"},
        {"missing", dir.filePath("missing.json"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        const auto plan = ExportPlan::read(c.path);
        // The label tells which row failed, since the rows share these two checks.
        ASSERT_FALSE(plan.has_value()) << c.label;
        EXPECT_EQ(plan.error().errorDescription, c.error) << c.label;
    }
}

TEST(HelperExportPlanFile, ExportOfAnEndlessDeviceIsRefusedWithoutReadingIt) {
    QProcess helper;
#if !defined(__SANITIZE_ADDRESS__)
    // Should the plan be read whole again, the helper fails within 1 GiB instead of filling the machine.
    helper.setChildProcessModifier([] {
        // 1 << 30 bytes is 1 GiB, for both the soft and the hard limit. The modifier runs in the
        // child process, so the test's own memory isn't limited. AddressSanitizer reserves far
        // more address space than this, which is why such builds leave the limit out.
        const rlimit limit{1UL << 30, 1UL << 30};
        ::setrlimit(RLIMIT_AS, &limit);
    });
#endif
    helper.start(QStringLiteral(PENNET_HELPER_PATH), {"export", "/dev/zero"});
    // The time is in milliseconds: a helper that doesn't end fails the test after a minute instead
    // of holding up the suite.
    ASSERT_TRUE(helper.waitForFinished(60000));
    // Checked before the exit code, which means something only after a normal exit.
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 1);
    EXPECT_EQ(helper.readAllStandardError(), helperErrorLine("The plan is not a regular file"));
    EXPECT_TRUE(helper.readAllStandardOutput().isEmpty());
}

TEST(HelperExportPlanFile, KeepsEveryValue) {
    // Written as the whole number 1 in JSON, and expected below as the floating-point 1.0.
    QJsonObject plan = withPin(goodPlan(), set(pin(), "x", 1));
    plan.insert("audio", "/tmp/voice.m4a");
    // A keyframe needs five numbers; the sixth, 99, must be neither refused nor dropped.
    plan.insert("camera", QJsonArray{QJsonArray{0, 0, 0, 1, 1, 99}});
    const auto read = readPlan(plan);
    ASSERT_TRUE(read.has_value()) << read.error().errorDescription.toStdString();
    EXPECT_EQ(read->audio, std::optional<QString>("/tmp/voice.m4a"));
    EXPECT_EQ(read->camera, (QList<QList<double>>{{0, 0, 0, 1, 1, 99}}));
    // Stops the test if the pin is missing, because the next lines index the list.
    ASSERT_EQ(read->ink.pins.size(), 1);
    EXPECT_EQ(read->ink.pins[0].x, 1.0);
    EXPECT_EQ(read->ink.pins[0].n, 3);
    EXPECT_EQ(read->ink.k, 2.0);
    EXPECT_EQ(read->ink.pinScale, 1.5);
    EXPECT_EQ(read->width, 1920);
    EXPECT_EQ(read->durationMs, 10000);
}

} // namespace
