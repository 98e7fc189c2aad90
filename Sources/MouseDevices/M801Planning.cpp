// Turning an edited profile into the fewest byte writes, and what a read-back must then find.
#include "MouseDevices/M801Protocol.h"

namespace M801Protocol {

namespace {

MouseDeviceError refuse(const QString& text) { return MouseDeviceError::unsupportedValue(text); }

// Decodes what the mouse holds for profile `p` with the same functions a reader uses, so wanted
// and stored settings can be compared field by field.
MouseProfileSettings stored(int p, const BlockMap& data) {
    QList<QByteArray> bindings;
    for (const Block& b : buttonBlocks(p)) bindings.append(data.value(b));
    return profile(data.value(dpiStages(p)), data.value(rgb(p)), bindings, storedPollingCode(p, data));
}

} // namespace

// Only plans; nothing is sent. The first value that can't be written refuses the whole edit, so a
// caller never gets half a plan.
Result<QList<Change>, MouseDeviceError> changes(const MouseProfileSettings& wanted, int p, const BlockMap& data) {
    if (wanted.dpiStages.size() != 5 || wanted.buttons.size() != 11)
        return failure(refuse(QStringLiteral("%1 DPI stages and %2 buttons").arg(wanted.dpiStages.size()).arg(wanted.buttons.size())));
    const MouseProfileSettings current = stored(p, data);
    if (wanted.activeDPIStage != current.activeDPIStage) return failure(refuse(QStringLiteral("changing the active DPI stage")));

    QList<Change> plan;
    for (int i = 0; i < 5 && i < current.dpiStages.size(); ++i) {
        const MouseDPIStage& want = wanted.dpiStages[i];
        const MouseDPIStage& have = current.dpiStages[i];
        if (want.enabled != have.enabled) return failure(refuse(QStringLiteral("turning DPI stages on or off")));
        // Also protects codes that can't be decoded: they read as 0 DPI, and as long as the wanted
        // value is still 0 the stored bytes stay untouched.
        if (want.x == have.x && want.y == have.y) continue;
        const auto x = encodeDPI(want.x);
        const auto y = encodeDPI(want.y);
        if (!x || !y) return failure(refuse(QStringLiteral("%1 \u00D7 %2 DPI").arg(want.x).arg(want.y)));
        const char bytes[4] = {char(x->first), char(x->second), char(y->first), char(y->second)};
        // Stage i's record starts at 2 + 6 * i with its enabled byte, and the four codes follow
        // it. For stage 2 the record starts at 14 and the write covers bytes 15 to 18.
        plan.append({dpiStages(p), 6 * i + 3, QByteArray(bytes, 4)});
    }

    if (wanted.pollingRate != current.pollingRate) {
        const auto code = pollingCode(wanted.pollingRate);
        if (!code) return failure(refuse(QStringLiteral("%1 Hz polling").arg(wanted.pollingRate)));
        // The five profiles share these two blocks, two bytes apart: 0 to 2 in the first, 3 and 4
        // in the last. Both are copied whole and planned together although one byte changes; for
        // profile 4 that is byte 2 of the last block.
        QByteArray first = data.value(pollingFirst()).leftJustified(pollingFirst().length, '\0', true);
        QByteArray last = data.value(pollingLast()).leftJustified(pollingLast().length, '\0', true);
        if (p <= 2) first[2 * p] = char(*code);
        else last[2 * p - 6] = char(*code);
        plan.append({pollingFirst(), 0, first});
        plan.append({pollingLast(), 0, last});
    }

    if (wanted.lighting != current.lighting) plan.append({rgb(p), 0, rgbBytes(wanted.lighting, data.value(rgb(p)))});

    const QList<Block> buttons = buttonBlocks(p);
    for (int j = 0; j < 11 && j < current.buttons.size(); ++j) {
        const MouseButtonAction& want = wanted.buttons[j];
        if (want == current.buttons[j]) continue;
        // Usage 0 would be encoded as a key code with no key, which decodeBinding() reads back as
        // unknown.
        if (want.kind() == MouseButtonAction::Kind::key && want.usage() == 0)
            return failure(refuse(QStringLiteral("a key binding without a key")));
        plan.append({buttons[j], 0, encodeBinding(want)});
    }
    return plan;
}

// Holds only the blocks the plan touches. Changes add up on one copy: new values for stages 0 and
// 1 replace bytes 3 to 6 and 9 to 12 of the same DPI block, and its other bytes keep what was
// read.
BlockMap expected(const QList<Change>& plan, const BlockMap& data) {
    BlockMap after;
    for (const Change& change : plan) {
        if (!after.contains(change.block)) after.insert(change.block, data.value(change.block));
        after[change.block].replace(change.offset, change.bytes.size(), change.bytes);
    }
    return after;
}

} // namespace M801Protocol
