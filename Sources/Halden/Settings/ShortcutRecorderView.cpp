/*
 * Implements a button that records a key combination and passes it to a write callback. A click
 * starts recording, which grabs the keyboard; event() then routes key presses to
 * handleRecordingKey(), which stages a combination, confirms it, clears the shortcut or cancels.
 * The staged combination lives in the m_pending fields until endRecording() drops them, while the
 * saved one stays outside and is read through callbacks. changed() brings text, accessibility and
 * size up to date after each step. Begin and end notifications are posted in pairs around a
 * recording.
 */
#include <QHash> // before the shortcut headers, which hash with it

#include "Halden/Settings/ShortcutRecorderView.h"

#include "Halden/Settings/ShortcutHintPanel.h"
#include "HaldenCore/Core/Notifications.h"
#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "HaldenCore/Shortcuts/GlobalCombination.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ShortcutText.h"
#include "HaldenCore/UI/Modifiers/QNAccessibility.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/KeyboardMap.h"
#include "Platform/PlatformRegistry.h"

#include <QDynamicPropertyChangeEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Compared with KeyPress key codes, not with Qt::Key values.
constexpr quint16 returnKeyCode = 36;
constexpr quint16 deleteKeyCode = 51; // the Backspace key
constexpr quint16 escapeKeyCode = 53;
constexpr int reasonLineHeight = 16;

QFont recorderFont() { return QNFonts::system(12, QFont::Medium); }

// Rounds up, so a text 41.2 px wide gets 42 px and isn't cut off.
int textWidth(const QFontMetricsF& fm, const QString& text) { return int(std::ceil(fm.horizontalAdvance(text))); }

} // namespace

namespace ModifierDisplayHelper {

// Words only, whatever side a binding names: a person reads "Alt", never "LAlt".
QStringList symbols(ModifierSet m) { return ShortcutText::modifierWords(m.abstractTypes()); }

// A key without a name still gets a text: if code 200 has none, the last part is "Key(200)".
QString displayString(quint16 keyCode, ModifierSet modifiers) {
    QStringList parts = symbols(modifiers);
    parts << KeyCode::name(keyCode).value_or(QStringLiteral("Key(%1)").arg(keyCode));
    return parts.join(ShortcutText::separator);
}

} // namespace ModifierDisplayHelper

// keyCode and modifiers must be callable, and what they read must be ready now: refresh() calls
// keyCode before the constructor returns, and modifiers too if a key is set. write and
// checkConflict may be empty; they are tested before use.
ShortcutRecorderView::ShortcutRecorderView(std::function<std::optional<quint16>()> keyCode,
                                           std::function<ModifierSet()> modifiers,
                                           std::function<void(std::optional<quint16>, ModifierSet)> write,
                                           ConflictCheck checkConflict, QWidget* parent)
    : QPushButton(parent), m_keyCode(std::move(keyCode)), m_modifiers(std::move(modifiers)), m_write(std::move(write)),
      m_checkConflict(std::move(checkConflict)) {
    setFocusPolicy(Qt::StrongFocus);
    setFont(recorderFont());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, &ShortcutRecorderView::startRecording);
    refresh();
}

// Destroyed while recording, the view still posts the end notification that matches its begin and
// removes the hint. It doesn't go through endRecording(), so recordingChanged isn't emitted from a
// half-destroyed object.
ShortcutRecorderView::~ShortcutRecorderView() {
    if (m_recording) {
        m_recording = false;
        NotificationCenter::shared().post(Notifications::shortcutRecordingDidEnd);
        ShortcutHintPanel::hide();
    }
}

void ShortcutRecorderView::setFixedKeyLabel(const std::optional<QString>& label) {
    m_fixedKeyLabel = label;
    changed();
}

void ShortcutRecorderView::refresh() { changed(); }

// One label per cap, modifiers first. A fixed key label stands in for the key's own name, so a
// whole family of shortcuts can share one recorder.
QStringList ShortcutRecorderView::keyCapLabels(quint16 keyCode, ModifierSet modifiers) const {
    QStringList labels = ModifierDisplayHelper::symbols(modifiers);
    if (m_fixedKeyLabel) labels << *m_fixedKeyLabel;
    else if (const auto name = KeyCode::name(keyCode)) labels << *name;
    return labels;
}

QString ShortcutRecorderView::pendingText() const {
    if (!m_pendingKeyCode) return QStringLiteral("Type shortcut…");
    if (m_fixedKeyLabel) return keyCapLabels(*m_pendingKeyCode, m_pendingModifiers).join(ShortcutText::separator);
    return ModifierDisplayHelper::displayString(*m_pendingKeyCode, m_pendingModifiers);
}

// While recording this is the refusal of the staged combination; at rest it is why the last
// attempt wasn't saved.
std::optional<QString> ShortcutRecorderView::reason() const {
    if (m_recording) return m_pendingRefusal;
    return m_unsavedReason;
}

// The first match wins: too few modifiers, then another owner, then the desktop. The first and
// last tests apply only to global shortcuts. nullopt means the combination may be saved.
std::optional<QString> ShortcutRecorderView::refusal(quint16 keyCode, ModifierSet modifiers) const {
    if (m_global && !GlobalCombination::hasEnoughModifiers(keyCode, modifiers)) return GlobalCombination::missingModifierReason;
    if (m_checkConflict)
        if (const auto owner = m_checkConflict(keyCode, modifiers)) return QStringLiteral("Used by ") + *owner;
    // Fixed-key families are checked key by key where they register.
    if (m_global && !m_fixedKeyLabel && CarbonHotkeyManager::isMacOSShortcut(keyCode, modifiers))
        return QStringLiteral("Held by the desktop");
    return std::nullopt;
}

void ShortcutRecorderView::setPurpose(const QString& purpose) {
    m_purpose = purpose;
    changed();
}

QString ShortcutRecorderView::purpose() const { return m_purpose.isEmpty() ? QNAccessibility::rowName(this) : m_purpose; }

// Needed after any change to what the control shows. With the purpose "Mute" the accessible name
// becomes "Mute shortcut: " plus the text; with "Mute shortcut" the word isn't repeated.
void ShortcutRecorderView::changed() {
    // The button's text is what the control shows; a screen reader hears what it sets before it.
    if (m_recording) setText(pendingText());
    else if (const auto key = m_keyCode()) setText(keyCapLabels(*key, m_modifiers()).join(ShortcutText::separator));
    else setText(QStringLiteral("Click to record"));
    const QString what = purpose();
    if (what.isEmpty()) setAccessibleName(QString());
    else if (what.contains(QStringLiteral("shortcut"), Qt::CaseInsensitive)) setAccessibleName(what + QStringLiteral(": ") + text());
    else setAccessibleName(what + QStringLiteral(" shortcut: ") + text());
    setAccessibleDescription(reason().value_or(QString()));
    // The size hint depends on the text and on the reason line, so the layout has to ask for it
    // again.
    updateGeometry();
    update();
}

// Must use the same numbers as paintEvent(). Labels 22 and 8 px wide give caps of 36 and 22, and
// with a 3 px gap and 12 px of padding the field is 73 wide. The minimum is 40 with a shortcut and
// 80 for the prompts.
QSize ShortcutRecorderView::fieldSize() const {
    const QFontMetricsF fm(font());
    if (m_recording) return {std::max(textWidth(fm, pendingText()) + 24, 80), height};
    const auto key = m_keyCode();
    if (!key) return {std::max(textWidth(fm, QStringLiteral("Click to record")) + 24, 80), height};
    const QStringList labels = keyCapLabels(*key, m_modifiers());
    int width = 12;
    for (const QString& label : labels) width += std::max(textWidth(fm, label) + 14, 20);
    width += 3 * std::max<int>(0, labels.size() - 1);
    return {std::max(width, 40), height};
}

// The field keeps its own width at the right edge; a reason line under it may be wider.
QSize ShortcutRecorderView::sizeHint() const {
    const QSize field = fieldSize();
    const auto why = reason();
    if (!why) return field;
    const QFontMetricsF fm(QNFonts::system(11));
    return {std::max(field.width(), textWidth(fm, *why) + 2), height + reasonLineHeight};
}

// Aligned right and cut to the widget's width if the layout gives less than the field wants.
QRectF ShortcutRecorderView::fieldRect() const {
    const qreal w = std::min<qreal>(fieldSize().width(), width());
    return QRectF(width() - w, 0, w, height);
}

// Does nothing if already recording. The focus is needed because losing it is what ends a
// recording left unfinished.
void ShortcutRecorderView::startRecording() {
    if (m_recording) return;
    m_recording = true;
    m_unsavedReason.reset();
    setFocus(Qt::MouseFocusReason);
    // An active grab: the keys reach us and no passive hot-key grab fires.
    grabKeyboard();
    NotificationCenter::shared().post(Notifications::shortcutRecordingDidBegin);
    changed();
    ShortcutHintPanel::show(this, m_hintSide, m_takesFirst ? ShortcutHintPanel::textWithoutConfirm : ShortcutHintPanel::text);
    Q_EMIT recordingChanged(true);
}

// Safe to call repeatedly: only the first call after a start has an effect. confirmStaged(), for
// one, ends the recording and then drops the focus, whose focusOutEvent() calls this again with
// keepUnsaved set; the early return prevents a false "Not saved" there.
void ShortcutRecorderView::endRecording(bool keepUnsaved) {
    if (!m_recording) return;
    m_recording = false;
    // Built before the pending fields are reset below, since it reads them. A staged combination
    // refused as "Used by Mute" leaves "Not saved: Used by Mute" under the field.
    if (keepUnsaved && m_pendingKeyCode)
        m_unsavedReason = m_pendingRefusal ? QStringLiteral("Not saved: ") + *m_pendingRefusal
                                           : QStringLiteral("Not saved: press Enter to confirm");
    m_pendingKeyCode.reset();
    m_pendingModifiers = {};
    m_pendingRefusal.reset();
    releaseKeyboard();
    NotificationCenter::shared().post(Notifications::shortcutRecordingDidEnd);
    ShortcutHintPanel::hide();
    changed();
    Q_EMIT recordingChanged(false);
}

void ShortcutRecorderView::cancelRecording() { endRecording(); }

// changed() comes after the callback, because the button's text is read back through m_keyCode and
// m_modifiers.
void ShortcutRecorderView::write(std::optional<quint16> keyCode, ModifierSet modifiers) {
    m_unsavedReason.reset();
    if (m_write) m_write(keyCode, modifiers);
    changed();
}

void ShortcutRecorderView::releaseFocus() {
    if (hasFocus()) clearFocus();
}

// Each accepted press replaces the one staged before. For a fixed-key family only the modifiers
// matter, so a press without any is ignored and the earlier staging stays.
void ShortcutRecorderView::stage(quint16 keyCode, ModifierSet modifiers) {
    if (m_fixedKeyLabel && modifiers.isEmpty()) return;
    m_pendingKeyCode = keyCode;
    m_pendingModifiers = modifiers;
    m_pendingRefusal = refusal(keyCode, modifiers);
    // A refused combination isn't taken even in this mode; it stays staged so its reason shows and
    // another can be pressed.
    if (m_takesFirst && !m_pendingRefusal) return confirmStaged();
    changed();
}

// Needs a staged key. Both values are copied first because endRecording() clears them, and
// recording is over before the callback runs.
void ShortcutRecorderView::confirmStaged() {
    const quint16 key = *m_pendingKeyCode;
    const ModifierSet modifiers = m_pendingModifiers;
    endRecording();
    write(key, modifiers);
    releaseFocus();
}

// Return, Backspace and Esc are matched by key code alone, so they act the same with modifiers
// held and can't be recorded themselves.
void ShortcutRecorderView::handleRecordingKey(const QKeyEvent* event) {
    const auto pressed = KeyPress::of(event->key(), event->nativeScanCode(), event->nativeVirtualKey(), event->modifiers(),
                                      PlatformRegistry::shared().get<KeyboardMap>().get());
    if (!pressed) return; // a modifier alone shows nothing
    switch (pressed->keyCode) {
    case returnKeyCode: {
        // Enter with nothing staged leaves the saved shortcut unchanged.
        if (!m_pendingKeyCode) {
            endRecording();
            return releaseFocus();
        }
        // Recording goes on after a refusal, so the user can press something else.
        if (m_pendingRefusal) {
            Q_EMIT conflictRefused();
            return;
        }
        return confirmStaged();
    }
    case deleteKeyCode:
        endRecording();
        // No key code with empty modifiers is how a cleared shortcut is written.
        write(std::nullopt, ModifierSet());
        return releaseFocus();
    case escapeKeyCode:
        endRecording();
        return releaseFocus();
    default: stage(pressed->keyCode, pressed->modifiers.sideNormalized());
    }
}

// Refreshes the accessible name when the row's name property is set later. While recording,
// presses and releases stop here, so QPushButton can't take Space as a click. Accepting
// ShortcutOverride makes Qt deliver the key as an ordinary KeyPress.
bool ShortcutRecorderView::event(QEvent* event) {
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == QNAccessibility::rowNameProperty)
        changed();
    if (m_recording) {
        switch (event->type()) {
        case QEvent::ShortcutOverride: // menus and shortcuts of the window never see the keys
            event->accept();
            return true;
        case QEvent::KeyPress: // Tab included, before focus handling
            handleRecordingKey(static_cast<QKeyEvent*>(event));
            return true;
        case QEvent::KeyRelease: return true;
        default: break;
        }
    }
    return QPushButton::event(event);
}

// Leaving the field doesn't save a staged combination; it is dropped and the reason stays visible
// under the field.
void ShortcutRecorderView::focusOutEvent(QFocusEvent* event) {
    endRecording(true);
    QPushButton::focusOutEvent(event);
}

// Hiding ends the recording too, which releases the keyboard grab; otherwise an invisible widget
// would keep taking the keys.
void ShortcutRecorderView::hideEvent(QHideEvent* event) {
    endRecording(true);
    QPushButton::hideEvent(event);
}

void ShortcutRecorderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF field = fieldRect();
    const QRectF box = field.adjusted(1, 1, -1, -1);
    QColor fill, border;
    qreal borderWidth = 0.5;
    const QColor red = QNSystemColors::red(this);
    const QColor accent = QNColors::accent(this);
    if (m_recording) {
        border = m_pendingRefusal ? red : accent;
        fill = border;
        fill.setAlphaF(0.08f);
        borderWidth = 2;
    } else {
        fill = QNColors::glass(this);
        border = QNColors::glassBorder(this);
    }
    p.setPen(QPen(border, borderWidth));
    p.setBrush(fill);
    p.drawRoundedRect(box, 6, 6);
    if (hasFocus() && !m_recording) { // keyboard focus ring at rest
        p.setPen(QPen(accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(-0.5, -0.5, 0.5, 0.5), 6, 6);
    }
    p.setFont(font());
    const QFontMetricsF fm(font());
    // A 16 px line centred in the field height; text too long for the field less 8 px ends in an
    // ellipsis.
    auto centredText = [&](const QString& text, const QColor& colour) {
        p.setPen(colour);
        const QRectF line(field.left(), (height - 16) / 2.0, field.width(), 16);
        p.drawText(line, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, int(field.width()) - 8));
    };
    if (const auto why = reason()) { // under the field, right-aligned with it
        p.setFont(QNFonts::system(11));
        p.setPen(red);
        p.drawText(QRectF(0, height, width(), reasonLineHeight), Qt::AlignRight | Qt::AlignVCenter, *why);
        // Back to the field's font, which fm measures and the labels below are drawn with.
        p.setFont(font());
    }
    if (m_recording) return centredText(pendingText(), m_pendingRefusal ? red : accent);
    const auto key = m_keyCode();
    if (!key) return centredText(QStringLiteral("Click to record"), QNColors::textMuted(this));
    const QStringList labels = keyCapLabels(*key, m_modifiers());
    qreal total = 0;
    QList<qreal> widths;
    for (const QString& label : labels) {
        widths << std::max(fm.horizontalAdvance(label) + 14, 20.0);
        total += widths.last();
    }
    total += 3 * std::max<qsizetype>(0, labels.size() - 1);
    // Places the caps 6 px from the right edge. With caps of 36 and 22 the total is 61, and a 73
    // px field leaves 6 px on the left as well.
    qreal x = field.right() - total - 6;
    const qreal capY = (height - 20) / 2.0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QRectF cap(x, capY, widths[i], 20);
        p.setPen(QPen(QNColors::glassBorder(this), 0.5));
        p.setBrush(QNColors::glass(this));
        p.drawRoundedRect(cap, 5, 5);
        p.setPen(QNColors::text(this));
        p.drawText(cap, Qt::AlignCenter, labels[i]);
        x += widths[i] + 3;
    }
}
