#pragma once

#include "Halden/Settings/ShortcutHintPanel.h"
#include "HaldenCore/Shortcuts/KeyPress.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QPushButton>

#include <functional>
#include <optional>

// The key-capture control. At rest it shows the bound combination as key caps. A click starts recording: the
// next press with its modifiers is staged and checked; Enter confirms (not while the staged combination is
// refused; a recorder that takes the first combination needs no Enter), Esc cancels, Backspace clears the binding. Every other key, Tab, Space, keypad Enter and Delete
// included, is staged. A refused combination says why under the field ("Add Ctrl, Alt or Super", "Used by
// <owner>", "Held by the desktop"); when recording ends without confirming a staged combination the reason stays
// there until the next recording, so nothing looks saved that was not. While recording it holds the keyboard (so
// no global hot key fires), announces itself with the recording notifications and shows the hint panel.
class ShortcutRecorderView : public QPushButton {
    Q_OBJECT
public:
    static constexpr int height = 28;

    // The name of what already uses a combination; none when it is free.
    using ConflictCheck = std::function<std::optional<QString>(quint16, ModifierSet)>;

    // `keyCode` and `modifiers` read the bound value; `write` stores a confirmed (side-normalised) or cleared one;
    // `checkConflict` names the owner of a combination already in use.
    ShortcutRecorderView(std::function<std::optional<quint16>()> keyCode, std::function<ModifierSet()> modifiers,
                         std::function<void(std::optional<quint16>, ModifierSet)> write, ConflictCheck checkConflict = {},
                         QWidget* parent = nullptr);
    ~ShortcutRecorderView() override;

    // Global combinations (the default) must carry Ctrl, Alt or Super and be free on the desktop; a recorder of
    // something else (the settings search's combination) takes any key.
    void setRecordsGlobalCombination(bool global) { m_global = global; }
    bool recordsGlobalCombination() const { return m_global; }

    // The first combination pressed counts at once, without Enter (a search's combination, which nothing refuses);
    // a refused one still waits for another press.
    void setTakesFirstCombination(bool takes) { m_takesFirst = takes; }
    // Where the key hint goes: above the field (the line under it says why a combination is refused) or below it.
    void setHintSide(ShortcutHintPanel::Side side) { m_hintSide = side; }

    // What the combination is for ("Toggle Command Palette"): a screen reader hears it before the combination
    // ("Toggle Command Palette shortcut: Ctrl+Alt+Space"). Without one, the row the recorder sits in gives it.
    void setPurpose(const QString& purpose);
    QString purpose() const;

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
    // Whether the staged combination is refused, and why.
    bool pendingConflict() const { return m_pendingRefusal.has_value(); }
    std::optional<QString> pendingRefusal() const { return m_pendingRefusal; }
    // The line under the field: why the staged combination is refused, or why the last recording saved nothing.
    std::optional<QString> reason() const;
    // Set when recording ended (focus left, the window hid) with a staged combination that was not confirmed;
    // cleared by the next recording or write.
    std::optional<QString> unsavedReason() const { return m_unsavedReason; }
    // Why a staged combination cannot be bound, for this recorder: none when it can.
    std::optional<QString> refusal(quint16 keyCode, ModifierSet modifiers) const;
    // The text shown while recording.
    QString pendingText() const;
    // The caps of a combination: modifier words, then the fixed label or the key's name (none for a nameless key).
    QStringList keyCapLabels(quint16 keyCode, ModifierSet modifiers) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void recordingChanged(bool recording);
    // Enter was pressed while the staged combination is refused.
    void conflictRefused();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void handleRecordingKey(const QKeyEvent* event);
    void stage(quint16 keyCode, ModifierSet modifiers);
    // Ends the recording with the staged combination written.
    void confirmStaged();
    // `keepUnsaved`: a staged combination left unconfirmed is remembered with its reason.
    void endRecording(bool keepUnsaved = false);
    void write(std::optional<quint16> keyCode, ModifierSet modifiers);
    QSize fieldSize() const;
    QRectF fieldRect() const;
    void releaseFocus();
    void changed();

    std::function<std::optional<quint16>()> m_keyCode;
    std::function<ModifierSet()> m_modifiers;
    std::function<void(std::optional<quint16>, ModifierSet)> m_write;
    ConflictCheck m_checkConflict;
    std::optional<QString> m_fixedKeyLabel;
    QString m_purpose;
    bool m_global = true;
    bool m_takesFirst = false;
    ShortcutHintPanel::Side m_hintSide = ShortcutHintPanel::Side::above;
    bool m_recording = false;
    std::optional<quint16> m_pendingKeyCode;
    ModifierSet m_pendingModifiers;
    std::optional<QString> m_pendingRefusal;
    std::optional<QString> m_unsavedReason;
};

// Key combinations as a person reads them on this desktop.
namespace ModifierDisplayHelper {
// Modifier words in the order Ctrl, Alt, Shift, Super, whichever side a binding names.
QStringList symbols(ModifierSet modifiers);
// "Ctrl+Alt+K"; a key without a name reads "Key(<code>)".
QString displayString(quint16 keyCode, ModifierSet modifiers);
} // namespace ModifierDisplayHelper
