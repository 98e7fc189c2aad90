#pragma once

// The floating hint shown while a shortcut recorder records: which keys confirm, cancel and clear. A frameless,
// focus-less, click-through tool window centred 40 pt above the bottom of the primary screen's work area. At most
// one is current; a hidden one fades out and closes itself.
class QWidget;

namespace ShortcutHintPanel {
inline constexpr const char* text = "Enter confirm  \u00B7  Esc cancel  \u00B7  Backspace clear";
void show();
void hide();
// The panel shown now, if any (for tests).
QWidget* current();
} // namespace ShortcutHintPanel
