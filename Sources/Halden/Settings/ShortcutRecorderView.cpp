#include <QHash> // before the shortcut headers, which hash with it

#include "Halden/Settings/ShortcutRecorderView.h"

#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"
#include "Platform/KeyTranslation.h"

#include <QKeyEvent>

ShortcutRecorderView::ShortcutRecorderView(std::function<std::optional<quint16>()> keyCode,
                                           std::function<ModifierSet()> modifiers,
                                           std::function<void(std::optional<quint16>, ModifierSet)> write,
                                           std::function<bool(quint16, ModifierSet)> checkConflict, QWidget* parent)
    : QPushButton(parent), m_keyCode(std::move(keyCode)), m_modifiers(std::move(modifiers)), m_write(std::move(write)),
      m_checkConflict(std::move(checkConflict)) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, &ShortcutRecorderView::startRecording);
    refresh();
}

ShortcutRecorderView::~ShortcutRecorderView() {
    if (m_recording) NotificationCenter::shared().post(Notifications::shortcutRecordingDidEnd);
}

void ShortcutRecorderView::refresh() {
    if (m_recording) {
        setText(QStringLiteral("Type shortcut…"));
        return;
    }
    const ShortcutBinding shown{{}, {}, {}, m_keyCode(), m_modifiers(), ModifierMatchStrategy::exact};
    const QString hint = shown.shortcutHintString();
    setText(hint.isEmpty() ? QStringLiteral("Record Shortcut") : hint);
}

void ShortcutRecorderView::startRecording() {
    if (m_recording) return;
    m_recording = true;
    setFocus(Qt::OtherFocusReason);
    grabKeyboard();
    NotificationCenter::shared().post(Notifications::shortcutRecordingDidBegin);
    refresh();
}

void ShortcutRecorderView::stopRecording() {
    if (!m_recording) return;
    m_recording = false;
    releaseKeyboard();
    NotificationCenter::shared().post(Notifications::shortcutRecordingDidEnd);
    refresh();
}

void ShortcutRecorderView::focusOutEvent(QFocusEvent* event) {
    stopRecording();
    QPushButton::focusOutEvent(event);
}

void ShortcutRecorderView::keyPressEvent(QKeyEvent* event) {
    if (!m_recording) return QPushButton::keyPressEvent(event);
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (held == Qt::NoModifier && event->key() == Qt::Key_Escape) return stopRecording();
    if (held == Qt::NoModifier && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        m_write(std::nullopt, ModifierSet());
        return stopRecording();
    }
    const auto recorded = combination(event->key(), event->nativeVirtualKey(), held);
    if (!recorded) return; // a modifier alone: keep waiting
    if (m_checkConflict && m_checkConflict(recorded->keyCode, recorded->modifiers)) {
        Q_EMIT conflictRefused();
        return stopRecording();
    }
    m_write(recorded->keyCode, recorded->modifiers);
    stopRecording();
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
        static const QHash<int, quint32> named{{Qt::Key_Escape, 0xff1b}, {Qt::Key_Return, 0xff0d}, {Qt::Key_Enter, 0xff0d},
                                              {Qt::Key_Tab, 0xff09}, {Qt::Key_Backspace, 0xff08}, {Qt::Key_Up, 0xff52},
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
