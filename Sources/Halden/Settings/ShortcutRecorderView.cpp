#include <QHash> // before the shortcut headers, which hash with it

#include "Halden/Settings/ShortcutRecorderView.h"

#include "Halden/Settings/ShortcutHintPanel.h"
#include "HaldenCore/Core/Notifications.h"
#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ShortcutText.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/KeyTranslation.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr quint16 returnKeyCode = 36;
constexpr quint16 deleteKeyCode = 51; // the Backspace key
constexpr quint16 escapeKeyCode = 53;

QFont recorderFont() { return QNFonts::system(12, QFont::Medium); }

int textWidth(const QFontMetricsF& fm, const QString& text) { return int(std::ceil(fm.horizontalAdvance(text))); }

} // namespace

namespace ModifierDisplayHelper {

QStringList symbols(ModifierSet m) {
    const struct {
        ModifierSet left, right;
        const char* word;
    } families[] = {{ModifierSet::leftControl, ModifierSet::rightControl, "Ctrl"},
                    {ModifierSet::leftOption, ModifierSet::rightOption, "Alt"},
                    {ModifierSet::leftShift, ModifierSet::rightShift, "Shift"},
                    {ModifierSet::leftCommand, ModifierSet::rightCommand, "Super"}};
    QStringList out;
    for (const auto& f : families) {
        const bool left = m.contains(f.left);
        const bool right = m.contains(f.right);
        const QString word = QString::fromLatin1(f.word);
        if (left && right) out << word;
        else if (left) out << u'L' + word;
        else if (right) out << u'R' + word;
    }
    return out;
}

QString displayString(quint16 keyCode, ModifierSet modifiers) {
    QStringList parts = symbols(modifiers);
    parts << KeyCode::name(keyCode).value_or(QStringLiteral("Key(%1)").arg(keyCode));
    return parts.join(ShortcutText::separator);
}

} // namespace ModifierDisplayHelper

ShortcutRecorderView::ShortcutRecorderView(std::function<std::optional<quint16>()> keyCode,
                                           std::function<ModifierSet()> modifiers,
                                           std::function<void(std::optional<quint16>, ModifierSet)> write,
                                           std::function<bool(quint16, ModifierSet)> checkConflict, QWidget* parent)
    : QPushButton(parent), m_keyCode(std::move(keyCode)), m_modifiers(std::move(modifiers)), m_write(std::move(write)),
      m_checkConflict(std::move(checkConflict)) {
    setFocusPolicy(Qt::StrongFocus);
    setFont(recorderFont());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, &ShortcutRecorderView::startRecording);
    refresh();
}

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

QStringList ShortcutRecorderView::keyCapLabels(quint16 keyCode, ModifierSet modifiers) const {
    QStringList labels = ModifierDisplayHelper::symbols(modifiers);
    if (m_fixedKeyLabel) labels << *m_fixedKeyLabel;
    else if (const auto name = KeyCode::name(keyCode)) labels << *name;
    return labels;
}

QString ShortcutRecorderView::pendingText() const {
    if (!m_pendingKeyCode) return QStringLiteral("Type shortcut…");
    if (m_fixedKeyLabel) return keyCapLabels(*m_pendingKeyCode, m_pendingModifiers).join(ShortcutText::separator);
    QString text = ModifierDisplayHelper::displayString(*m_pendingKeyCode, m_pendingModifiers);
    if (m_pendingWarning) text += QStringLiteral(" — ") + *m_pendingWarning;
    return text;
}

void ShortcutRecorderView::changed() {
    // The button's text is what the control says, for accessibility and for readers of the control.
    if (m_recording) setText(pendingText());
    else if (const auto key = m_keyCode()) setText(keyCapLabels(*key, m_modifiers()).join(ShortcutText::separator));
    else setText(QStringLiteral("Click to record"));
    updateGeometry();
    update();
}

QSize ShortcutRecorderView::sizeHint() const {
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

void ShortcutRecorderView::startRecording() {
    if (m_recording) return;
    m_recording = true;
    setFocus(Qt::MouseFocusReason);
    // An active grab: the keys reach us and no passive hot-key grab fires.
    grabKeyboard();
    NotificationCenter::shared().post(Notifications::shortcutRecordingDidBegin);
    ShortcutHintPanel::show();
    changed();
    Q_EMIT recordingChanged(true);
}

void ShortcutRecorderView::endRecording() {
    if (!m_recording) return;
    m_recording = false;
    m_pendingKeyCode.reset();
    m_pendingModifiers = {};
    m_pendingConflict = false;
    m_pendingWarning.reset();
    releaseKeyboard();
    NotificationCenter::shared().post(Notifications::shortcutRecordingDidEnd);
    ShortcutHintPanel::hide();
    changed();
    Q_EMIT recordingChanged(false);
}

void ShortcutRecorderView::cancelRecording() { endRecording(); }

void ShortcutRecorderView::releaseFocus() {
    if (hasFocus()) clearFocus();
}

void ShortcutRecorderView::stage(quint16 keyCode, ModifierSet modifiers) {
    if (m_fixedKeyLabel && modifiers.isEmpty()) return;
    m_pendingKeyCode = keyCode;
    m_pendingModifiers = modifiers;
    m_pendingConflict = m_checkConflict && m_checkConflict(keyCode, modifiers);
    // A combination the desktop keeps for itself is flagged but may be confirmed; fixed-key recorders never warn.
    if (!m_fixedKeyLabel && CarbonHotkeyManager::isMacOSShortcut(keyCode, modifiers))
        m_pendingWarning = QStringLiteral("the system already uses it");
    else m_pendingWarning.reset();
    changed();
}

void ShortcutRecorderView::handleRecordingKey(const QKeyEvent* event) {
    const auto pressed = combination(event->key(), event->nativeVirtualKey(), event->modifiers());
    if (!pressed) return; // a modifier alone shows nothing
    switch (pressed->keyCode) {
    case returnKeyCode: {
        if (!m_pendingKeyCode) {
            endRecording();
            return releaseFocus();
        }
        if (m_pendingConflict) {
            Q_EMIT conflictRefused();
            return;
        }
        const quint16 key = *m_pendingKeyCode;
        const ModifierSet modifiers = m_pendingModifiers;
        endRecording();
        if (m_write) m_write(key, modifiers);
        changed();
        return releaseFocus();
    }
    case deleteKeyCode:
        endRecording();
        if (m_write) m_write(std::nullopt, ModifierSet());
        changed();
        return releaseFocus();
    case escapeKeyCode:
        endRecording();
        return releaseFocus();
    default: stage(pressed->keyCode, pressed->modifiers.sideNormalized());
    }
}

bool ShortcutRecorderView::event(QEvent* event) {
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

void ShortcutRecorderView::focusOutEvent(QFocusEvent* event) {
    endRecording();
    QPushButton::focusOutEvent(event);
}

void ShortcutRecorderView::hideEvent(QHideEvent* event) {
    endRecording();
    QPushButton::hideEvent(event);
}

void ShortcutRecorderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill, border;
    qreal borderWidth = 0.5;
    const QColor red = QNSystemColors::red(this);
    const QColor accent = QNColors::accent(this);
    if (m_recording) {
        border = m_pendingConflict ? red : accent;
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
    auto centredText = [&](const QString& text, const QColor& colour) {
        p.setPen(colour);
        const QRectF line(0, (height - 16) / 2.0, width(), 16);
        p.drawText(line, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, width() - 8));
    };
    if (m_recording)
        return centredText(pendingText(), m_pendingConflict ? red : m_pendingWarning ? QNSystemColors::orange(this) : accent);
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
    qreal x = width() - total - 6;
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

std::optional<ShortcutRecorderView::Combination> ShortcutRecorderView::combination(int qtKey, quint32 nativeVirtualKey,
                                                                                  Qt::KeyboardModifiers modifiers) {
    switch (qtKey) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_Super_L:
    case Qt::Key_Super_R: case Qt::Key_AltGr: case Qt::Key_CapsLock: return std::nullopt;
    default: break;
    }
    // X11 reports the keysym as the native virtual key; elsewhere Latin-1 keys share their keysym with Qt's code.
    quint32 keysym = nativeVirtualKey;
    if (keysym == 0) {
        static const QHash<int, quint32> named{
            {Qt::Key_Escape, 0xff1b}, {Qt::Key_Return, 0xff0d}, {Qt::Key_Enter, 0xff8d}, {Qt::Key_Tab, 0xff09},
            {Qt::Key_Backtab, 0xff09}, {Qt::Key_Backspace, 0xff08}, {Qt::Key_Delete, 0xffff}, {Qt::Key_Up, 0xff52},
            {Qt::Key_Down, 0xff54}, {Qt::Key_Left, 0xff51}, {Qt::Key_Right, 0xff53}};
        if (named.contains(qtKey)) keysym = named.value(qtKey);
        else if (qtKey >= 0x20 && qtKey <= 0xff) keysym = quint32(qtKey);
    }
    const auto keyCode = KeyTranslation::keyCodeForKeysym(keysym);
    if (!keyCode) return std::nullopt;
    ModifierSet set;
    if (modifiers & Qt::ControlModifier) set.insert(ModifierSet::leftControl);
    if (modifiers & Qt::ShiftModifier) set.insert(ModifierSet::leftShift);
    if (modifiers & Qt::AltModifier) set.insert(ModifierSet::leftOption);
    if (modifiers & Qt::MetaModifier) set.insert(ModifierSet::leftCommand);
    return Combination{*keyCode, set};
}
