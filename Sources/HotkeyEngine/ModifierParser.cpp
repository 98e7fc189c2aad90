#include "HotkeyEngine/ModifierParser.h"

#include "Platform/KeyTranslation.h"

namespace ModifierParser {

ModifierSet parse(quint64 flags) {
    struct Family {
        quint64 familyFlag;
        quint16 leftBit, rightBit;
    };
    using namespace KeyTranslation;
    static constexpr Family families[] = {
        {eventFlagControl, 0x01, 0x02},
        {eventFlagShift, 0x04, 0x08},
        {eventFlagOption, 0x10, 0x20},
        {eventFlagCommand, 0x40, 0x80},
    };
    quint16 bits = 0;
    for (const Family& f : families) {
        const bool left = flags & deviceFlagForModifierBit(f.leftBit);
        const bool right = flags & deviceFlagForModifierBit(f.rightBit);
        if (left) bits |= f.leftBit;
        if (right) bits |= f.rightBit;
        if (!left && !right && (flags & f.familyFlag)) bits |= f.leftBit;
    }
    return ModifierSet(bits);
}

} // namespace ModifierParser
