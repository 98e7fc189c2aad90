#pragma once

#include <QObject>

#include <memory>
#include <optional>

class ActiveWindowInfo;
class KeyPoster;
class Pasteboard;

// The paste key stroke into the window the user works in: Ctrl+V with exactly that modifier (the keys of the
// shortcut that started the paste are waited for and lifted). When one of our own windows is in front (the
// palette), the window that was active before it is activated again first and waited for, at most 200 ms.
// A terminal types Ctrl+V (and often Ctrl+Shift+V) as a control character: it gets the clipboard's text as the
// primary selection and Shift+Insert; the earlier primary selection comes back after `primaryRestoreDelayMs` unless
// something else was selected meanwhile (a burst of pastes, through any instance, gives back the user's own).
// Main thread.
class PasteKeystroke : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 controlBits = 0x01, shiftBits = 0x04;
    static constexpr quint16 keyInsert = 114;
    static constexpr int activationWaitMs = 200;

    // Without `pasteboard` every window gets Ctrl+V.
    PasteKeystroke(std::shared_ptr<KeyPoster> keyPoster, std::shared_ptr<ActiveWindowInfo> windows,
                   std::shared_ptr<Pasteboard> pasteboard = nullptr, QObject* parent = nullptr);
    ~PasteKeystroke() override; // a restore still due happens now

    void post();
    int primaryRestoreDelayMs = 1500;
    // The last window of another program that was active; none before any.
    std::optional<quint64> lastForeignWindow() const { return m_lastForeignWindow; }
    int posted() const { return m_posted; }

    // What a terminal gets for the clipboard: its local files as shell words, else its plain text.
    static QString terminalText(Pasteboard& pasteboard);

private:
    void noteActiveWindow();
    bool ownWindowIsActive();
    bool terminalIsActive();
    void pasteIntoTerminal();
    void restorePrimary(quint64 generation);

    std::shared_ptr<KeyPoster> m_keyPoster;
    std::shared_ptr<ActiveWindowInfo> m_windows;
    std::shared_ptr<Pasteboard> m_pasteboard;
    std::optional<quint64> m_lastForeignWindow;
    int m_posted = 0;
    quint64 m_restoreDue = 0; // the generation of this instance's last terminal paste
};
