#pragma once

#include "Platform/KeyPoster.h"

#include <QList>

#include <functional>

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
        if (onStroke) onStroke(strokes.last());
        return {};
    }
    Result<void, PlatformError> postExactKeyStroke(quint16 keyCode, quint16 modifierBits) override {
        ++exactStrokes;
        return postKeyStroke(keyCode, modifierBits);
    }

    bool unavailable = false;
    int exactStrokes = 0;
    std::function<void(const Stroke&)> onStroke; // e.g. a target that copies its selection
    QList<Stroke> strokes;
};
