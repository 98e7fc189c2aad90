/*
 * Keeps the stack of settings pages and ties presenters to it, each of which owns one page id and
 * pushes or removes that page as its flag or item changes. A presenter finds the stack through a
 * property on its view or an ancestor, so install() has to come before presenting. Pages leave
 * through dismiss(), whose callbacks reset the presenter's state; that reset calls dismiss() again
 * with an id already gone, which ends the round.
 */
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <QEvent>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPages, "com.quorlin.HaldenCore.QNSettingsPageNavigation")

namespace {
const char* const navigationProperty = "qnSettingsPageNavigation";

// The stack a presenter pushes its page on; none (with a warning) outside a settings page stack.
QNSettingsPageNavigation* stackForPresenting(const QWidget* view) {
    auto* nav = QNSettingsPageNavigation::from(view);
    if (!nav) qCWarning(lcPages) << "a page was requested outside a settings page stack; nothing is shown";
    return nav;
}
} // namespace

QNSettingsPageNavigation::QNSettingsPageNavigation(QObject* parent) : QObject(parent) {}

QNSettingsPageNavigation::~QNSettingsPageNavigation() {
    // Pages still on the stack leave without their actions.
    for (const Page& page : std::as_const(m_pages))
        if (page.content) page.content->deleteLater();
}

std::optional<QNSettingsPageNavigation::Page> QNSettingsPageNavigation::currentPage() const {
    if (m_pages.isEmpty()) return std::nullopt;
    return m_pages.last();
}

QList<QUuid> QNSettingsPageNavigation::pageIds() const {
    QList<QUuid> ids;
    for (const Page& page : m_pages) ids.append(page.id);
    return ids;
}

void QNSettingsPageNavigation::present(const QUuid& id, const std::function<QWidget*()>& content,
                                       std::function<void()> onDismiss) {
    // Tested before the builder runs, so a repeated request builds no widget that nobody would
    // own.
    for (const Page& page : std::as_const(m_pages))
        if (page.id == id) return;
    QWidget* view = content ? content() : nullptr;
    // A missing builder, or one that returns null, still yields a blank page, so the id is on the
    // stack and can be dismissed as usual.
    if (!view) view = new QWidget;
    // The action lives in the page's widget and copies of it may be kept, so it can be called
    // after the stack is gone; then it does nothing.
    QPointer<QNSettingsPageNavigation> weak(this);
    qnSetSheetDismiss(view, QNSheetDismissAction{[weak, id] {
                          if (weak) weak->dismiss(id);
                      }});
    Q_EMIT pagesAboutToChange();
    m_pages.append(Page{id, view, std::move(onDismiss)});
    Q_EMIT pagesChanged();
}

// With pages A, B and C, dismissing B leaves A and runs the callbacks of C, then B. The id may be
// a reference into m_pages, as dismissTop() and dismissAll() pass it, so it must not be read after
// the resize.
void QNSettingsPageNavigation::dismiss(const QUuid& id) {
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].id == id) {
            index = i;
            break;
        }
    if (index < 0) return;
    const QList<Page> removed = m_pages.mid(index);
    Q_EMIT pagesAboutToChange();
    m_pages.resize(index);
    Q_EMIT pagesChanged();
    // Runs on the local copy after the pages have left the list, so a callback may dismiss the
    // same id again, which finds nothing, or present a new page. Contents go by deleteLater()
    // because the call often comes from a button inside the page being removed.
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
        if (it->onDismiss) it->onDismiss();
        if (it->content) it->content->deleteLater();
    }
}

void QNSettingsPageNavigation::dismissTop() {
    if (!m_pages.isEmpty()) dismiss(m_pages.last().id);
}

void QNSettingsPageNavigation::dismissAll() {
    // Dismissing the bottom page takes every page above it along, in one change.
    if (!m_pages.isEmpty()) dismiss(m_pages.first().id);
}

QNSettingsPageNavigation* QNSettingsPageNavigation::from(const QWidget* view) {
    // The nearest stack wins; an ancestor whose property is unset or null is passed over.
    for (const QWidget* w = view; w; w = w->parentWidget())
        if (auto* nav = w->property(navigationProperty).value<QNSettingsPageNavigation*>()) return nav;
    return nullptr;
}

void QNSettingsPageNavigation::install(QWidget* view, QNSettingsPageNavigation* navigation) {
    // Stores a plain pointer without ownership, so the stack must stay alive for as long as views
    // below look it up.
    view->setProperty(navigationProperty, QVariant::fromValue(navigation));
}

// --- Flag presentation

QNPagePresented::QNPagePresented(QWidget* view, std::function<void()> onDismiss, std::function<QWidget*()> content)
    : QObject(view), m_view(view), m_onDismiss(std::move(onDismiss)), m_content(std::move(content)) {
    view->installEventFilter(this);
    // A view already on screen sends no Show event now, so it is marked as appeared at once.
    if (view->isVisible()) m_appeared = true;
}

// The early return makes onDismiss run once. Setting false clears the flag first, then dismisses;
// the page's callback sets false again, which returns here, and then runs onDismiss. When the page
// closes itself, the callback clears the flag and the nested dismiss() finds nothing. Before the
// view first appears the flag is only stored.
void QNPagePresented::setPresented(bool presented) {
    if (m_isPresented == presented) return;
    m_isPresented = presented;
    if (m_appeared) changed();
    Q_EMIT isPresentedChanged(presented);
}

bool QNPagePresented::eventFilter(QObject* watched, QEvent* event) {
    // Comes each time the view is shown again; a page still on the stack is not doubled, since the
    // stack ignores an id it holds.
    if (watched == m_view && event->type() == QEvent::Show) {
        m_appeared = true;
        if (m_isPresented) present();
    }
    return QObject::eventFilter(watched, event);
}

void QNPagePresented::changed() {
    if (m_isPresented) {
        present();
    } else if (auto* nav = QNSettingsPageNavigation::from(m_view)) {
        nav->dismiss(m_pageID);
    }
}

void QNPagePresented::present() {
    auto* nav = stackForPresenting(m_view);
    if (!nav) return;
    QPointer<QNPagePresented> self(this);
    nav->present(m_pageID, m_content, [self] {
        if (!self) return;
        self->setPresented(false);
        // Tested again because listeners of isPresentedChanged may have deleted the presenter.
        if (self && self->m_onDismiss) self->m_onDismiss();
    });
}

QNPagePresented* qnSheet(QWidget* view, qreal, qreal, std::function<void()> onDismiss, std::function<QWidget*()> content) {
    return new QNPagePresented(view, std::move(onDismiss), std::move(content));
}

// --- Item presentation

QNItemPresentedBase::QNItemPresentedBase(QWidget* view, std::function<void()> onDismiss)
    : QObject(view), m_view(view), m_onDismiss(std::move(onDismiss)) {
    view->installEventFilter(this);
    if (view->isVisible()) m_appeared = true;
}

bool QNItemPresentedBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Show) {
        m_appeared = true;
        if (hasItem()) presentCurrent();
    }
    return QObject::eventFilter(watched, event);
}

void QNItemPresentedBase::presentPage(const std::function<QWidget*()>& content, std::function<void()> clearItem) {
    auto* nav = stackForPresenting(m_view);
    if (!nav) return;
    QPointer<QNItemPresentedBase> self(this);
    nav->present(m_pageID, content, [self, clearItem] {
        // clearItem captures the derived object as a plain pointer, so it may run only after this
        // test. Clearing the item reaches dismissPage(), which finds the id already gone.
        if (!self) return;
        clearItem();
        if (self && self->m_onDismiss) self->m_onDismiss();
    });
}

void QNItemPresentedBase::dismissPage() {
    if (auto* nav = QNSettingsPageNavigation::from(m_view)) nav->dismiss(m_pageID);
}
