#pragma once

#include "Platform/KeyPoster.h"

#include <QList>

// Records the key strokes it is asked to post; can be told to be unavailable.
class FakeKeyPoster : public KeyPoster {
public:
    struct Stroke {
        quint16 keyCode = 0;
        quint16 modifierBits = 0;
        bool operator==(const Stroke&) const = default;
    };

    Result<void, PlatformError> postKeyStroke(quint16 keyCode, quint16 modifierBits) override {
        if (unavailable) return failure(PlatformError::notAvailable(QStringLiteral("Posting key strokes")));
        strokes.append({keyCode, modifierBits});
        return {};
    }

    bool unavailable = false;
    QList<Stroke> strokes;
};
