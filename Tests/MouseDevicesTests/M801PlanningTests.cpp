/*
 * Checks how edited profile settings become a list of byte changes for the mouse. A test decodes a
 * profile from block data with storedProfile, edits it, and passes it to changes along with the
 * same data, which serves as the baseline for the comparison. The outcome is either a plan in a
 * fixed order or one refusal for the whole edit. expected then applies a plan to the stored data
 * to give the block contents that should be on the mouse afterwards.
 */
#include "MouseDevices/M801Protocol.h"
#include "Support/FakeM801.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace M801Protocol;

namespace {

// The block data of every known block of a mouse's memory.
BlockMap dataOf(const FakeM801& mouse) {
    BlockMap data;
    for (const Block& b : knownBlocks()) data.insert(b, mouse.bytes(b.address, b.length));
    return data;
}

MouseProfileSettings storedProfile(int p, const BlockMap& data) {
    QList<QByteArray> bindings;
    // The bindings follow the order of buttonBlocks, so an index in MouseProfileSettings::buttons
    // is a position in that list and not a button number.
    for (const Block& b : buttonBlocks(p)) bindings.append(data.value(b));
    return profile(data.value(dpiStages(p)), data.value(rgb(p)), bindings, storedPollingCode(p, data));
}

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

struct Fixture {
    FakeM801 mouse;
    // Members are initialised in declaration order, so mouse must stay above data. The map is a
    // snapshot: after setBytes on the mouse, a test has to call dataOf again to see the new bytes.
    BlockMap data = dataOf(mouse);
    MouseProfileSettings stored(int p = 2) const { return storedProfile(p, data); }
};

} // namespace

TEST(M801Planning, UnchangedSettingsPlanNothing) {
    Fixture f;
    for (int p = 0; p < 5; ++p) {
        const auto plan = changes(f.stored(p), p, f.data);
        // The loop index is printed because a failure here could come from one of five profiles.
        ASSERT_TRUE(plan) << p;
        EXPECT_TRUE(plan->isEmpty()) << p;
    }
}

TEST(M801Planning, StageEditRewritesBothAxesOfThatStage) {
    Fixture f;
    MouseProfileSettings wanted = f.stored();
    ASSERT_EQ(wanted.dpiStages[2].y, 1600);
    wanted.dpiStages[2].y = 800; // x stays 1600
    const auto plan = changes(wanted, 2, f.data);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 1);
    // Stage n starts at byte 2 + 6n with its on/off byte, followed by a code and a doubling byte
    // for x and then for y. For stage 2 that is 14, so the patch starts at 15: 0x24 is 1600 and
    // 0x12 is 800.
    EXPECT_EQ(plan->at(0), (Change{dpiStages(2), 15, bytes({0x24, 0x00, 0x12, 0x00})}));

    wanted.dpiStages[0] = {true, 6400, 6400};
    const auto two = changes(wanted, 2, f.data);
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2);
    EXPECT_EQ(two->at(0), (Change{dpiStages(2), 3, bytes({0x48, 0x01, 0x48, 0x01})})); // stages in order
    // Both patches land in one expected block, the other bytes as stored.
    const BlockMap after = expected(*two, f.data);
    // Two changes to the same block merge into one entry, keyed by the block.
    ASSERT_EQ(after.size(), 1);
    QByteArray block = f.data.value(dpiStages(2));
    block.replace(3, 4, bytes({0x48, 0x01, 0x48, 0x01}));
    block.replace(15, 4, bytes({0x24, 0x00, 0x12, 0x00}));
    EXPECT_EQ(after.value(dpiStages(2)), block);
    EXPECT_EQ(f.data.value(dpiStages(2)), dataOf(f.mouse).value(dpiStages(2))); // the input is not changed
}

TEST(M801Planning, Refusals) {
    // edit makes the unsupported change to a stored profile, and text is the exact wording the
    // error must carry.
    struct Case {
        const char* name;
        std::function<void(MouseProfileSettings&)> edit;
        QString text;
    };
    const QList<Case> cases{
        {"stage count", [](MouseProfileSettings& w) { w.dpiStages.removeLast(); }, "4 DPI stages and 11 buttons"},
        {"button count", [](MouseProfileSettings& w) { w.buttons.append(w.buttons.first()); }, "5 DPI stages and 12 buttons"},
        {"active stage", [](MouseProfileSettings& w) { w.activeDPIStage = 2; }, "changing the active DPI stage"},
        {"stage switched off with another edit",
         [](MouseProfileSettings& w) {
             // 900 DPI can be encoded, so the refusal has to come from switching the stage off.
             // The valid edit beside it must not be planned on its own.
             w.dpiStages[1].x = 900;
             w.dpiStages[4].enabled = false;
         },
         "turning DPI stages on or off"},
        {"no encoding", [](MouseProfileSettings& w) { w.dpiStages[1] = {true, 6300, 800}; }, "6300 \u00D7 800 DPI"},
        {"both unencodable", [](MouseProfileSettings& w) { w.dpiStages[0] = {true, 6300, 6300}; }, "6300 \u00D7 6300 DPI"},
        {"polling", [](MouseProfileSettings& w) { w.pollingRate = 300; }, "300 Hz polling"},
        {"key without a key", [](MouseProfileSettings& w) { w.buttons[4] = MouseButtonAction::key(0); }, "a key binding without a key"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps one edit from leaking into the next.
        Fixture f;
        MouseProfileSettings wanted = f.stored();
        c.edit(wanted);
        const auto plan = changes(wanted, 2, f.data);
        ASSERT_FALSE(plan) << c.name;
        EXPECT_EQ(plan.error(), MouseDeviceError::unsupportedValue(c.text)) << c.name;
    }
}

TEST(M801Planning, StoredUnknownXRefusesAYOnlyEdit) {
    Fixture f;
    // The offset is 2 + 6 + 1 = 9, the x code of stage 1. Since 0x47 is no code, x reads as 0, and
    // 0 DPI has no encoding to write back.
    f.mouse.setBytes(dpiStages(2).address + 2 + 6 * 1 + 1, bytes({0x47})); // stage 1's x code names no value
    const BlockMap data = dataOf(f.mouse);
    MouseProfileSettings wanted = storedProfile(2, data);
    ASSERT_EQ(wanted.dpiStages[1], (MouseDPIStage{true, 0, 800}));
    wanted.dpiStages[1].y = 1600; // only y edited; both axes are written, so x must encode too
    const auto plan = changes(wanted, 2, data);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().text(), "0 \u00D7 1600 DPI");
}

TEST(M801Planning, PollingWritesBothBlocks) {
    Fixture f;
    MouseProfileSettings wanted = f.stored(4);
    wanted.pollingRate = 500;
    const auto plan = changes(wanted, 4, f.data);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 2);
    // The first block is planned with its stored bytes even though only the last one differs, so a
    // rate change writes the pair together, first block first.
    EXPECT_EQ(plan->at(0), (Change{pollingFirst(), 0, f.data.value(pollingFirst())}));
    QByteArray last = f.data.value(pollingLast());
    // Profile 4 has its code in byte 2 of the last block, and code 2 means 500 Hz.
    last[2] = 0x02;
    EXPECT_EQ(plan->at(1), (Change{pollingLast(), 0, last}));

    // A stored code that names no rate reads as 0 Hz: 0 leaves it, 1000 writes code 1.
    f.mouse.setBytes(pollingFirst().address + 2, bytes({3}));
    const BlockMap odd = dataOf(f.mouse);
    MouseProfileSettings one = storedProfile(1, odd);
    ASSERT_EQ(one.pollingRate, 0);
    // The wanted 0 equals the decoded 0, so the odd code stays in place instead of being refused
    // or replaced.
    EXPECT_TRUE(changes(one, 1, odd)->isEmpty());
    one.pollingRate = 1000;
    const auto fixed = changes(one, 1, odd);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(quint8(fixed->at(0).bytes[2]), 1);
}

TEST(M801Planning, LightingColourKeepsModeBytesEffectSetsThem) {
    Fixture f;
    QByteArray record = f.data.value(rgb(1));
    record[4] = char(0x33);
    record[5] = 0x05; // a sub-mode no effect name expresses (reads as steady)
    record[6] = char(0x44);
    f.mouse.setBytes(rgb(1).address, record);
    const BlockMap data = dataOf(f.mouse);
    MouseProfileSettings wanted = storedProfile(1, data);
    ASSERT_EQ(wanted.lighting.effect, MouseLightingEffect::steady);

    wanted.lighting.red = 1;
    const auto colour = changes(wanted, 1, data);
    ASSERT_TRUE(colour);
    ASSERT_EQ(colour->size(), 1);
    // A colour edit starts from the stored record. Writing the standard steady bytes instead would
    // lose sub-mode 5, which the decoded settings cannot show.
    QByteArray want = record;
    want[0] = 1;
    EXPECT_EQ(colour->at(0), (Change{rgb(1), 0, want}));

    wanted.lighting.effect = MouseLightingEffect::rainbow;
    const auto effect = changes(wanted, 1, data);
    ASSERT_TRUE(effect);
    // Rainbow is mode 6 with sub-mode 0. Bytes 4 and 6 keep 0x33 and 0x44, and red stays 1 because
    // wanted still holds the earlier edit.
    want[3] = 0x06;
    want[5] = 0x00;
    EXPECT_EQ(effect->at(0), (Change{rgb(1), 0, want}));
}

TEST(M801Planning, ButtonsWriteTheirBindings) {
    Fixture f;
    MouseProfileSettings wanted = f.stored(0);
    wanted.buttons[3] = MouseButtonAction(MouseButtonAction::Kind::disabled);
    // An unknown binding keeps its four wire bytes as one number, first byte highest, so
    // 0x81000001 is written as 81 00 00 01.
    wanted.buttons[10] = MouseButtonAction::unknown(0x81000001);
    wanted.lighting.green = 0;
    wanted.dpiStages[4].x = 12400;
    const auto plan = changes(wanted, 0, f.data);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 4);
    // Order: stages, lighting, buttons by button.
    EXPECT_EQ(plan->at(0).block, dpiStages(0));
    EXPECT_EQ(plan->at(1).block, rgb(0));
    EXPECT_EQ(plan->at(2), (Change{button(0, 3), 0, bytes({0, 0, 0, 0})}));
    // Index 10, the last of the eleven bindings, belongs to button number 23.
    EXPECT_EQ(plan->at(3), (Change{button(0, 23), 0, bytes({0x81, 0, 0, 0x01})}));
    EXPECT_EQ(expected(*plan, f.data).size(), 4);
}
