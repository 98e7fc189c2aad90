/*
 * Pins down the wire format and memory map of the mouse without a device: the reports sent, the
 * answers accepted, and the codes for DPI, polling, bindings and lighting. Most checks compare
 * literal bytes with the result of an encoder or decoder, and several go both ways to show that
 * nothing is lost. The last test combines the decoders by building a whole profile from raw
 * blocks. The helper bytes spells out expected data, and answerFor wraps data in the header that
 * isValidResponse examines.
 */
#include "MouseDevices/M801Protocol.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace M801Protocol;

namespace {

QByteArray bytes(std::initializer_list<int> values, int size = 0) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    // Reports have a fixed size, so expected ones are filled with zeros up to it. With the default
    // size of 0 nothing is added.
    if (size > b.size()) b.append(QByteArray(size - b.size(), '\0'));
    return b;
}

// A well-formed answer for `block` carrying `data`.
QByteArray answerFor(const Block& block, const QByteArray& data) {
    QByteArray a = bytes({reportId(block), 0x08, block.address & 0xFF, block.address >> 8, block.length, 0, 0xFA, 0xFA});
    return a + data;
}

} // namespace

TEST(M801Protocol, ReportsAreBuiltByteForByte) {
    // A read request holds the report id, F2, the address low byte first, and the length. Short
    // blocks use report id 2 in 16 bytes, while the 32-byte stage block uses report id 3 in 64
    // bytes.
    EXPECT_EQ(readSelector(currentProfile()), bytes({0x02, 0xF2, 0x2C, 0x00, 0x02, 0x00}, 16));
    EXPECT_EQ(readSelector(dpiStages(0)), bytes({0x03, 0xF2, 0x42, 0x00, 0x20, 0x00}, 64));
    // The data of a write starts at byte 8, after the length and three zero bytes.
    EXPECT_EQ(write(0x002C, bytes({2, 0x77})), bytes({0x02, 0xF3, 0x2C, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x77}, 16));
    EXPECT_EQ(commit(1), bytes({0x02, 0xF1, 0x02, 0x01}, 16));
    EXPECT_EQ(beginSession(), bytes({0x02, 0xF5, 0x00}, 16));
    EXPECT_EQ(endSession(), bytes({0x02, 0xF5, 0x01}, 16));
}

TEST(M801Protocol, WriteCarriesOneToEightBytes) {
    // A 16-byte report has 8 bytes left after its header, so 8 is the most one write can carry.
    // Longer data is refused rather than cut, and so is an empty write.
    EXPECT_TRUE(write(0x0449, QByteArray(8, 'x')).has_value());
    EXPECT_FALSE(write(0x0449, QByteArray(9, 'x')).has_value());
    EXPECT_FALSE(write(0x0449, QByteArray()).has_value());
}

TEST(M801Protocol, ValidityRule) {
    const Block light = rgb(0); // 7 bytes at 0x0449
    const QByteArray good = answerFor(light, QByteArray(7, '\1'));
    // The length must be exactly the 8 header bytes plus the block's 7 data bytes.
    ASSERT_EQ(good.size(), 15);
    EXPECT_TRUE(isValidResponse(good, light));

    struct Case {
        const char* name;
        // spoil alters one property of a good answer, so a wrong result points to a single rule.
        std::function<void(QByteArray&)> spoil;
        bool valid;
    };
    // The address echo may differ in bits 0 and 13 but not in the others tried here. With 0x0449
    // sent, 0x0448 and 0x2449 pass, while 0x044B (bit 1) and 0x1449 (bit 12) fail.
    const QList<Case> cases{
        {"16 bytes instead of 15", [](QByteArray& a) { a.append('\0'); }, false},
        {"FA 00 marker", [](QByteArray& a) { a[7] = 0; }, false},
        {"request echoed (F2)", [](QByteArray& a) { a[1] = char(0xF2); }, false},
        {"report id 3 for a short block", [](QByteArray& a) { a[0] = 3; }, false},
        {"address differs in bit 1", [](QByteArray& a) { a[2] = char(0x4B); }, false},
        {"address differs in bit 12", [](QByteArray& a) { a[3] = char(0x14); }, false},
        {"length echo differs", [](QByteArray& a) { a[4] = 6; }, false},
        {"address differs only in bit 0", [](QByteArray& a) { a[2] = char(0x48); }, true},
        {"address differs only in bit 13", [](QByteArray& a) { a[3] = char(0x24); }, true},
    };
    for (const Case& c : cases) {
        QByteArray a = good;
        c.spoil(a);
        EXPECT_EQ(isValidResponse(a, light), c.valid) << c.name;
    }
    // Long blocks answer with report id 3 and 40 bytes.
    EXPECT_TRUE(isValidResponse(answerFor(dpiStages(2), QByteArray(32, '\0')), dpiStages(2)));
}

TEST(M801Protocol, DPIEncoding) {
    using Pair = std::pair<quint8, quint8>;
    // The second byte doubles the value of the first: 0x8C is 6200 alone and 12400 with 1. 6300
    // fails because it is past the plain range and its half, 3150, has no code.
    const QList<std::pair<int, std::optional<Pair>>> encodings{
        {100, Pair{0x00, 0}}, {6200, Pair{0x8C, 0}}, {6400, Pair{0x48, 1}}, {12400, Pair{0x8C, 1}},
        {1600, Pair{0x24, 0}}, {6300, std::nullopt}, {150, std::nullopt}, {12600, std::nullopt},
        {0, std::nullopt}, {6500, std::nullopt},
    };
    for (const auto& [dpi, encoded] : encodings) EXPECT_EQ(encodeDPI(dpi), encoded) << dpi;

    EXPECT_EQ(decodeDPI(0x48, 1), 6400);
    EXPECT_EQ(decodeDPI(0x46, 1), 0); // doubling is only for codes of 3200 and up
    EXPECT_EQ(decodeDPI(0x47, 0), 0); // not a code
    // The doubling byte may be 0 or 1, so a 2 makes even a known code read as 0.
    EXPECT_EQ(decodeDPI(0x24, 2), 0);
    // Every supported value survives a round trip.
    for (int dpi : dpiValues()) {
        const auto e = encodeDPI(dpi);
        ASSERT_TRUE(e) << dpi;
        EXPECT_EQ(decodeDPI(e->first, e->second), dpi);
    }
    // This agrees with 62 plain values, 100 to 6200 in steps of 100, plus 31 doubled ones, 6400 to
    // 12400 in steps of 200.
    EXPECT_EQ(dpiValues().size(), 93);
}

TEST(M801Protocol, PollingRates) {
    // For the rates here, code times rate is 1000: 8 × 125, 1 × 1000 and 2 × 500. Division alone
    // is not enough, because code 3 must give no rate and code 0 must not be divided by.
    EXPECT_EQ(pollingCode(125), 8);
    EXPECT_EQ(pollingCode(1000), 1);
    EXPECT_EQ(pollingCode(300), std::nullopt);
    EXPECT_EQ(pollingRate(2), 500);
    EXPECT_EQ(pollingRate(3), std::nullopt);
    EXPECT_EQ(pollingRate(0), std::nullopt);
}

TEST(M801Protocol, Bindings) {
    using A = MouseButtonAction;
    using K = A::Kind;
    // A binding is recognised only if all four bytes fit. 0x81 followed by zeros is a left click,
    // but a 1 in the second or fourth byte makes it unknown. For a key, byte 0 is 0x90 and byte 2
    // holds the key.
    const QList<std::pair<QByteArray, A>> decodings{
        {bytes({0x90, 0, 0x04, 0}), A::key(0x04)},
        {bytes({0, 0, 0, 0}), A(K::disabled)},
        {bytes({0x81, 0, 0, 0}), A(K::leftClick)},
        {bytes({0x30, 0, 0, 0}), A(K::dpiCycle)},
        {bytes({0x81, 0, 0, 0x01}), A::unknown(0x81000001)},
        {bytes({0x90, 0, 0, 0}), A::unknown(0x90000000)}, // a key code without a key
        {bytes({0x91, 0, 0x04, 0}), A::unknown(0x91000400)},
        {bytes({0x81, 0x01, 0, 0}), A::unknown(0x81010000)},
        {bytes({0x77, 0, 0, 0}), A::unknown(0x77000000)},
    };
    for (const auto& [wire, action] : decodings) {
        EXPECT_EQ(decodeBinding(wire), action) << wire.toHex().constData();
        EXPECT_EQ(encodeBinding(action), wire) << wire.toHex().constData(); // unknown bindings survive byte for byte
    }
    // Every fixed action has a distinct code.
    QSet<QByteArray> codes;
    // A set drops repeats, so two actions sharing a code would lower the count.
    for (const A& a : buttonActions()) codes.insert(encodeBinding(a));
    EXPECT_EQ(codes.size(), 12);
}

TEST(M801Protocol, LightingBytes) {
    const QByteArray breathing = bytes({0x10, 0x20, 0x30, 0x01, 0xEE, 0x04, 0xDD});
    EXPECT_EQ(lightingEffect(breathing), MouseLightingEffect::breathing);

    // Same effect, new colour: only bytes 0-2 change.
    EXPECT_EQ(rgbBytes({MouseLightingEffect::breathing, 1, 2, 3}, breathing), bytes({1, 2, 3, 0x01, 0xEE, 0x04, 0xDD}));
    // Another effect: mode and sub-mode from the table, bytes 4 and 6 kept.
    EXPECT_EQ(rgbBytes({MouseLightingEffect::rainbow, 1, 2, 3}, breathing), bytes({1, 2, 3, 0x06, 0xEE, 0x00, 0xDD}));
    // Breathing and flashing share mode 1, so only the sub-mode tells them apart: 4 becomes 8.
    EXPECT_EQ(rgbBytes({MouseLightingEffect::flashing, 0, 0, 0}, breathing), bytes({0, 0, 0, 0x01, 0xEE, 0x08, 0xDD}));

    // Each pair is mode and sub-mode. Pairs without a name, such as 1/9 and 7/0, fall back to
    // steady.
    const QList<std::pair<std::pair<int, int>, MouseLightingEffect>> effects{
        {{0, 4}, MouseLightingEffect::off},    {{1, 8}, MouseLightingEffect::flashing}, {{1, 2}, MouseLightingEffect::steady},
        {{1, 9}, MouseLightingEffect::steady}, {{2, 0}, MouseLightingEffect::wave},     {{6, 0}, MouseLightingEffect::rainbow},
        {{7, 0}, MouseLightingEffect::steady},
    };
    for (const auto& [modes, effect] : effects)
        EXPECT_EQ(lightingEffect(bytes({0, 0, 0, modes.first, 0, modes.second, 0})), effect) << modes.first << "/" << modes.second;
}

TEST(M801Protocol, MemoryMapAndBlockLists) {
    EXPECT_EQ(dpiStages(0).address, 0x0042);
    EXPECT_EQ(button(0, 0).address, 0x0082);
    // Bindings take 4 bytes each: 0x82 + 23 × 4 = 0xDE.
    EXPECT_EQ(button(0, 23).address, 0x00DE);
    EXPECT_EQ(dpiStages(4).address, 0x0312);
    EXPECT_EQ(rgb(4).address, 0x0469);
    EXPECT_EQ(rgbGuardAfter(4).address, 0x0470);
    EXPECT_EQ(rgbGuardAfter(1).address, rgbGuardBefore(2).address); // records are packed 8 apart

    const QList<Block>& known = knownBlocks();
    // Four shared blocks come first, then 15 per profile: stages, lighting with its two guards,
    // and 11 buttons. That is 4 + 5 × 15 = 79, with profile 0 starting at index 4.
    ASSERT_EQ(known.size(), 79);
    EXPECT_EQ(known[0], currentProfile());
    EXPECT_EQ(known[1], rgbGlobal());
    EXPECT_EQ(known[4], dpiStages(0));
    EXPECT_EQ(known[8], button(0, 0));
    EXPECT_EQ(known.last(), button(4, 23));

    const QList<Block>& settings = settingsBlocks();
    // Settings leave out the guards, so a profile takes 13 blocks. Five of them make 65, and the
    // two polling blocks follow at 65 and 66.
    ASSERT_EQ(settings.size(), 67);
    EXPECT_EQ(settings[0], dpiStages(0));
    EXPECT_EQ(settings[1], rgb(0));
    EXPECT_EQ(settings[2], button(0, 0));
    EXPECT_EQ(settings[65], pollingFirst());
    EXPECT_EQ(settings[66], pollingLast());

    // Every block fits the mouse's memory and none overlaps another, except that one profile's guard after its
    // lighting record is the next profile's guard before it.
    QList<Block> sorted = known;
    // std::unique removes only neighbouring repeats, so the sort by address has to come first. The
    // overlap check below also relies on that order.
    std::sort(sorted.begin(), sorted.end(), [](const Block& a, const Block& b) { return a.address < b.address; });
    sorted.erase(std::unique(sorted.begin(), sorted.end(), [](const Block& a, const Block& b) { return a.address == b.address; }),
                 sorted.end());
    // Five profiles in a row share four guards, one between each pair of neighbours.
    EXPECT_EQ(sorted.size(), 79 - 4);
    for (qsizetype i = 1; i < sorted.size(); ++i)
        EXPECT_LE(sorted[i - 1].address + sorted[i - 1].length, sorted[i].address) << rawValue(sorted[i].kind).toStdString();
    EXPECT_LE(sorted.last().address + sorted.last().length, 0x480);
}

TEST(M801Protocol, KindRawValues) {
    EXPECT_EQ(rawValue(Kind::rgbGuardBefore), "rgb_guard_before");
    // Text that names no kind gives no value instead of a default, so a caller has to handle it.
    EXPECT_EQ(kind(QStringLiteral("polling_last")), Kind::pollingLast);
    EXPECT_EQ(kind(QStringLiteral("eeprom")), std::nullopt);
}

TEST(M801Protocol, DecodesAProfile) {
    QByteArray dpi(32, '\0');
    dpi[0] = 3;
    // Two leading bytes and the six bytes of stage 0 put stage 1 at byte 8.
    const int stage1 = 2 + 6;
    dpi[stage1] = 1;
    dpi[stage1 + 1] = 0x48; // 6400 x
    dpi[stage1 + 2] = 1;
    dpi[stage1 + 3] = 0x12; // 800 y
    QList<QByteArray> buttons(11, bytes({0x82, 0, 0, 0}));
    buttons[10] = bytes({0x90, 0, 0x2C, 0});
    const MouseProfileSettings p = profile(dpi, bytes({9, 8, 7, 2, 0, 0, 0}), buttons, 3);
    // The active stage is reported as stored, although stage 3 is switched off in this block.
    EXPECT_EQ(p.activeDPIStage, 3);
    EXPECT_EQ(p.dpiStages[0], (MouseDPIStage{false, 100, 100})); // code 0 is 100 DPI
    EXPECT_EQ(p.dpiStages[1], (MouseDPIStage{true, 6400, 800}));
    EXPECT_EQ(p.pollingRate, 0); // code 3 is no rate
    EXPECT_EQ(p.lighting, (MouseLighting{MouseLightingEffect::wave, 9, 8, 7}));
    EXPECT_EQ(p.buttons[0], MouseButtonAction(MouseButtonAction::Kind::rightClick));
    EXPECT_EQ(p.buttons[10], MouseButtonAction::key(0x2C));
}
