#include "VododoziZer/Session.h"

#include "VododoziZer/Geometry.h"
#include "VododoziZer/TextLimits.h"

#include <QDateTime>

#include <cmath>

namespace VododoziZer {

QString rawValue(Tool tool) {
    switch (tool) {
    case Tool::navigate: return QStringLiteral("navigate");
    case Tool::arrow: return QStringLiteral("arrow");
    case Tool::text: return QStringLiteral("text");
    case Tool::rect: return QStringLiteral("rect");
    }
    return {};
}

std::optional<Tool> toolFromRawValue(const QString& raw) {
    for (Tool t : {Tool::navigate, Tool::arrow, Tool::text, Tool::rect})
        if (rawValue(t) == raw) return t;
    return std::nullopt;
}

FeedbackSession::FeedbackSession(TextMeasure measure, Clock clock, QObject* parent)
    : QObject(parent), m_measure(std::move(measure)), m_clock(std::move(clock)) {
    if (!m_clock) m_clock = [] { return QDateTime::currentSecsSinceEpoch(); };
}

template <class T> void FeedbackSession::assign(T& field, const T& value, Property property) {
    if (field == value) return;
    field = value;
    Q_EMIT changed(property);
}

void FeedbackSession::setTool(Tool tool) { assign(m_tool, tool, Property::tool); }
void FeedbackSession::setColor(MarkColor color) { assign(m_color, color, Property::color); }
void FeedbackSession::setNote(const QString& note) { assign(m_note, note, Property::note); }
void FeedbackSession::setModel(const std::optional<QString>& model) { assign(m_model, model, Property::model); }
void FeedbackSession::setFollowUpOf(std::optional<qint64> pr) { assign(m_followUpOf, pr, Property::followUpOf); }
void FeedbackSession::setConfig(const std::optional<ClientConfig>& config) { assign(m_config, config, Property::config); }
void FeedbackSession::setConfigError(const std::optional<QString>& error) { assign(m_configError, error, Property::configError); }
void FeedbackSession::setMarks(const Marks& marks) { assign(m_marks, marks, Property::marks); }
void FeedbackSession::setOrder(const QStringList& order) { assign(m_order, order, Property::order); }
void FeedbackSession::setSelection(const std::optional<QString>& id) { assign(m_selection, id, Property::selection); }
void FeedbackSession::setDraft(const std::optional<DrawnMark>& draft) { assign(m_draft, draft, Property::draft); }
void FeedbackSession::setEditing(const std::optional<TextEdit>& editing) { assign(m_editing, editing, Property::editing); }
void FeedbackSession::setPanelOpen(bool open) { assign(m_panelOpen, open, Property::panelOpen); }
void FeedbackSession::setCloseAsk(bool ask) { assign(m_closeAsk, ask, Property::closeAsk); }
void FeedbackSession::setStatus(const std::optional<Status>& status) { assign(m_status, status, Property::status); }
void FeedbackSession::setNotice(const std::optional<QString>& notice) { assign(m_notice, notice, Property::notice); }
void FeedbackSession::setSendIdentity(qint64 identity) { assign(m_sendIdentity, identity, Property::sendIdentity); }

// Screens have no equality: every assignment notifies.
void FeedbackSession::setScreen(const std::optional<Screen>& screen) {
    m_screen = screen;
    Q_EMIT changed(Property::screen);
}

void FeedbackSession::setScreens(const QMap<QString, Screen>& screens) {
    m_screens = screens;
    Q_EMIT changed(Property::screens);
}

void FeedbackSession::clear() {
    setSendIdentity(m_sendIdentity + 1);
    setMarks({});
    setScreens({});
    setScreen(std::nullopt);
    setOrder({});
    m_undoStack.clear();
    m_redoStack.clear();
    setNote({});
    setSelection(std::nullopt);
    setDraft(std::nullopt);
    setEditing(std::nullopt);
    setStatus(std::nullopt);
    setNotice(std::nullopt);
    setPanelOpen(false);
    setCloseAsk(false);
    setFollowUpOf(std::nullopt);
}

void FeedbackSession::freeze(const Screen& screen) {
    setScreen(screen);
    QMap<QString, Screen> screens = m_screens;
    screens.insert(screen.route, screen);
    setScreens(screens);
    setSelection(std::nullopt);
}

void FeedbackSession::edit(const std::function<void(QList<DrawnMark>&)>& change) {
    if (!m_screen) return;
    const QString route = m_screen->route;
    const Marks before = m_marks;
    const QList<DrawnMark> old = m_marks.value(route);
    QList<DrawnMark> list = old;
    change(list);
    if (list == old) return;
    m_undoStack.append(before);
    m_redoStack.clear();
    m_marks.insert(route, list); // detaches from `before`: the other routes' lists stay shared
    Q_EMIT changed(Property::marks);
    if (!m_order.contains(route)) setOrder(m_order + QStringList{route});
}

void FeedbackSession::undo() {
    if (m_undoStack.isEmpty()) return;
    Marks snapshot = m_undoStack.takeLast();
    m_redoStack.append(m_marks);
    setMarks(snapshot);
    setSelection(std::nullopt);
}

void FeedbackSession::redo() {
    if (m_redoStack.isEmpty()) return;
    Marks snapshot = m_redoStack.takeLast();
    m_undoStack.append(m_marks);
    setMarks(snapshot);
    setSelection(std::nullopt);
}

void FeedbackSession::deleteSelection() {
    if (!m_selection) return;
    const QString id = *m_selection;
    edit([&](QList<DrawnMark>& list) { list.removeIf([&](const DrawnMark& m) { return m.id == id; }); });
    setSelection(std::nullopt);
}

QString FeedbackSession::newId() {
    const QString id = QStringLiteral("m%1-%2").arg(m_clock()).arg(m_nextId);
    ++m_nextId;
    return id;
}

QList<DrawnMark> FeedbackSession::currentMarks() const {
    if (!m_screen) return {};
    return m_marks.value(m_screen->route);
}

QStringList FeedbackSession::markedRoutes() const {
    QStringList routes;
    for (const QString& route : m_order)
        if (!m_marks.value(route).isEmpty()) routes.append(route);
    return routes;
}

qint64 FeedbackSession::totalMarks() const {
    qint64 total = 0;
    for (const auto& list : m_marks) total += list.size();
    return total;
}

bool FeedbackSession::isEmpty() const { return totalMarks() == 0 && m_note.trimmed().isEmpty(); }

std::optional<DrawnMark::Handle> FeedbackSession::handle(QPointF point) const {
    if (!m_selection) return std::nullopt;
    const QList<DrawnMark> marks = currentMarks();
    for (const DrawnMark& m : marks) {
        if (m.id != *m_selection) continue;
        for (const auto& [handle, at] : m.handles())
            if (std::hypot(at.x() - point.x(), at.y() - point.y()) < 13) return handle;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<DrawnMark> FeedbackSession::mark(QPointF point) const {
    const QList<DrawnMark> marks = currentMarks();
    for (auto it = marks.crbegin(); it != marks.crend(); ++it)
        if (it->hit(point, m_measure)) return *it;
    return std::nullopt;
}

QList<FeedbackPage> FeedbackSession::pages(const ScreenshotFunction& screenshot) const {
    QList<FeedbackPage> pages;
    const QStringList routes = markedRoutes().mid(0, 30);
    for (const QString& route : routes) {
        const auto screen = m_screens.constFind(route);
        const auto marks = m_marks.constFind(route);
        if (screen == m_screens.cend() || marks == m_marks.cend()) continue;
        FeedbackPage page;
        page.route = truncatedUTF16(route, 500);
        page.title = truncatedUTF16(screen->title, 300);
        page.viewport = {qint64(std::round(screen->size.width())), qint64(std::round(screen->size.height()))};
        const QList<DrawnMark>& list = *marks;
        for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), 100); ++i)
            if (auto wire = list[i].wire()) page.marks.append(*wire);
        if (!screen->image.isNull() && screenshot) page.screenshot = screenshot(*screen, list);
        pages.append(page);
    }
    return pages;
}

} // namespace VododoziZer
