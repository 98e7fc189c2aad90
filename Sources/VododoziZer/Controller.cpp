#include "VododoziZer/Controller.h"

#include "VododoziZer/MenuAvailability.h"
#include "VododoziZer/TextLimits.h"

#include <QPointer>

namespace VododoziZer {

FeedbackController& FeedbackController::shared() {
    static FeedbackController* controller = new FeedbackController; // lives as long as the process
    return *controller;
}

FeedbackController::FeedbackController(QObject* parent) : QObject(parent) {}

FeedbackController::~FeedbackController() = default;

void FeedbackController::setCanSubmit(bool canSubmit) {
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
    ++m_generation;
    if (auto cancel = std::exchange(m_refreshCancel, {})) cancel();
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
        QMetaObject::invokeMethod(this, [self, generation] {
            if (self && self->m_generation == generation) self->m_refreshCancel = self->refresh();
        }, Qt::QueuedConnection);
    }
}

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
        if (!result) {
            session.setConfigError(result.error().description());
            self->setCanSubmit(false);
        } else {
            session.setConfig(*result);
            session.setConfigError(std::nullopt);
            if (const auto& models = result->models; models && (!session.model() || !models->choices.contains(*session.model())))
                session.setModel(models->defaultModel);
            self->setCanSubmit(result->can.submit);
        }
        if (done) done(self->m_canSubmit);
    });
}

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
    if (count >= 100) {
        m_session.setNotice(strings().tooManyMarks);
        return;
    }
    if (count == 0 && m_session.markedRoutes().size() >= 30) {
        m_session.setNotice(strings().tooManyScreens);
        return;
    }
    m_session.setNotice(std::nullopt);
    const DrawnMark placed = anchored(mark);
    m_session.edit([&](QList<DrawnMark>& marks) { marks.append(placed); });
}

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
            DrawnMark recoloured = m;
            recoloured.color = m_session.color();
            replace(recoloured);
            return;
        }
}

void FeedbackController::commitEditing() {
    const auto edit = m_session.editing();
    if (!edit) return;
    m_session.setEditing(std::nullopt);
    const QString text = prefixUTF16(edit->text.trimmed(), 500);
    if (edit->markId) {
        for (const DrawnMark& m : m_session.currentMarks()) {
            if (m.id != *edit->markId || !std::holds_alternative<DrawnMark::Text>(m.shape)) continue;
            if (text.isEmpty()) {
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
    if (text.isEmpty()) return;
    add(DrawnMark{m_session.newId(), m_session.color(), DrawnMark::Text{edit->at, text, QSizeF(0, 0)}, {}});
}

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
    m_tree.reset();
    setPresented(false);
}

const Strings& FeedbackController::strings() const {
    std::optional<QString> serverLocale;
    if (m_session.config()) serverLocale = m_session.config()->locale;
    return Strings::choose(m_options.locale, serverLocale, systemFeedbackLocale());
}

void configure(std::optional<FeedbackClient> client, FeedbackOptions options) {
    FeedbackController::shared().configure(std::move(client), std::move(options));
}

bool isAvailable() { return FeedbackController::shared().canSubmit(); }

void canSubmit(std::function<void(bool)> done) { FeedbackController::shared().refresh(std::move(done)); }

} // namespace VododoziZer
