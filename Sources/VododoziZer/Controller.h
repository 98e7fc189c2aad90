#pragma once

#include "VododoziZer/AccessibilityTree.h"
#include "VododoziZer/Client.h"
#include "VododoziZer/FeedbackOverlay.h"
#include "VododoziZer/Session.h"
#include "VododoziZer/Strings.h"
#include "VododoziZer/VododoziZer.h"

#include <QObject>

#include <functional>
#include <optional>

namespace VododoziZer {

// Runs one feedback from the first capture to the server's answer: holds the client and the host's options, owns
// the editing session, fetches the server's configuration and drops results of slow work that arrive too late
// (a configuration generation, and the session's send identity). Main thread only.
class FeedbackController : public QObject {
    Q_OBJECT
public:
    static FeedbackController& shared();
    explicit FeedbackController(QObject* parent = nullptr);
    ~FeedbackController() override;

    const std::optional<FeedbackClient>& client() const { return m_client; }
    const FeedbackOptions& options() const { return m_options; }
    bool canSubmit() const { return m_canSubmit; }
    bool isPresented() const { return m_isPresented; }
    FeedbackSession& session() { return m_session; }
    const FeedbackSession& session() const { return m_session; }
    qint64 generation() const { return m_generation; }

    // How overlays are made; the real one unless tests give another.
    void setOverlayFactory(OverlayFactory factory) { m_overlayFactory = std::move(factory); }
    FeedbackOverlay* overlay() const { return m_host.get(); }

    void configure(std::optional<FeedbackClient> client, FeedbackOptions options);
    // Shows the overlay over a Quorlin window and freezes its first screen; a new follow-up target discards the
    // marks first. False without a client or without a window that can be marked.
    bool present(std::optional<qint64> followUpOf);
    // Loads the configuration and applies it; `done` gets whether submitting is allowed (false for a stale answer).
    FeedbackClient::Cancel refresh(std::function<void(bool)> done = {});
    void close(bool keep);
    // Captures the target window as the screen being marked (after the configuration when none is loaded yet).
    void freeze();
    // `freeze` on the next turn of the event loop.
    void scheduleFreeze();
    void setTool(Tool tool);
    // Closes an empty or sent session at once; otherwise asks whether to keep the draft.
    void requestClose();
    // The overlay's shortcuts: tool letters d, a, t, r; g for the colour; with Ctrl, z undoes (redoes with Shift)
    // while a drawing tool is active. True when the key was used.
    bool handleKey(const QString& character, bool command, bool shift);
    // Sends the feedback: refused when empty, not allowed or missing the review role for a follow-up; on success
    // the overlay closes 1.2 s later with the session cleared. One send at a time; late answers change nothing.
    void send();
    static constexpr int closeAfterSentMs = 1200;
    void focusToolbar();

    // Marks of the frozen screen. `add` refuses the 101st mark of a screen and a first mark on a 31st screen with
    // a notice; `replace` puts a changed mark in place of the one with its id; both anchor the mark first.
    void add(const DrawnMark& mark);
    void replace(const DrawnMark& mark);
    void toggleColor();
    // Ends the text being typed: a new text mark, a changed one, or an emptied one removed.
    void commitEditing();
    // The mark with anchors computed from the captured window's elements; unchanged without them.
    DrawnMark anchored(const DrawnMark& mark) const;
    // The elements of the window the current screen was captured from.
    void setAccessibilityTree(std::shared_ptr<AccessibilityTree> tree) { m_tree = std::move(tree); }
    const std::shared_ptr<AccessibilityTree>& accessibilityTree() const { return m_tree; }

    // The host's locale, else the server's "de" or "en", else the system's.
    const Strings& strings() const;

Q_SIGNALS:
    void clientChanged();
    void canSubmitChanged(bool canSubmit);
    void isPresentedChanged(bool isPresented);

private:
    void setCanSubmit(bool canSubmit);
    void setPresented(bool presented);
    void failSend(const FeedbackError& error, qint64 generation, qint64 identity);
    bool isCurrentSend(qint64 generation, qint64 identity) const;

    std::optional<FeedbackClient> m_client;
    FeedbackOptions m_options;
    bool m_canSubmit = false;
    bool m_isPresented = false;
    FeedbackSession m_session;
    qint64 m_generation = 0;
    std::shared_ptr<AccessibilityTree> m_tree;
    OverlayFactory m_overlayFactory;
    std::unique_ptr<FeedbackOverlay> m_host;
    FeedbackClient::Cancel m_refreshCancel;
    QList<FeedbackClient::Cancel> m_submitCancels;
};

} // namespace VododoziZer
