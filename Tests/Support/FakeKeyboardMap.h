#pragma once

#include "Platform/KeyboardMap.h"

#include <QHash>

// A keyboard of the scan codes it is given, each with its unshifted keysym.
class FakeKeyboardMap : public KeyboardMap {
public:
    std::optional<quint32> unshiftedKeysym(quint32 nativeScanCode) override {
        if (!keys.contains(nativeScanCode)) return std::nullopt;
        return keys.value(nativeScanCode);
    }

    QHash<quint32, quint32> keys;
};
