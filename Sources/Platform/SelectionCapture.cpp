/*
 * Gets at another window's selection by sending it a copy key stroke and watching the clipboard's
 * change count, or, for a terminal, by reading the primary selection. `capture` fills a `Capture`
 * and delivers it through the event loop; `paste` later uses the same record to find the window
 * and choose the key stroke. The services are held by value in the pending timers, so they live as
 * long as the wait does.
 */
#include "Platform/SelectionCapture.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace SelectionCapture {

namespace {

// Polls the clipboard until its change count moves or the wait is over.
void waitForCopy(const Services& services, QPointer<QObject> context, Capture capture,
                 std::shared_ptr<QElapsedTimer> clock, std::function<void(const Capture&)> done) {
    if (!context) return;
    // Compares counts, not text, so copying the same text again is still noticed. It comes before
    // the time test, so a copy seen on the last poll counts.
    capture.copied = services.pasteboard->changeCount() != capture.changeCountBefore;
    if (capture.copied || clock->elapsed() >= services.copyWaitMs) return done(capture);
    // One timer per poll keeps the event loop running; at 20 ms and a limit of 500 ms that is some
    // 25 polls.
    QTimer::singleShot(services.copyPollMs, context, [services, context, capture, clock, done] {
        waitForCopy(services, context, capture, clock, done);
    });
}

} // namespace

void capture(const Services& services, QObject* context, std::function<void(const Capture&)> done) {
    Capture capture;
    // Must be read before the key stroke is posted, or a fast copy would already be in the count
    // and go unnoticed.
    capture.changeCountBefore = services.pasteboard->changeCount();
    capture.savedPrimary = services.pasteboard->primaryText();
    if (services.windows)
        if (auto active = services.windows->activeWindow(); active && *active) {
            capture.targetWindow = (*active)->id;
            capture.targetIsTerminal = services.isTerminal && services.isTerminal(**active);
        }
    QPointer<QObject> owner(context);
    if (capture.targetIsTerminal) {
        // The primary selection may belong to another window; then `primaryText` stays empty and
        // only `savedPrimary` has the text.
        if (services.windows->ownsPrimarySelection(*capture.targetWindow)) capture.primaryText = capture.savedPrimary;
        QTimer::singleShot(0, context, [owner, capture, done] {
            if (owner) done(capture);
        });
        return;
    }
    if (services.keyPoster)
        if (auto posted = services.keyPoster->postExactKeyStroke(keyC, controlBits); !posted) {
            capture.copyFailure = posted.error();
            QTimer::singleShot(0, context, [owner, capture, done] {
                if (owner) done(capture);
            });
            return;
        }
    // Shared by all polls, so the limit runs from the key stroke and not from the latest poll.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QTimer::singleShot(0, context, [services, owner, capture, clock, done] { waitForCopy(services, owner, capture, clock, done); });
}

Result<void, PlatformError> paste(const Services& services, const Capture& target, int activationWaitMs) {
    // The result is ignored: the key stroke is posted even if the window could not be activated.
    if (services.windows && target.targetWindow)
        (void)services.windows->activateWindow(*target.targetWindow, activationWaitMs);
    if (!services.keyPoster) return {};
    if (target.targetIsTerminal) {
        // Shift+Insert in a terminal takes the primary selection, so the clipboard's text is put
        // there first. This replaces what was selected; `savedPrimary` still has the earlier text,
        // which is not put back here.
        services.pasteboard->setPrimaryText(services.pasteboard->plainText());
        return services.keyPoster->postExactKeyStroke(keyInsert, shiftBits);
    }
    return services.keyPoster->postExactKeyStroke(keyV, controlBits);
}

} // namespace SelectionCapture
