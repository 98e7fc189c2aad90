#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The floating hint shown while a shortcut recorder records: which keys confirm, cancel and clear. A frameless,
// focus-less, click-through tool window next to the recording field (above it, or below it where the recorder
// asks; on the other side when the work area has no room), inside the field's screen work area. At most one is
// current; a hidden one fades out and closes itself.
class QWidget;

namespace ShortcutHintPanel {
inline constexpr const char* text = "Enter confirm  \u00B7  Esc cancel  \u00B7  Backspace clear";
// For a recorder that takes the first combination pressed: nothing to confirm.
inline constexpr const char* textWithoutConfirm = "Esc cancel  \u00B7  Backspace clear";
inline constexpr int gap = 6;
enum class Side { above, below };
// Where a panel of `size` goes for a field at `field` (global coordinates): `gap` above the field (or below it),
// on the other side when the work area has no room there; right edges aligned, or left edges where the panel
// would otherwise stick out of `window` (the field's window) at its left; always inside `workArea`.
QPoint position(const QRect& field, const QSize& size, const QRect& workArea, Side side = Side::above,
                const QRect& window = {});
// Shows the panel with `text` beside `field` (centred near the bottom of the primary screen without one).
void show(const QWidget* field = nullptr, Side side = Side::above, const char* text = ShortcutHintPanel::text);
void hide();
// The panel shown now, if any (for tests).
QWidget* current();
} // namespace ShortcutHintPanel
