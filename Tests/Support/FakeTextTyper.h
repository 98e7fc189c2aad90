/*
 * Applies typed keys to a list of strings, one entry per successful `type` call; a call is logged
 * before `failing` is looked at, so refused keys show in `calls` but neither change `field` nor
 * reach `onKey`.
 */
#pragma once

#include "Platform/TextTyper.h"

#include <QStringList>

#include <functional>

// A text field that the typer types into: characters append, Backspace removes the last one. Records every call.
class FakeTextTyper : public TextTyper {
public:
    Result<void, PlatformError> type(const QString& character) override {
        calls.append(character);
        if (failing) return failure(PlatformError::failed(QStringLiteral("Typing text")));
        field.append(character);
        if (onKey) onKey();
        return {};
    }
    // Typing "a", "b" and then Backspace leaves "a" in `field` and three entries in `calls`. On an
    // empty field it still succeeds and runs `onKey`.
    Result<void, PlatformError> backspace() override {
        calls.append(QStringLiteral("⌫"));
        if (failing) return failure(PlatformError::failed(QStringLiteral("Typing text")));
        if (!field.isEmpty()) field.removeLast();
        if (onKey) onKey();
        return {};
    }
    void finish() override { ++finishes; }
    Result<quint16, PlatformError> heldModifiers() override { return held; }

    QString text() const { return field.join(QString()); }

    QStringList field;
    QStringList calls;
    bool failing = false;
    int finishes = 0;
    quint16 held = 0;
    std::function<void()> onKey;
};
