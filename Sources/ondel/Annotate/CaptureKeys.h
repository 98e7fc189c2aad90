#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace ondel {

// The key combinations held for ink while a capture runs: pen strokes, numbered pins, the laser pointer. They are
// engine settings ("capture.draw_keys" ...) stored as the text a person reads ("Ctrl+Alt+Shift+D").
namespace CaptureKeys {

enum class Tool { pen, pin, laser };
inline constexpr Tool tools[] = {Tool::pen, Tool::pin, Tool::laser};

QString settingKey(Tool tool);
// Combinations the common desktops leave free.
QString defaultKeys(Tool tool);
QString toolName(Tool tool); // "Draw", "Pin", "Laser"

struct Combination {
    quint16 keyCode = 0;
    quint16 modifierBits = 0;
};

// The combination of a text; none when it names no key or holds no modifier (a bare key would be taken from
// every application while the capture runs).
std::optional<Combination> parse(const QString& text);

// Why `text` cannot serve as `tool`'s keys (`others` gives the other tools' current texts); none when it can.
std::optional<QString> refusal(Tool tool, const QString& text, const std::function<QString(Tool)>& others);

// The pill's hint: "Draw Ctrl+Alt+Shift+D · Pin Ctrl+Alt+Shift+N · Laser Ctrl+Alt+Shift+L".
QString hint(const std::function<QString(Tool)>& keys);

} // namespace CaptureKeys

} // namespace ondel
