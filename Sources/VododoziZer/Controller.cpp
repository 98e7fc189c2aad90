/*
 * Carries a feedback from configure() to the server's answer, with the session as the one store of
 * marks, note, tool and status. present() attaches an overlay and queues freeze(), which captures
 * the window; add() and replace() anchor marks against the captured element tree, and send()
 * builds the payload from the session. Slow work checks on its return whether it still matters:
 * configure() raises m_generation, present() and close() raise the send identity, and callbacks
 * holding old numbers leave the session alone. The free functions at the end forward to the one
 * shared controller.
 */
#include "VododoziZer/Controller.h"

#include "VododoziZer/Device.h"
#include "VododoziZer/MenuAvailability.h"
#include "VododoziZer/OverlayHost.h"
#include "VododoziZer/Screenshot.h"
#include "VododoziZer/TextLimits.h"

#include <QPointer>
#include <QTimer>

namespace VododoziZer {

FeedbackController& FeedbackController::shared() {
    static FeedbackController* controller = new FeedbackController; // lives as long as the process
    return *controller;
}

void trackWindowActivations();

FeedbackController::FeedbackController(QObject* parent) : QObject(parent) {
    trackWindowActivations();
    m_overlayFactory = [](FeedbackController& controller) { return std::make_unique<OverlayHost>(controller); };
}

FeedbackController::~FeedbackController() = default;

void FeedbackController::setCanSubmit(bool canSubmit) {
    // Passed on before the comparison, so the menu state is also set when the value stays the
    // same, as with the first false from configure().
    MenuAvailability::shared().setCanSubmit(canSubmit);
    if (canSubmit == m_canSubmit) return;
    m_canSubmit = canSubmit;
    Q_EMIT canSubmitChanged(canSubmit);
}

void FeedbackController::setPresented(bool presented) {
    if (presented == m_isPresented) return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged(presented);
}

void FeedbackController::configure(std::optional<FeedbackClient> client, FeedbackOptions options) {
    // Raised before the cancels below, so the cancellation errors they cause carry an old number
    // and are dropped instead of showing up under the new configuration.
    ++m_generation;
    if (auto cancel = std::exchange(m_refreshCancel, {})) cancel();
    // The list is moved out first, so a callback that reaches m_submitCancels cannot change it
    // while the loop runs.
    for (const auto& cancel : std::exchange(m_submitCancels, {}))
        if (cancel) cancel();
    close(false);
    m_session.clear();
    m_session.setConfig(std::nullopt);
    m_session.setConfigError(std::nullopt);
    m_session.setModel(std::nullopt);
    m_client = std::move(client);
    m_options = std::move(options);
    Q_EMIT clientChanged();
    setCanSubmit(false);
    if (m_client) {
        QPointer<FeedbackController> self(this);
        const qint64 generation = m_generation;
        // Queued, so configure() returns before a request starts. Two calls in one turn of the
        // event loop raise the generation from, say, 0 to 2; the first queued call still holds 1
        // and does nothing, so only the second client is asked.
        QMetaObject::invokeMethod(this, [self, generation] {
            if (self && self->m_generation == generation) self->m_refreshCancel = self->refresh();
        }, Qt::QueuedConnection);
    }
}

// `done` is called on each path, even when the controller is gone or was reconfigured meanwhile,
// because callers continue their own work from it.
FeedbackClient::Cancel FeedbackController::refresh(std::function<void(bool)> done) {
    if (!m_client) {
        if (done) done(false);
        return [] {};
    }
    QPointer<FeedbackController> self(this);
    const qint64 generation = m_generation;
    return m_client->config([self, generation, done](Result<ClientConfig, FeedbackError> result) {
        if (!self || self->m_generation != generation) {
            if (done) done(false);
            return;
        }
        FeedbackSession& session = self->m_session;
        // A failure leaves an already loaded configuration in place; it records the error and
        // withdraws the permission to submit.
        if (!result) {
            session.setConfigError(result.error().description());
            self->setCanSubmit(false);
        } else {
            session.setConfig(*result);
            session.setConfigError(std::nullopt);
            // A chosen model survives a reload while the server still offers it. With none chosen,
            // or one that has left the choices, the server's default takes over; without a model
            // list the selection is untouched.
            if (const auto& models = result->models; models && (!session.model() || !models->choices.contains(*session.model())))
                session.setModel(models->defaultModel);
            self->setCanSubmit(result->can.submit);
        }
        // Called last, so that freeze() and send() find the new configuration in the session when
        // they go on.
        if (done) done(self->m_canSubmit);
    });
}

// A rectangle looks up one element path for both corners, so the two anchors refer to the same
// elements and keep their relation. The ends of an arrow may point at different elements, so each
// gets its own path. The anchors stand in the order a, b or from, to, which DrawnMark::wire()
// relies on.
DrawnMark FeedbackController::anchored(const DrawnMark& mark) const {
    if (!m_tree) return mark;
    AccessibilityTree& tree = *m_tree;
    auto at = [&](QPointF p) { return tree.point(p, tree.hitPath({p})); };
    DrawnMark placed = mark;
    if (const auto* r = std::get_if<DrawnMark::Rect>(&mark.shape)) {
        const QList<AXNode> path = tree.hitPath({r->a, r->b});
        placed.anchors = {tree.point(r->a, path), tree.point(r->b, path)};
    } else if (const auto* a = std::get_if<DrawnMark::Arrow>(&mark.shape)) {
        placed.anchors = {at(a->from), at(a->to)};
    } else {
        placed.anchors = {at(std::get<DrawnMark::Text>(mark.shape).at)};
    }
    return placed;
}

void FeedbackController::add(const DrawnMark& mark) {
    const auto& screen = m_session.screen();
    if (!screen) return;
    const qsizetype count = m_session.marks().value(screen->route).size();
    // With 99 marks the next is taken as the 100th; with 100 it is refused.
    if (count >= 100) {
        m_session.setNotice(strings().tooManyMarks);
        return;
    }
    // Only the first mark of a route can open a new marked screen, so with 30 marked routes the
    // screens that already have marks still take more.
    if (count == 0 && m_session.markedRoutes().size() >= 30) {
        m_session.setNotice(strings().tooManyScreens);
        return;
    }
    m_session.setNotice(std::nullopt);
    const DrawnMark placed = anchored(mark);
    m_session.edit([&](QList<DrawnMark>& marks) { marks.append(placed); });
}

// The mark is found by its id and overwritten in its place, so the order of the marks stays. An id
// that is not in the list changes nothing.
void FeedbackController::replace(const DrawnMark& mark) {
    const DrawnMark placed = anchored(mark);
    m_session.edit([&](QList<DrawnMark>& marks) {
        for (DrawnMark& m : marks)
            if (m.id == placed.id) {
                m = placed;
                return;
            }
    });
}

void FeedbackController::toggleColor() {
    m_session.setColor(m_session.color() == MarkColor::red ? MarkColor::green : MarkColor::red);
    const auto selection = m_session.selection();
    if (!selection) return;
    for (const DrawnMark& m : m_session.currentMarks())
        if (m.id == *selection) {
            // A copy is changed and handed to replace(), so the recolouring goes through the
            // session's edit like other changes to marks. The loop ends right after it, because
            // the list it walks has then been altered.
            DrawnMark recoloured = m;
            recoloured.color = m_session.color();
            replace(recoloured);
            return;
        }
}

void FeedbackController::commitEditing() {
    const auto edit = m_session.editing();
    if (!edit) return;
    // Cleared before the marks are touched, so a nested call finds no text being edited and cannot
    // commit it twice. `edit` is a copy and stays valid.
    m_session.setEditing(std::nullopt);
    const QString text = prefixUTF16(edit->text.trimmed(), 500);
    if (edit->markId) {
        for (const DrawnMark& m : m_session.currentMarks()) {
            if (m.id != *edit->markId || !std::holds_alternative<DrawnMark::Text>(m.shape)) continue;
            if (text.isEmpty()) {
                // The id is copied because `m` may belong to the very list from which the lambda
                // removes it.
                const QString id = m.id;
                m_session.edit([&](QList<DrawnMark>& marks) { marks.removeIf([&](const DrawnMark& x) { return x.id == id; }); });
            } else {
                DrawnMark changed = m;
                std::get<DrawnMark::Text>(changed.shape).text = text;
                replace(changed);
            }
            return;
        }
    }
    // Reached by new text, and by an edit whose text mark is not among the current marks; text
    // that is blank after trimming adds nothing.
    if (text.isEmpty()) return;
    add(DrawnMark{m_session.newId(), m_session.color(), DrawnMark::Text{edit->at, text, QSizeF(0, 0)}, {}});
}

bool FeedbackController::present(std::optional<qint64> followUpOf) {
    if (!m_client) return false;
    // Any change of target counts, also from a follow-up back to new feedback. With the same
    // target the marks kept by close(true) are still there, which lets a dismissed draft go on.
    if (followUpOf != m_session.followUpOf()) {
        m_session.clear();
        m_session.setFollowUpOf(followUpOf);
        if (m_isPresented) scheduleFreeze();
    }
    if (m_isPresented) return true;
    std::unique_ptr<FeedbackOverlay> host = m_overlayFactory ? m_overlayFactory(*this) : nullptr;
    // m_host and the presented state are set only after attach() succeeded, so a refusal leaves
    // the controller as not presented.
    if (!host || !host->attach()) return false;
    m_host = std::move(host);
    // A send started under an earlier overlay holds the old identity, so its answer cannot set a
    // status in this one.
    m_session.setSendIdentity(m_session.sendIdentity() + 1);
    setPresented(true);
    m_session.setStatus(std::nullopt);
    m_session.setCloseAsk(false);
    m_session.setTool(Tool::arrow);
    scheduleFreeze();
    return true;
}

void FeedbackController::scheduleFreeze() {
    QPointer<FeedbackController> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (self) self->freeze();
    }, Qt::QueuedConnection);
}

// Does nothing without an overlay. The capture may have to wait for the configuration, so the
// overlay, the generation and the tool at the start are checked again before anything is stored.
void FeedbackController::freeze() {
    if (!m_host) return;
    FeedbackOverlay* host = m_host.get();
    const qint64 generation = m_generation;
    QPointer<FeedbackController> self(this);
    // The host pointer is compared with m_host before it is used: an overlay closed and opened
    // again during the wait is a different one, and switching to the navigate tool also calls the
    // capture off.
    auto current = [self, host, generation] {
        return self && self->m_generation == generation && self->m_isPresented && self->m_host.get() == host &&
               self->m_session.tool() != Tool::navigate;
    };
    auto proceed = [self, host, current] {
        if (!current()) return;
        std::optional<QString> route;
        if (self->m_options.screen) route = self->m_options.screen();
        const bool image = self->m_session.config() && self->m_session.config()->screenshots;
        const auto capture = host->capture(route, image);
        // Asked a second time because the application's screen function and the capture have run
        // since the first check.
        if (!capture || !current()) return;
        self->m_tree = capture->tree;
        self->m_session.freeze(capture->screen);
        host->setCanvasInteractive(true);
    };
    // The result is ignored: after a failed load the window is still captured, with `image` false
    // because no configuration allows screenshots.
    if (!m_session.config()) refresh([proceed](bool) { proceed(); });
    else proceed();
}

void FeedbackController::setTool(Tool tool) {
    // Comes first because the typed text belongs to the screen that is frozen now, which the
    // navigate tool drops further down.
    commitEditing();
    const Tool old = m_session.tool();
    m_session.setTool(tool);
    if (tool != Tool::navigate) {
        // Going from one drawing tool to another keeps the frozen screen. Coming from the navigate
        // tool, the window may show something else, so it is captured anew.
        if (old != Tool::navigate && m_session.screen()) return;
        scheduleFreeze();
        return;
    }
    m_session.setScreen(std::nullopt);
    m_session.setSelection(std::nullopt);
    m_session.setDraft(std::nullopt);
    m_session.setEditing(std::nullopt);
    if (m_host) m_host->setCanvasInteractive(false);
}

void FeedbackController::requestClose() {
    // Done before the emptiness check, so text still being typed counts as content and leads to
    // the question instead of being thrown away.
    commitEditing();
    const auto& status = m_session.status();
    if (m_session.isEmpty() || (status && status->kind == FeedbackSession::Status::Kind::sent)) {
        close(false);
        return;
    }
    m_session.setCloseAsk(true);
}

// Letters match in lower case only. False means the key was not used, as for z with the navigate
// tool or for other keys with Ctrl.
bool FeedbackController::handleKey(const QString& character, bool command, bool shift) {
    if (command) {
        if (character != QLatin1String("z") || m_session.tool() == Tool::navigate) return false;
        if (shift) m_session.redo();
        else m_session.undo();
        return true;
    }
    static const QList<QPair<QString, Tool>> letters{{QStringLiteral("d"), Tool::navigate}, {QStringLiteral("a"), Tool::arrow},
                                                     {QStringLiteral("t"), Tool::text}, {QStringLiteral("r"), Tool::rect}};
    for (const auto& [letter, tool] : letters)
        if (character == letter) {
            setTool(tool);
            return true;
        }
    if (character == QLatin1String("g")) {
        toggleColor();
        return true;
    }
    return false;
}

// Both numbers are taken when send() starts. If it starts with identity 5, closing makes it 6 and
// presenting again 7, so the answer for 5 no longer matches.
bool FeedbackController::isCurrentSend(qint64 generation, qint64 identity) const {
    return m_generation == generation && m_session.sendIdentity() == identity;
}

// Late errors, including the cancellations that configure() causes, end at the first check.
// Otherwise the panel is opened so that the error can be seen, with a general text when the error
// has none.
void FeedbackController::failSend(const FeedbackError& error, qint64 generation, qint64 identity) {
    if (!isCurrentSend(generation, identity)) return;
    const QString text = error.description();
    m_session.setStatus(FeedbackSession::Status::error(text.isEmpty() ? strings().sendFailed : text));
    m_session.setPanelOpen(true);
}

void FeedbackController::send() {
    commitEditing();
    const qint64 generation = m_generation;
    const qint64 identity = m_session.sendIdentity();
    if (!m_client) return;
    if (m_session.status() && m_session.status()->kind == FeedbackSession::Status::Kind::sending) return;
    if (m_session.isEmpty()) {
        m_session.setStatus(FeedbackSession::Status::error(strings().empty));
        return;
    }
    // Set before the configuration is loaded, so a second send() during that wait returns at the
    // check above.
    m_session.setStatus(FeedbackSession::Status::sending());
    QPointer<FeedbackController> self(this);
    auto proceed = [self, generation, identity] {
        if (!self || !self->isCurrentSend(generation, identity)) return;
        const Strings& s = self->strings();
        FeedbackSession& session = self->m_session;
        const auto& config = session.config();
        if (!config) return self->failSend({FeedbackError::Kind::server, 0, session.configError().value_or(s.sendFailed)}, generation, identity);
        // New feedback needs the right to submit, a follow-up only the right to review. Both
        // refusals are made here with status 403, without a request to the server.
        if (!session.followUpOf() && !config->can.submit)
            return self->failSend({FeedbackError::Kind::server, 403, s.notAllowed}, generation, identity);
        if (session.followUpOf() && !config->can.review)
            return self->failSend({FeedbackError::Kind::server, 403, s.needsReview}, generation, identity);

        const bool screenshots = config->screenshots;
        const TextMeasure measure = session.textMeasure();
        QList<FeedbackPage> pages = session.pages([screenshots, measure](const Screen& screen, const QList<DrawnMark>& marks) {
            return screenshots ? Screenshot::dataURL(screen, marks, measure) : std::nullopt;
        });
        if (pages.size() > 30) pages = pages.mid(0, 30);
        const QMap<QString, QString> extra = self->m_options.context ? self->m_options.context() : QMap<QString, QString>();
        std::optional<FeedbackPayload::FollowUp> followUp;
        if (session.followUpOf()) followUp = FeedbackPayload::FollowUp{*session.followUpOf()};
        // No platform: the wire's kinds do not name this system.
        const FeedbackPayload payload(prefixUTF16(session.note(), 10'000), pages, Device::context(extra), followUp,
                                      config->models ? session.model() : std::nullopt, std::nullopt);
        // The cancel function is kept so that configure() can abort the transfer. close() does not
        // abort it; it only makes the answer stale.
        self->m_submitCancels.append(self->m_client->submit(payload, [self, generation, identity](Result<FeedbackClient::Submitted, FeedbackError> result) {
            if (!self) return;
            if (!result) return self->failSend(result.error(), generation, identity);
            if (!self->isCurrentSend(generation, identity)) return;
            self->m_session.setStatus(FeedbackSession::Status::sent());
            self->m_session.setPanelOpen(true);
            // During the delay the overlay may have been closed and opened again or the status
            // changed, so identity and status are checked once more before closing.
            QTimer::singleShot(closeAfterSentMs, self, [self, generation, identity] {
                if (!self || !self->isCurrentSend(generation, identity)) return;
                const auto& status = self->m_session.status();
                if (status && status->kind == FeedbackSession::Status::Kind::sent) self->close(false);
            });
        }));
    };
    if (!m_session.config()) refresh([proceed](bool) { proceed(); });
    else proceed();
}

void FeedbackController::focusToolbar() {
    if (m_host) m_host->focusToolbar();
}

// The identity is raised first, which makes answers to running sends stale. Typed text is
// committed even with `keep`, so it becomes part of the kept draft; the screen, selection and tree
// go in both cases, since the next present() captures anew.
void FeedbackController::close(bool keep) {
    m_session.setSendIdentity(m_session.sendIdentity() + 1);
    commitEditing();
    if (!keep) m_session.clear();
    m_session.setScreen(std::nullopt);
    m_session.setSelection(std::nullopt);
    m_session.setDraft(std::nullopt);
    m_session.setEditing(std::nullopt);
    m_session.setCloseAsk(false);
    m_session.setPanelOpen(false);
    // The host may be the caller (its target closed): it goes at the next turn of the event loop.
    if (std::unique_ptr<FeedbackOverlay> host = std::move(m_host)) {
        host->detach();
        // An overlay that is a QObject passes from the unique_ptr to the event loop; release()
        // prevents a second deletion. Any other overlay is destroyed at the end of this block.
        QObject* object = dynamic_cast<QObject*>(host.get());
        if (object) {
            host.release();
            object->deleteLater();
        }
    }
    m_tree.reset();
    // Comes last, so listeners to isPresentedChanged find the session and the host already cleaned
    // up.
    setPresented(false);
}

// Chosen on every call, so the texts follow a configuration that is loaded or cleared later.
const Strings& FeedbackController::strings() const {
    std::optional<QString> serverLocale;
    if (m_session.config()) serverLocale = m_session.config()->locale;
    return Strings::choose(m_options.locale, serverLocale, systemFeedbackLocale());
}

void configure(std::optional<FeedbackClient> client, FeedbackOptions options) {
    FeedbackController::shared().configure(std::move(client), std::move(options));
}

bool isAvailable() { return FeedbackController::shared().canSubmit(); }

bool present(std::optional<qint64> followUpOf) { return FeedbackController::shared().present(followUpOf); }

// Keeps the draft: a later present() with the same target continues with its marks.
void dismiss() { FeedbackController::shared().close(true); }

bool isPresented() { return FeedbackController::shared().isPresented(); }

// Asks the server anew, whereas isAvailable() returns the result of the last answer.
void canSubmit(std::function<void(bool)> done) { FeedbackController::shared().refresh(std::move(done)); }

} // namespace VododoziZer
