#pragma once

#include "HaldenCore/Sections/MouseDevice.h"
#include "Platform/Result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

// How the Redragon M801 (USB 04D9:FC58) is spoken to over HID feature reports: session, read, write and commit
// reports, the rule that tells a real answer from a stale one, where each onboard setting lives in the mouse's
// settings memory, and the encodings of DPI values, polling rates, button bindings and lighting. No I/O.
// Profiles are addressed here by their index 0-4; everywhere else they are numbered 1-5.
namespace M801Protocol {

inline constexpr quint16 vendorId = 0x04D9;
inline constexpr quint16 productId = 0xFC58;
inline constexpr quint16 usagePage = 0x0C; // Consumer
inline constexpr quint16 usage = 0x01;     // Consumer Control

// What a block of memory holds; the raw value is what the backup file writes as "kind".
enum class Kind { currentProfile, rgbGlobal, pollingFirst, pollingLast, dpiStages, rgb, rgbGuardBefore, rgbGuardAfter, button };

QString rawValue(Kind kind);
std::optional<Kind> kind(const QString& rawValue);

// One stretch of settings memory.
struct Block {
    Kind kind = Kind::currentProfile;
    int profile = -1; // 0-4, or -1 for a block of no profile
    int button = -1;  // from buttonIndices for button blocks, else -1
    quint16 address = 0;
    int length = 0;
    bool operator==(const Block&) const = default;
};
size_t qHash(const Block& block, size_t seed = 0);

// Raw answers (whole answer reports) or block data (the answer without its 8-byte header), per block.
using BlockMap = QHash<Block, QByteArray>;

// One planned write: `bytes` at `offset` inside `block`.
struct Change {
    Block block;
    int offset = 0;
    QByteArray bytes;
    bool operator==(const Change&) const = default;
};

inline constexpr std::array<quint16, 5> profileBases{0x0040, 0x0100, 0x01B0, 0x0260, 0x0310};
// The eleven buttons in the driver's button-name order; 9-21 are never used.
inline constexpr std::array<int, 11> buttonIndices{0, 1, 2, 3, 4, 5, 6, 7, 8, 22, 23};
inline constexpr std::array<int, 4> pollingRates{125, 250, 500, 1000};
inline constexpr int headerLength = 8;

// 100-6200 by 100, then 6400-12400 by 200.
const QList<int>& dpiValues();
// The fixed actions a button may be given, in the order of their codes' table.
const QList<MouseButtonAction>& buttonActions();

// Blocks of the memory map.
Block currentProfile();
Block rgbGlobal();
Block pollingFirst();
Block pollingLast();
Block dpiStages(int profile);
Block button(int profile, int buttonIndex);
Block rgbGuardBefore(int profile);
Block rgb(int profile);
Block rgbGuardAfter(int profile);

QList<Block> buttonBlocks(int profile);
QList<Block> rgbGuards(int profile);
// Per profile dpiStages, rgb and the buttons, then both polling blocks (67).
const QList<Block>& settingsBlocks();
// currentProfile, rgbGlobal, both polling blocks, then per profile dpiStages, rgb, both guards, buttons (79).
const QList<Block>& knownBlocks();

// Reports: byte 0 is the report id (2 for 16 bytes, 3 for 64).
QByteArray beginSession();
QByteArray endSession();
QByteArray readSelector(const Block& block);
// None for no data or more than 8 bytes, which one report cannot carry.
std::optional<QByteArray> write(quint16 address, const QByteArray& data);
QByteArray commit(quint8 flags);
// 0x02 for a block of up to 8 bytes, else 0x03.
quint8 reportId(const Block& block);
// The size of the read request and of the buffer its answer arrives in.
int reportSize(const Block& block);

// The answer must be exactly header + length bytes and echo the request (address compared in bits 1-12).
bool isValidResponse(const QByteArray& response, const Block& block);

// DPI as (code, multiplier); none for a value the mouse cannot store. Decoding an unknown pair gives 0.
std::optional<std::pair<quint8, quint8>> encodeDPI(int dpi);
int decodeDPI(quint8 code, quint8 multiplier);

std::optional<int> pollingRate(quint8 code);
std::optional<quint8> pollingCode(int rate);
// The polling code of a profile, from the block data of both polling blocks (0 when missing).
quint8 storedPollingCode(int profile, const BlockMap& data);

QByteArray encodeBinding(const MouseButtonAction& action);
MouseButtonAction decodeBinding(const QByteArray& bytes);

MouseLightingEffect lightingEffect(const QByteArray& record);
// The 7 bytes to store for `lighting`, keeping the stored mode bytes when the effect is unchanged.
QByteArray rgbBytes(const MouseLighting& lighting, const QByteArray& current);

// One profile from its block data: 32 DPI bytes, the 7-byte lighting record, the eleven 4-byte bindings and the
// polling code.
MouseProfileSettings profile(const QByteArray& dpi, const QByteArray& rgb, const QList<QByteArray>& buttons, quint8 pollingCode);

// The smallest list of writes that turns the stored profile into `wanted`, or the refusal (unsupportedValue).
Result<QList<Change>, MouseDeviceError> changes(const MouseProfileSettings& wanted, int profile, const BlockMap& data);
// The full contents of every block the plan touches, after the plan.
BlockMap expected(const QList<Change>& plan, const BlockMap& data);

// "0x0449"; lower-case hexadecimal bytes without separators.
QString addressText(quint16 address);
QString hex(const QByteArray& bytes);

} // namespace M801Protocol
