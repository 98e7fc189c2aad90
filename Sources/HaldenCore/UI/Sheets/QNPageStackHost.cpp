/*
 * Shows a settings pane with a stack of pages over it, keeping one frame for each page held by the
 * navigation object. The navigation is the source of truth: the back button and Escape only ask it
 * to dismiss the top page, and its signals then drive this host. pagesAboutToChange takes a
 * picture of the top frame while it is intact, and pagesChanged calls sync(), which drops and adds
 * frames, shows the top one or the pane, and starts a transition. The navigation deletes page
 * contents; the host deletes the frames.
 */
#include "HaldenCore/UI/Sheets/QNPageStackHost.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include "HaldenCore/UI/Modifiers/QNButton.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

// The back control: chevron.left and a title in `QNColors::accent`.
class BackButton : public QNButton {
public:
    BackButton() {
        setFont(QNFonts::system(13));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        // 12 for the chevron and 5 for the gap, matching the text's start at 17 in paintEvent.
        return {12 + 5 + fm.horizontalAdvance(text()), fm.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor c = QNColors::accent(this);
        if (isDown()) c.setAlphaF(0.6f);
        SymbolIcons::paint(p, QRectF(0, 0, 12, height()), QStringLiteral("chevron.left"), 12, c);
        p.setFont(font());
        p.setPen(c);
        p.drawText(QRectF(17, 0, width() - 17, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

// One page: back bar, divider, content, on the window background. Escape goes back.
class PageFrame : public QWidget {
public:
    PageFrame(QNSettingsPageNavigation* navigation, QWidget* content) : m_navigation(navigation) {
        // A click on an empty part of the page gives the frame the focus, so Escape still reaches
        // keyPressEvent.
        setFocusPolicy(Qt::ClickFocus);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* bar = new QWidget;
        auto* barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(20, 13, 20, 13);
        back = new BackButton;
        barLayout->addWidget(back);
        barLayout->addStretch(1);
        column->addWidget(bar);
        column->addWidget(new QNDivider);
        column->addWidget(content, 1);
        this->content = content;
        QObject::connect(back, &QAbstractButton::clicked, navigation, &QNSettingsPageNavigation::dismissTop);
    }

    BackButton* back;
    // Guarded because the stack, not the frame, decides when the content is deleted.
    QPointer<QWidget> content;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QNColors::bg(this));
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            m_navigation->dismissTop();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QNSettingsPageNavigation* m_navigation;
};

// Read-only editors do not count, so a page that merely displays text in one is not treated as
// having an input.
bool takesTyping(const QWidget* widget) {
    if (auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    return false;
}

// Where the keyboard goes when `frame` comes on top: the field its page chose, else its only text input, else the
// page itself, so that it hears its keys first (Return for its default button; Escape goes back either way).
QWidget* initialFocus(QWidget* frame, QWidget* content) {
    // focusWidget() gives the child that last asked for focus, even if it is now hidden or
    // disabled, hence the checks.
    QWidget* chosen = frame->focusWidget();
    if (chosen && chosen != frame && frame->isAncestorOf(chosen) && chosen->isVisibleTo(frame) && chosen->isEnabled())
        return chosen;
    QWidget* only = nullptr;
    for (QWidget* child : frame->findChildren<QWidget*>()) {
        if (!takesTyping(child) || child->window() != frame->window() || !child->isVisibleTo(frame) || !child->isEnabled())
            continue;
        // With two inputs there is no obvious choice, so the page itself gets the focus. One
        // editable field beside a read-only one still selects the editable field.
        if (only) return content ? content : frame;
        only = child;
    }
    return only ? only : content ? content : frame;
}

} // namespace

QNPageStackHost::QNPageStackHost(QNSettingsPageNavigation* navigation, QWidget* parent)
    : QWidget(parent), m_navigation(navigation) {
    QNSettingsPageNavigation::install(this, navigation);
    connect(navigation, &QNSettingsPageNavigation::pagesAboutToChange, this, [this] {
        // Taken before the change, because afterwards the frame may already have lost its content.
        if (QWidget* top = topFrame(); top && top->isVisible()) m_leaving = top->grab();
    });
    connect(navigation, &QNSettingsPageNavigation::pagesChanged, this, &QNPageStackHost::sync);
}

// The host becomes the pane's parent and deletes the previous pane later; null leaves no pane. The
// new one is lowered to stay beneath the page frames.
void QNPageStackHost::setPane(QWidget* pane) {
    if (m_pane) m_pane->deleteLater();
    m_pane = pane;
    if (pane) {
        pane->setParent(this);
        pane->setGeometry(rect());
        pane->lower();
    }
    sync();
}

void QNPageStackHost::setSectionTitle(const QString& title) {
    m_sectionTitle = title;
    // Refreshes the back button's text. The top frame is unchanged and no snapshot is held, so
    // nothing animates.
    sync();
}

// From the first page, back leads to the pane, so the button carries the section's title. With two
// pages it reads "Back", and after one is dismissed the section's title again.
QString QNPageStackHost::backTitle() const { return m_navigation->pages().size() == 1 ? m_sectionTitle : tr("Back"); }

QWidget* QNPageStackHost::topFrame() const {
    for (auto it = m_frames.crbegin(); it != m_frames.crend(); ++it)
        if (*it) return *it;
    return nullptr;
}

// Rebuilds m_frames to match the stack, reusing the frame of a page that stays so that its state
// survives. Going from pages A, B to A, C keeps A's frame, retires B's and wraps C in a new one.
void QNPageStackHost::sync() {
    const auto& pages = m_navigation->pages();
    // Remembered before the lists change, to tell below whether a different page came on top.
    QWidget* previousTop = topFrame();
    // Drop frames of pages that left (their content is deleted by the stack).
    QList<QPointer<QWidget>> kept;
    for (const auto& frame : std::as_const(m_frames)) {
        auto* f = static_cast<PageFrame*>(frame.data());
        const bool onStack = f && std::any_of(pages.begin(), pages.end(), [f](const auto& page) { return page.content == f->content; });
        if (onStack) kept.append(frame);
        else if (frame) {
            // A widget deletes its children, so the content has to leave the frame before the
            // frame goes.
            if (f->content) f->content->setParent(nullptr); // the stack deletes it later
            frame->deleteLater();
        }
    }
    // Add frames for new pages, in order.
    QList<QPointer<QWidget>> frames;
    // Walking the pages, not the kept frames, gives m_frames the stack's order, on which
    // topFrame() relies: the last entry is the top.
    for (const auto& page : pages) {
        QWidget* found = nullptr;
        for (const auto& frame : std::as_const(kept))
            if (static_cast<PageFrame*>(frame.data())->content == page.content) found = frame;
        if (!found && page.content) {
            found = new PageFrame(m_navigation, page.content);
            found->setParent(this);
            found->setGeometry(rect());
        }
        if (found) frames.append(found);
    }
    m_frames = frames;

    QWidget* top = topFrame();
    for (const auto& frame : std::as_const(m_frames)) {
        const bool isTop = frame == top;
        frame->setEnabled(isTop);
        frame->setVisible(isTop);
        if (isTop) {
            frame->raise();
            static_cast<PageFrame*>(frame.data())->back->setText(backTitle());
            // Lays the page out now instead of on a later event, so it is in place before the
            // transition starts.
            frame->layout()->activate();
        }
    }
    if (m_pane) {
        const bool paneShown = m_frames.isEmpty();
        m_pane->setEnabled(paneShown);
        m_pane->setVisible(paneShown);
    }
    // A page uncovered by a dismissal is also a new top and comes in this way. The snapshot plays
    // out when there is no new top, as when the last page leaves and the pane returns.
    if (top && top != previousTop && isVisible()) {
        animateIn(top);
        initialFocus(top, static_cast<PageFrame*>(top)->content)->setFocus(Qt::OtherFocusReason);
    } else if (!m_leaving.isNull() && isVisible()) {
        animateOut(m_leaving);
    }
    // Cleared on every pass, so a later sync() from setPane() or setSectionTitle() cannot replay
    // an old page leaving.
    m_leaving = QPixmap();
}

namespace {
// The page transition of `view`: faded in from the page offset, or out to it. The caller starts it.
QParallelAnimationGroup* pageAnimation(QWidget* view, bool entering) {
    const QNTransition t = QNMotion::pageTransition();
    const QNAnimation& a = QNMotion::page();
    const QPoint offset(int(t.offset.x()), int(t.offset.y()));
    auto* effect = new QGraphicsOpacityEffect(view);
    view->setGraphicsEffect(effect);
    auto* group = new QParallelAnimationGroup(view);
    auto* fade = new QPropertyAnimation(effect, "opacity");
    fade->setStartValue(entering ? 0.0 : 1.0);
    fade->setEndValue(entering ? 1.0 : 0.0);
    auto* slide = new QPropertyAnimation(view, "pos");
    slide->setStartValue(entering ? offset : QPoint(0, 0));
    slide->setEndValue(entering ? QPoint(0, 0) : offset);
    for (auto* anim : {fade, slide}) {
        anim->setDuration(a.durationMs);
        anim->setEasingCurve(a.curve);
        group->addAnimation(anim);
    }
    return group;
}
} // namespace

void QNPageStackHost::animateIn(QWidget* frame) {
    QParallelAnimationGroup* group = pageAnimation(frame, true);
    QPointer<QWidget> guard(frame);
    connect(group, &QAbstractAnimation::finished, frame, [guard] {
        // Once faded in, the page drops the effect and is painted directly again instead of
        // through an offscreen picture.
        if (guard) guard->setGraphicsEffect(nullptr);
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// Animates a picture, since the real frame is already due for deletion. The label lies above the
// pane but lets mouse events through, so the pane can be used during the fade, and it deletes
// itself at the end.
void QNPageStackHost::animateOut(const QPixmap& snapshot) {
    auto* ghost = new QLabel(this);
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setPixmap(snapshot);
    ghost->setGeometry(rect());
    ghost->show();
    ghost->raise();
    QParallelAnimationGroup* group = pageAnimation(ghost, false);
    connect(group, &QAbstractAnimation::finished, ghost, &QObject::deleteLater);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// No layout manages the pane and the frames, so they are sized by hand. Hidden frames are included
// and have the right size when uncovered.
void QNPageStackHost::resizeEvent(QResizeEvent*) {
    if (m_pane) m_pane->setGeometry(rect());
    for (const auto& frame : std::as_const(m_frames))
        if (frame) frame->setGeometry(rect());
}

// Gives a page that is still translucent or offset the window background behind it.
void QNPageStackHost::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QNColors::bg(this));
}
