#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The floating hint shown while a shortcut recorder records: which keys confirm, cancel and clear. A frameless,
// focus-less, click-through tool window next to the recording field (above it, below when there is no room;
// the line under the field is the recorder's own), inside the field's screen work area. At most one is current; a hidden one fades out and closes itself.
class QWidget;

namespace ShortcutHintPanel {
inline constexpr const char* text = "Enter confirm  \u00B7  Esc cancel  \u00B7  Backspace clear";
inline constexpr int gap = 6;
// Where a panel of `size` goes for a field at `field` (global coordinates): right edges aligned, `gap` above the
// field, or below it when the work area has no room above; always inside `workArea`.
QPoint position(const QRect& field, const QSize& size, const QRect& workArea);
// Shows the panel beside `field` (centred near the bottom of the primary screen without one).
void show(const QWidget* field = nullptr);
void hide();
// The panel shown now, if any (for tests).
QWidget* current();
} // namespace ShortcutHintPanel
