/*
 * Translates between mouse settings and the bytes the M801 stores and exchanges. Block
 * descriptions say where a setting lives; the report builders turn them into read, write, session
 * and commit requests, and an answer is checked against the block it was asked for. The encoders
 * and decoders below convert DPI, polling, button and lighting values, giving zero, nothing or an
 * unknown action for bytes they don't recognise. No device is opened here, and the code keeps no
 * state beyond constant tables and lists.
 */
#include "MouseDevices/M801Protocol.h"

#include <QHashFunctions>

namespace M801Protocol {

namespace {

// Code of (k + 1) * 100 DPI at index k; rising, so each code occurs once.
constexpr std::array<quint8, 62> dpiCodes{
    0x00, 0x04, 0x06, 0x09, 0x0B, 0x0D, 0x0F, 0x12, 0x14, 0x16, 0x18, 0x1B, 0x1D, 0x1F, 0x21, 0x24,
    0x26, 0x28, 0x2B, 0x2D, 0x2F, 0x31, 0x34, 0x36, 0x38, 0x3A, 0x3D, 0x3F, 0x41, 0x43, 0x46, 0x48,
    0x4A, 0x4D, 0x4F, 0x51, 0x53, 0x56, 0x58, 0x5A, 0x5C, 0x5F, 0x61, 0x63, 0x66, 0x68, 0x6A, 0x6C,
    0x6F, 0x71, 0x73, 0x75, 0x78, 0x7A, 0x7C, 0x7F, 0x81, 0x83, 0x85, 0x87, 0x8A, 0x8C,
};

// The first index whose code may carry the doubling multiplier (0x48, 3200 DPI).
constexpr int firstDoubledIndex = 31;

using K = MouseButtonAction::Kind;
// Used in both directions, so each code may occur only once. Key bindings are left out because
// they also carry a usage.
constexpr std::array<std::pair<K, quint8>, 12> actionWires{{
    {K::leftClick, 0x81}, {K::rightClick, 0x82}, {K::middleClick, 0x83}, {K::back, 0x84}, {K::forward, 0x85},
    {K::dpiUp, 0x8A}, {K::dpiDown, 0x89}, {K::dpiCycle, 0x30}, {K::profileCycle, 0x8D}, {K::scrollUp, 0x8B},
    {K::scrollDown, 0x8C}, {K::disabled, 0x00},
}};

constexpr quint8 keyCode = 0x90;

constexpr std::array<std::pair<Kind, const char*>, 9> kindNames{{
    {Kind::currentProfile, "current_profile"}, {Kind::rgbGlobal, "rgb_global"}, {Kind::pollingFirst, "polling_first"},
    {Kind::pollingLast, "polling_last"}, {Kind::dpiStages, "dpi_stages"}, {Kind::rgb, "rgb"},
    {Kind::rgbGuardBefore, "rgb_guard_before"}, {Kind::rgbGuardAfter, "rgb_guard_after"}, {Kind::button, "button"},
}};

// Bytes past the end read as 0, so a short or absent block decodes as zeros instead of reading out
// of bounds.
quint8 at(const QByteArray& bytes, int index) { return index < bytes.size() ? quint8(bytes[index]) : 0; }

QByteArray report(int size, quint8 id, quint8 command) {
    QByteArray r(size, '\0');
    r[0] = char(id);
    r[1] = char(command);
    return r;
}

void putLE16(QByteArray& bytes, int offset, quint16 value) {
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char(value >> 8);
}

// Low byte first: the bytes 46 04 give 0x0446.
quint16 le16(const QByteArray& bytes, int offset) { return quint16(at(bytes, offset) | (at(bytes, offset + 1) << 8)); }

// Records are 8 bytes apart but 7 long. Profile 0 covers 0x0449 to 0x044F, and the byte at 0x0450
// is both its guard after and profile 1's guard before.
quint16 lightingAddress(int profile) { return quint16(0x0449 + 8 * profile); }

} // namespace

QString rawValue(Kind k) {
    for (const auto& [value, name] : kindNames)
        if (value == k) return QString::fromLatin1(name);
    return {};
}

std::optional<Kind> kind(const QString& raw) {
    for (const auto& [value, name] : kindNames)
        if (raw == QLatin1String(name)) return value;
    return std::nullopt;
}

size_t qHash(const Block& b, size_t seed) { return qHashMulti(seed, int(b.kind), b.profile, b.button, b.address, b.length); }

// The same two ranges that encodeDPI() accepts: 62 values in steps of 100, then 31 in steps of
// 200. 6300 is in neither.
const QList<int>& dpiValues() {
    static const QList<int> values = [] {
        QList<int> v;
        for (int dpi = 100; dpi <= 6200; dpi += 100) v.append(dpi);
        for (int dpi = 6400; dpi <= 12400; dpi += 200) v.append(dpi);
        return v;
    }();
    return values;
}

// Lists the actions that need no further value, in table order; key and unknown bindings are
// absent.
const QList<MouseButtonAction>& buttonActions() {
    static const QList<MouseButtonAction> actions = [] {
        QList<MouseButtonAction> a;
        for (const auto& wire : actionWires) a.append(MouseButtonAction(wire.first));
        return a;
    }();
    return actions;
}

Block currentProfile() { return {Kind::currentProfile, -1, -1, 0x002C, 2}; }
Block rgbGlobal() { return {Kind::rgbGlobal, -1, -1, 0x0446, 2}; }
Block pollingFirst() { return {Kind::pollingFirst, -1, -1, 0x0032, 6}; }
Block pollingLast() { return {Kind::pollingLast, -1, -1, 0x0038, 4}; }
// `p` indexes the base table unchecked, here and in button(), so it must be a valid profile index.
Block dpiStages(int p) { return {Kind::dpiStages, p, -1, quint16(profileBases[p] + 2), 32}; }
Block button(int p, int b) { return {Kind::button, p, b, quint16(profileBases[p] + 0x42 + 4 * b), 4}; }
Block rgbGuardBefore(int p) { return {Kind::rgbGuardBefore, p, -1, quint16(lightingAddress(p) - 1), 1}; }
Block rgb(int p) { return {Kind::rgb, p, -1, lightingAddress(p), 7}; }
Block rgbGuardAfter(int p) { return {Kind::rgbGuardAfter, p, -1, quint16(lightingAddress(p) + 7), 1}; }

QList<Block> buttonBlocks(int p) {
    QList<Block> blocks;
    for (int b : buttonIndices) blocks.append(button(p, b));
    return blocks;
}

QList<Block> rgbGuards(int p) { return {rgbGuardBefore(p), rgbGuardAfter(p)}; }

// What is needed to decode all five profiles: for each one its DPI, lighting and button blocks,
// plus the two polling blocks they share.
const QList<Block>& settingsBlocks() {
    static const QList<Block> blocks = [] {
        QList<Block> list;
        for (int p = 0; p < 5; ++p) list << dpiStages(p) << rgb(p) << buttonBlocks(p);
        list << pollingFirst() << pollingLast();
        return list;
    }();
    return blocks;
}

// Adds the current profile, the global lighting block and the guards to the settings blocks. The
// order here is also the order of blocks in a backup.
const QList<Block>& knownBlocks() {
    static const QList<Block> blocks = [] {
        QList<Block> list{currentProfile(), rgbGlobal(), pollingFirst(), pollingLast()};
        for (int p = 0; p < 5; ++p) list << dpiStages(p) << rgb(p) << rgbGuardBefore(p) << rgbGuardAfter(p) << buttonBlocks(p);
        return list;
    }();
    return blocks;
}

QByteArray beginSession() { return report(16, 0x02, 0xF5); }

QByteArray endSession() {
    QByteArray r = report(16, 0x02, 0xF5);
    r[2] = 0x01;
    return r;
}

// Of the blocks described here only the 32-byte DPI block exceeds 8 bytes, so it alone uses the
// 64-byte report. The answer must carry the same id.
quint8 reportId(const Block& block) { return block.length > 8 ? 0x03 : 0x02; }
int reportSize(const Block& block) { return block.length > 8 ? 64 : 16; }

QByteArray readSelector(const Block& block) {
    QByteArray r = report(reportSize(block), reportId(block), 0xF2);
    putLE16(r, 2, block.address);
    putLE16(r, 4, quint16(block.length));
    return r;
}

// Gives nothing for empty data or more than 8 bytes, so longer data must be split by the caller.
// Six bytes for 0x0032 start with 02 F3 32 00 06 00, and the data follows the header.
std::optional<QByteArray> write(quint16 address, const QByteArray& data) {
    if (data.isEmpty() || data.size() > 8) return std::nullopt;
    QByteArray r = report(16, 0x02, 0xF3);
    putLE16(r, 2, address);
    putLE16(r, 4, quint16(data.size()));
    r.replace(headerLength, data.size(), data);
    return r;
}

QByteArray commit(quint8 flags) {
    QByteArray r = report(16, 0x02, 0xF1);
    r[2] = 0x02;
    r[3] = char(flags);
    return r;
}

// Rejects an answer that belongs to another request or has the wrong length. The address is
// compared under a mask that ignores bit 0 and the top three bits, so an answer naming 0x0448
// passes for a block at 0x0449; the length must match exactly.
bool isValidResponse(const QByteArray& response, const Block& block) {
    return response.size() == block.length + headerLength && at(response, 0) == reportId(block) &&
           at(response, 1) == 0x08 && ((le16(response, 2) ^ block.address) & 0x1FFE) == 0 &&
           le16(response, 4) == block.length && at(response, 6) == 0xFA && at(response, 7) == 0xFA;
}

// Above 6200 the code of half the value is used with multiplier 1: 6400 / 200 - 1 is index 31, so
// it becomes 0x48 with 1, while 3200 is 0x48 with 0.
std::optional<std::pair<quint8, quint8>> encodeDPI(int dpi) {
    if (dpi >= 100 && dpi <= 6200 && dpi % 100 == 0) return std::pair<quint8, quint8>{dpiCodes[dpi / 100 - 1], 0};
    if (dpi >= 6400 && dpi <= 12400 && dpi % 200 == 0) return std::pair<quint8, quint8>{dpiCodes[dpi / 200 - 1], 1};
    return std::nullopt;
}

int decodeDPI(quint8 code, quint8 multiplier) {
    for (int k = 0; k < int(dpiCodes.size()); ++k) {
        if (dpiCodes[k] != code) continue;
        if (multiplier == 0) return (k + 1) * 100;
        // Lower codes with the multiplier are never produced by encodeDPI(), so they count as
        // unreadable and give 0 rather than a value that would be written back differently.
        if (multiplier == 1 && k >= firstDoubledIndex) return (k + 1) * 200;
        return 0;
    }
    return 0;
}

// The code is the interval in milliseconds: 8 is 125 Hz and 1 is 1000 Hz. Other codes give
// nothing, which profile() turns into 0.
std::optional<int> pollingRate(quint8 code) {
    if (code == 8 || code == 4 || code == 2 || code == 1) return 1000 / code;
    return std::nullopt;
}

std::optional<quint8> pollingCode(int rate) {
    for (int r : pollingRates)
        if (r == rate) return quint8(1000 / rate);
    return std::nullopt;
}

// Must pick the same byte that changes() writes: profile 1 is byte 2 of the first block, profile 3
// byte 0 of the last.
quint8 storedPollingCode(int p, const BlockMap& data) {
    return p <= 2 ? at(data.value(pollingFirst()), 2 * p) : at(data.value(pollingLast()), 2 * p - 6);
}

QByteArray encodeBinding(const MouseButtonAction& action) {
    QByteArray bytes(4, '\0');
    switch (action.kind()) {
    case K::key:
        bytes[0] = char(keyCode);
        bytes[2] = char(action.usage());
        return bytes;
    case K::unknown:
        // Highest byte first, the reverse of how decodeBinding() gathers them, so an unrecognised
        // binding returns to the same four bytes.
        for (int i = 0; i < 4; ++i) bytes[i] = char((action.raw() >> (24 - 8 * i)) & 0xFF);
        return bytes;
    default:
        for (const auto& [k, code] : actionWires)
            if (k == action.kind()) bytes[0] = char(code);
        return bytes;
    }
}

MouseButtonAction decodeBinding(const QByteArray& bytes) {
    quint32 raw = 0;
    for (char b : bytes) raw = (raw << 8) | quint8(b);
    const auto unknown = MouseButtonAction::unknown(raw);
    if (at(bytes, 1) != 0) return unknown;
    // A non-zero third byte is only accepted as a key's usage: 90 00 04 00 is key 4, but 81 00 04
    // 00 stays unknown, with its raw bytes kept.
    if (at(bytes, 2) != 0) return at(bytes, 0) == keyCode && at(bytes, 3) == 0 ? MouseButtonAction::key(at(bytes, 2)) : unknown;
    if (at(bytes, 3) != 0) return unknown;
    for (const auto& [k, code] : actionWires)
        if (code == at(bytes, 0)) return MouseButtonAction(k);
    return unknown;
}

// Several stored values fold into steady: mode 1 with any other sub-mode, and any mode not listed.
// The effect alone therefore can't reproduce the record.
MouseLightingEffect lightingEffect(const QByteArray& record) {
    switch (at(record, 3)) {
    case 0: return MouseLightingEffect::off;
    case 1:
        if (at(record, 5) == 4) return MouseLightingEffect::breathing;
        if (at(record, 5) == 8) return MouseLightingEffect::flashing;
        return MouseLightingEffect::steady;
    case 2: return MouseLightingEffect::wave;
    case 6: return MouseLightingEffect::rainbow;
    default: return MouseLightingEffect::steady;
    }
}

QByteArray rgbBytes(const MouseLighting& lighting, const QByteArray& current) {
    // Starts from the stored record so that bytes 4 and 6, which no setting here describes,
    // survive the write.
    QByteArray bytes = current.leftJustified(7, '\0', true);
    bytes[0] = char(lighting.red);
    bytes[1] = char(lighting.green);
    bytes[2] = char(lighting.blue);
    // With the effect unchanged the stored mode bytes are kept, so a new colour doesn't normalise
    // a mode that was merely read as steady.
    if (lighting.effect == lightingEffect(current)) return bytes;
    // Indexed by the effect's numeric value, so the rows must stay in the order of the
    // enumerators.
    static constexpr std::array<std::pair<quint8, quint8>, 6> modes{{{0x00, 0x00}, {0x01, 0x02}, {0x01, 0x04},
                                                                     {0x01, 0x08}, {0x02, 0x00}, {0x06, 0x00}}};
    const auto [mode, subMode] = modes[size_t(lighting.effect)];
    bytes[3] = char(mode);
    bytes[5] = char(subMode);
    return bytes;
}

MouseProfileSettings profile(const QByteArray& dpi, const QByteArray& rgbRecord, const QList<QByteArray>& buttons, quint8 code) {
    MouseProfileSettings settings;
    for (int i = 0; i < 5; ++i) {
        const int s = 2 + 6 * i;
        // Each six-byte stage record holds the enabled byte, then code and multiplier for x and
        // for y; its sixth byte isn't read.
        settings.dpiStages.append({at(dpi, s) != 0, decodeDPI(at(dpi, s + 1), at(dpi, s + 2)), decodeDPI(at(dpi, s + 3), at(dpi, s + 4))});
    }
    settings.activeDPIStage = at(dpi, 0);
    settings.pollingRate = pollingRate(code).value_or(0);
    settings.lighting = {lightingEffect(rgbRecord), at(rgbRecord, 0), at(rgbRecord, 1), at(rgbRecord, 2)};
    for (const QByteArray& binding : buttons) settings.buttons.append(decodeBinding(binding));
    return settings;
}

// Padded to four lowercase digits, so 44 becomes 0x002c.
QString addressText(quint16 address) { return QStringLiteral("0x%1").arg(address, 4, 16, QLatin1Char('0')); }

QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

} // namespace M801Protocol
