#pragma once

#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QPushButton>

#include <functional>
#include <optional>

// A shortcut capture control: shows the current combination; clicked, it records the next key press with
// its modifiers (Escape cancels, Delete or Backspace clears). Global shortcuts are suspended while it records.
class ShortcutRecorderView : public QPushButton {
    Q_OBJECT
public:
    struct Combination {
        quint16 keyCode = 0;
        ModifierSet modifiers;
        bool operator==(const Combination&) const = default;
    };

    // `keyCode` and `modifiers` read the current value; `write` stores a recorded (or cleared) one;
    // `checkConflict` answers true for a combination that must not be taken.
    ShortcutRecorderView(std::function<std::optional<quint16>()> keyCode, std::function<ModifierSet()> modifiers,
                         std::function<void(std::optional<quint16>, ModifierSet)> write,
                         std::function<bool(quint16, ModifierSet)> checkConflict = {}, QWidget* parent = nullptr);
    ~ShortcutRecorderView() override;

    bool isRecording() const { return m_recording; }
    void startRecording();
    void refresh();

    // The configuration's key code and modifier bits of a key press; none for a lone modifier or an unknown key.
    static std::optional<Combination> combination(int qtKey, quint32 nativeVirtualKey, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void conflictRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void stopRecording();

    std::function<std::optional<quint16>()> m_keyCode;
    std::function<ModifierSet()> m_modifiers;
    std::function<void(std::optional<quint16>, ModifierSet)> m_write;
    std::function<bool(quint16, ModifierSet)> m_checkConflict;
    bool m_recording = false;
};
