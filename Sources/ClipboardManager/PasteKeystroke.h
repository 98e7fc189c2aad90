#pragma once

#include <QObject>

#include <memory>
#include <optional>

class ActiveWindowInfo;
class KeyPoster;

// The paste key stroke into the window the user works in: Ctrl+V with exactly that modifier (the keys of the
// shortcut that started the paste are waited for and lifted). When one of our own windows is in front (the
// palette), the window that was active before it is activated again first and waited for, at most 200 ms.
// Main thread.
class PasteKeystroke : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 controlBits = 0x01;
    static constexpr int activationWaitMs = 200;

    PasteKeystroke(std::shared_ptr<KeyPoster> keyPoster, std::shared_ptr<ActiveWindowInfo> windows,
                   QObject* parent = nullptr);

    void post();
    // The last window of another program that was active; none before any.
    std::optional<quint64> lastForeignWindow() const { return m_lastForeignWindow; }
    int posted() const { return m_posted; }

private:
    void noteActiveWindow();
    bool ownWindowIsActive();

    std::shared_ptr<KeyPoster> m_keyPoster;
    std::shared_ptr<ActiveWindowInfo> m_windows;
    std::optional<quint64> m_lastForeignWindow;
    int m_posted = 0;
};
