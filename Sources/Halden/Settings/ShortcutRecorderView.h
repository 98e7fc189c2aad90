#pragma once

#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QPushButton>

#include <functional>
#include <optional>

// The key-capture control. At rest it shows the bound combination as key caps. A click starts recording: the
// next press with its modifiers is staged and tested for a conflict; Enter confirms (not while the staged
// combination conflicts), Esc cancels, Backspace clears the binding. Every other key, Tab, Space, keypad Enter
// and Delete included, is staged. While recording it holds the keyboard (so no global hot key fires), announces
// itself with the recording notifications and shows the hint panel.
class ShortcutRecorderView : public QPushButton {
    Q_OBJECT
public:
    struct Combination {
        quint16 keyCode = 0;
        ModifierSet modifiers;
        bool operator==(const Combination&) const = default;
    };

    static constexpr int height = 28;

    // `keyCode` and `modifiers` read the bound value; `write` stores a confirmed (side-normalised) or cleared one;
    // `checkConflict` answers true for a combination already in use.
    ShortcutRecorderView(std::function<std::optional<quint16>()> keyCode, std::function<ModifierSet()> modifiers,
                         std::function<void(std::optional<quint16>, ModifierSet)> write,
                         std::function<bool(quint16, ModifierSet)> checkConflict = {}, QWidget* parent = nullptr);
    ~ShortcutRecorderView() override;

    // Records modifiers only and shows `label` in place of the key (families of keys such as 1…9).
    void setFixedKeyLabel(const std::optional<QString>& label);
    std::optional<QString> fixedKeyLabel() const { return m_fixedKeyLabel; }

    bool isRecording() const { return m_recording; }
    // What a click does.
    void startRecording();
    // Ends a running recording as a cancel.
    void cancelRecording();
    // Reads the bound value again.
    void refresh();

    std::optional<quint16> pendingKeyCode() const { return m_pendingKeyCode; }
    ModifierSet pendingModifiers() const { return m_pendingModifiers; }
    bool pendingConflict() const { return m_pendingConflict; }
    // Set while the staged combination is one the desktop keeps for itself.
    std::optional<QString> pendingWarning() const { return m_pendingWarning; }
    // The text shown while recording.
    QString pendingText() const;
    // The caps of a combination: modifier words, then the fixed label or the key's name (none for a nameless key).
    QStringList keyCapLabels(quint16 keyCode, ModifierSet modifiers) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The configuration's key code and modifier bits (left side: X11 events carry no side) of a key press;
    // none for a lone modifier or an unknown key.
    static std::optional<Combination> combination(int qtKey, quint32 nativeVirtualKey, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void recordingChanged(bool recording);
    // Enter was pressed while the staged combination conflicts.
    void conflictRefused();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void handleRecordingKey(const QKeyEvent* event);
    void stage(quint16 keyCode, ModifierSet modifiers);
    void endRecording();
    void releaseFocus();
    void changed();

    std::function<std::optional<quint16>()> m_keyCode;
    std::function<ModifierSet()> m_modifiers;
    std::function<void(std::optional<quint16>, ModifierSet)> m_write;
    std::function<bool(quint16, ModifierSet)> m_checkConflict;
    std::optional<QString> m_fixedKeyLabel;
    bool m_recording = false;
    std::optional<quint16> m_pendingKeyCode;
    ModifierSet m_pendingModifiers;
    bool m_pendingConflict = false;
    std::optional<QString> m_pendingWarning;
};

// Key combinations as a person reads them on this desktop.
namespace ModifierDisplayHelper {
// Modifier words in the order Ctrl, Alt, Shift, Super; a one-sided family is prefixed "L" or "R".
QStringList symbols(ModifierSet modifiers);
// "Ctrl+Alt+K"; a key without a name reads "Key(<code>)".
QString displayString(quint16 keyCode, ModifierSet modifiers);
} // namespace ModifierDisplayHelper
