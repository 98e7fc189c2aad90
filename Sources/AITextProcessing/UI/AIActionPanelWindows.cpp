/*
 * Builds the floating panels that ask for an instruction, warn about size, show a result, offer
 * versions and put questions. A show method first abandons the panel in its slot, then builds a
 * new one, wires its ways out, stores it in the slot and presents it. Panels that owe their caller
 * an answer share a `done` flag among their closures, so one outcome is reported and later ones
 * are ignored. Outcomes leave through the caller's callbacks or through the hooks, which attach()
 * binds to the module. The question flow shows one bar after another until no question remains.
 */
#include "AITextProcessing/UI/AIActionPanelWindows.h"

#include "AITextProcessing/AITextProcessingModule.h"
#include "AITextProcessing/ProcessingHUD.h"
#include "AITextProcessing/StructuredAnswers.h"
#include "AITextProcessing/UI/AIInputPanelWindow.h"

#include "CommandPalette/Views/AIOutputView.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "Platform/Pasteboard.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace AIPanelLogic;

namespace {

const QString sparkles = QString::fromUtf8("\u2726");

// HexArgb keeps the alpha channel, in the #AARRGGBB order that Qt style sheets read. With plain
// RGB names the translucent tints used below would turn solid.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }

// A panel's way out when it is closed from outside: `end` runs unless the panel was answered already (`done`).
std::function<void()> unlessAnswered(std::shared_ptr<bool> done, std::function<void()> end) {
    return [done = std::move(done), end = std::move(end)] {
        // The exchange sets the flag and returns its old value in one step: false on the first
        // call lets `end` run, true later stops it. The flag is already set while `end` runs, so a
        // callback that leads back into the same panel finds it answered.
        if (!std::exchange(*done, true) && end) end();
    };
}

QLabel* label(const QString& text, int px, int weight, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // Titles and questions come from outside this code. Without this, QLabel would guess the
    // format and could render text that looks like tags as markup.
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                         .arg(css(colour)).arg(px).arg(weight));
    return l;
}

QPushButton* plainButton(const QString& text, int px, int weight, const QColor& colour, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // Clicking a button must not take the keyboard away from the field being typed in.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-size: %2px;"
                                    " font-weight: %3; }")
                         .arg(css(colour)).arg(px).arg(weight));
    return b;
}

QPushButton* filledButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 6px;"
                                    " padding: 5px 12px; font-size: 12px; font-weight: 500; }"
                                    "QPushButton:disabled { background: rgba(128,128,128,77); }")
                         .arg(css(QNColors::accent(parent))));
    return b;
}

QWidget* divider(QWidget* parent) {
    auto* rule = new QWidget(parent);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(css(QNColors::glassBorder(parent))));
    return rule;
}

// A layout built with its owner as parent becomes that widget's layout, so call this once for a
// widget that has none yet.
QHBoxLayout* row(QWidget* owner, int spacing, QMargins margins) {
    auto* h = new QHBoxLayout(owner);
    h->setSpacing(spacing);
    h->setContentsMargins(margins);
    return h;
}

// The big borderless field of the instruction input and the question bar.
QLineEdit* answerField(const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("field"));
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; font-size: 24px; border: none; }")
                             .arg(css(QNColors::text(parent))));
    QPalette pal = field->palette();
    pal.setColor(QPalette::PlaceholderText, QNColors::textMuted(parent));
    field->setPalette(pal);
    return field;
}

QWidget* fieldRow(const QString& symbol, const QColor& symbolColour, QLineEdit* field, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setFixedHeight(56);
    auto* h = row(w, 12, {20, 0, 20, 0});
    h->addWidget(label(symbol, 20, 500, symbolColour, w));
    // The callers create the field as a child of the panel. From here the row is its parent, so
    // the field is placed inside the row and destroyed with it.
    field->setParent(w);
    h->addWidget(field, 1);
    return w;
}

// One version in the picker: selected with a click anywhere on it.
class VersionCard : public QWidget {
public:
    // The index is zero-based and goes back through onTap unchanged, while the header shows index
    // + 1, so card 0 reads "Version 1". A tap only reports the index; the card does not mark
    // itself. The picker decides and calls setSelected() on the cards.
    VersionCard(int index, const QString& text, int maxHeight, std::function<void(int)> onTap, QWidget* parent)
        : QWidget(parent), m_onTap(std::move(onTap)), m_index(index) {
        setObjectName(QStringLiteral("version%1").arg(index));
        setAttribute(Qt::WA_Hover);
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(12, 12, 12, 12);
        v->setSpacing(6);
        auto* header = new QWidget(this);
        auto* h = row(header, 6, {});
        h->addWidget(label(QStringLiteral("Version %1").arg(index + 1), 11, 600, QNColors::textDim(this), header));
        h->addStretch();
        auto* select = plainButton(QStringLiteral("Select"), 11, 400, QNColors::accent(this), header);
        QObject::connect(select, &QPushButton::clicked, this, [this] { m_onTap(m_index); });
        h->addWidget(select);
        m_check = label(QString::fromUtf8("\u2714"), 13, 400, QNColors::accent(this), header);
        // Its room is kept while hidden: choosing a card must not make the list taller than its fitted panel.
        QSizePolicy keep = m_check->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        m_check->setSizePolicy(keep);
        m_check->hide();
        h->addWidget(m_check);
        v->addWidget(header);
        m_output = new AIOutputView(text, maxHeight, 13, false, false, this);
        m_output->setCursor(Qt::PointingHandCursor);
        // A press on the answer text arrives as a signal from the view, and a press on the margins
        // arrives in mousePressEvent(). Both have to report the same index for the whole card to
        // act as one target.
        QObject::connect(m_output, &AIOutputView::pressed, this, [this] { m_onTap(m_index); });
        v->addWidget(m_output);
    }
    // The flag feeds paintEvent(), so the repaint has to be asked for here. The check mark is a
    // child widget and follows through its visibility.
    void setSelected(bool selected) {
        m_selected = selected;
        m_check->setVisible(selected);
        update();
    }
    AIOutputView* output() const { return m_output; }

protected:
    void mousePressEvent(QMouseEvent*) override { m_onTap(m_index); }
    void enterEvent(QEnterEvent*) override { m_hovered = true, update(); }
    void leaveEvent(QEvent*) override { m_hovered = false, update(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QColor fill = QNColors::accent(this);
        fill.setAlphaF(0.08);
        QColor hover = QNColors::text(this);
        hover.setAlphaF(0.03);
        // Selection wins over hover: moving the mouse over the chosen card leaves its accent fill
        // as it is.
        if (m_selected) QNPaint::fill(p, QNPaint::roundedRect(r, 10), fill);
        else if (m_hovered) QNPaint::fill(p, QNPaint::roundedRect(r, 10), hover);
        QColor border = m_selected ? QNColors::accent(this) : QNColors::text(this);
        border.setAlphaF(m_selected ? 0.4 : 0.08);
        QNPaint::strokeInside(p, r, 10, border, 1);
    }

private:
    // Called without a check, so it must hold a function; an empty std::function would throw on
    // the first tap.
    std::function<void(int)> m_onTap;
    int m_index;
    bool m_selected = false, m_hovered = false;
    QLabel* m_check = nullptr;
    AIOutputView* m_output = nullptr;
};

// Copy (Ctrl+C) in a panel: the text selected in the answer pressed last (or the last answer) goes to the
// clipboard. The answers' pages never take the keyboard, so the panel takes the key for them.
void copySelectionOnCopyKey(QWidget* panel, const QList<AIOutputView*>& outputs, std::function<void(const QString&)> copy) {
    // This must come before outputs.last(), which needs a list with at least one view.
    if (outputs.isEmpty()) return;
    // The press handlers and the shortcut share this one pointer, so a press changes what the next
    // Ctrl+C reads. The QPointer inside turns null when its view is destroyed, and the shortcut
    // then does nothing.
    auto pressedLast = std::make_shared<QPointer<AIOutputView>>(outputs.last());
    for (AIOutputView* o : outputs)
        QObject::connect(o, &AIOutputView::pressed, panel, [pressedLast, o] { *pressedLast = o; });
    // The shortcut is a child of the panel and goes away with it, so the key is taken only as long
    // as the panel exists.
    QObject::connect(new QShortcut(QKeySequence::Copy, panel), &QShortcut::activated, panel, [pressedLast, copy = std::move(copy)] {
        if (!*pressedLast) return;
        (*pressedLast)->selectedText([copy](const QString& text) {
            // The text arrives through a callback. An empty selection is dropped here, so pressing
            // Ctrl+C with nothing selected does not wipe the clipboard.
            if (!text.isEmpty()) copy(text);
        });
    });
}

} // namespace

AIActionPanelWindows::AIActionPanelWindows(QObject* parent) : QObject(parent) {}

// The panels are created without this object as parent, so they have to be deleted here. A slot
// whose panel is already gone yields null, which delete accepts. This path does not go through
// abandon(), so it does not itself run the onAbandon callbacks.
AIActionPanelWindows::~AIActionPanelWindows() {
    for (auto* p : {m_inputPanel.data(), m_largeContentPanel.data(), m_previewPanel.data(), m_versionPanel.data(),
                    m_questionPanel.data()})
        delete p;
}

AIActionPanelWindows& AIActionPanelWindows::shared() {
    // Created on the first call and never deleted, so its destructor does not run at program exit
    // and the reference stays valid for the whole run.
    static auto* panels = new AIActionPanelWindows();
    return *panels;
}

void AIActionPanelWindows::attach(AITextProcessingModule* module, std::shared_ptr<Pasteboard> pasteboard,
                                  ProcessingHUD* hud) {
    // The hooks can outlive the module. Each one checks this weak pointer first and does nothing
    // once the module has been destroyed, so a late answer from a panel is dropped. Calling
    // attach() again replaces the whole set with hooks for the new module.
    QPointer<AITextProcessingModule> weak(module);
    hooks.pasteboard = std::move(pasteboard);
    hooks.hud = hud;
    hooks.finishQuestions = [weak](const QuestionFlowRequest& r) {
        if (weak) weak->finishQuestionFlow(r);
    };
    hooks.failQuestions = [weak](const QuestionFlowRequest& r, const AIFailure& f) {
        if (weak) weak->failQuestionFlow(r, f);
    };
    hooks.versionChosen = [weak](const QString& text, bool hadSelection, const std::optional<ClipboardSnapshot>& saved,
                                 bool retain) {
        if (weak) weak->deliverChosenVersion(text, hadSelection, saved, retain);
    };
    hooks.versionCancelled = [weak](bool hadSelection, const std::optional<ClipboardSnapshot>& saved) {
        if (weak) weak->versionPickerCancelled(hadSelection, saved);
    };
    hooks.cancelQuestions = [weak](const QuestionFlowRequest& r) {
        if (weak) weak->questionFlowCancelled(r);
    };
    hooks.previewClosed = [weak] {
        if (weak) weak->returnToTargetWindow();
    };
}

// A geometry hook, if set, takes precedence over the real screen. With no screen at all the result
// is an empty rectangle, which the callers pass on to the frame and height helpers.
QRect AIActionPanelWindows::available() const {
    if (hooks.availableGeometry) return hooks.availableGeometry();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The slot is cleared only if it still holds this panel, so a newer panel that has taken the slot
// stays registered. Clearing it before the animation also means that a panel on its way out can no
// longer be found by abandon() and reported as cancelled.
void AIActionPanelWindows::dismiss(QPointer<AIInputPanelWindow>& slot, AIInputPanelWindow* panel) {
    if (slot == panel) slot = nullptr;
    panel->animateDismiss();
}

void AIActionPanelWindows::abandon(QPointer<AIInputPanelWindow>& slot) {
    // The slot is emptied before anything else happens. If the onAbandon callback below opens a
    // new panel of the same kind, it finds a free slot and does not come back to this panel.
    AIInputPanelWindow* panel = std::exchange(slot, nullptr);
    if (!panel) return;
    panel->hide();
    // Deletion waits for the event loop, because this may be reached from a handler of the panel
    // itself. The panel is therefore still valid when onAbandon is read on the next line.
    panel->deleteLater();
    // The callback is moved out before it runs, so it can run once at most and does not depend on
    // the panel's member while running.
    if (auto end = std::exchange(panel->onAbandon, nullptr)) end();
}

// Sizes the panel once at once and again whenever an answer view reports a new height. The zero
// timer puts the refit off until control is back in the event loop, so the layout is not rebuilt
// while the view is still emitting its signal. The starting geometry is set first because the
// measured heights depend on the width.
void AIActionPanelWindows::placeFitted(AIInputPanelWindow* panel, const QRect& first,
                                       const QList<AIOutputView*>& outputs, const std::function<void()>& refit) {
    // The refit is bound to the panel: an answer may report its height after the panel closed.
    for (AIOutputView* o : outputs)
        connect(o, &AIOutputView::heightChanged, panel, [panel, refit] { QTimer::singleShot(0, panel, refit); });
    panel->setGeometry(first);
    refit();
}

void AIActionPanelWindows::fitPanel(AIInputPanelWindow* panel, const QRect& frame) {
    QLayout* layout = panel->contentLayout();
    // Cached size hints are thrown away and the layout is run again, so the height measured next
    // reflects the content as it is now.
    layout->invalidate();
    layout->activate();
    // Wrapped text needs more height in a narrow panel, so the height is asked for at the exact
    // width of the frame. The plain size hint serves only layouts whose height does not depend on
    // the width.
    const int wanted = layout->hasHeightForWidth() ? layout->heightForWidth(frame.width()) : layout->sizeHint().height();
    const int h = std::min(wanted, maxPanelHeight(available()));
    // The fixed height has to change before setGeometry(), which clamps to the current minimum and
    // maximum height and would otherwise keep the former value. The lower bound of 1 keeps the
    // panel from getting a zero or negative height when the screen rectangle is empty.
    panel->setFixedHeight(std::max(h, 1));
    panel->setGeometry(frame.x(), frame.y(), frame.width(), std::max(h, 1));
}

// --- instruction input ---------------------------------------------------------------------------------------------

void AIActionPanelWindows::showInputPanel(const QString& actionName, const QString& placeholder, bool allowsEmptyInput,
                                          std::function<void(std::optional<QString>)> completion) {
    Q_UNUSED(actionName);
    // A new panel replaces the one on screen at once; the replaced run ends as cancelled, so it gives its
    // clipboard back instead of waiting for an answer that can no longer come.
    abandon(m_inputPanel);
    auto* panel = new AIInputPanelWindow(panelWidth);
    panel->setObjectName(QStringLiteral("instructionPanel"));
    QLineEdit* field = answerField(placeholder, panel);
    auto* content = new QWidget(panel);
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 20, 0, 20);
    v->addWidget(fieldRow(sparkles, QNColors::accent(panel), field, content));
    panel->contentLayout()->addWidget(content);
    QPointer<AIActionPanelWindows> self(this);
    // Shared by `finish` and onAbandon. Return, Escape and replacement by another panel all lead
    // to the completion, and whichever comes first sets the flag, so the completion runs once.
    auto done = std::make_shared<bool>(false);
    // The raw panel pointer is usable here because the handlers that call this are bound to the
    // panel or stored in it. `self` is weak, since the panel may outlast this object.
    auto finish = [self, panel, completion, done](std::optional<QString> result) {
        if (*done) return; // once per panel
        *done = true;
        // The slot is freed and the dismissal begun before the completion runs. The completion may
        // therefore open another instruction panel without abandoning this one, which would count
        // as a second ending.
        if (self) dismiss(self->m_inputPanel, panel);
        else panel->animateDismiss();
        completion(result);
    };
    connect(field, &QLineEdit::returnPressed, panel, [finish, field, allowsEmptyInput] {
        finish(submittedInstruction(field->text(), allowsEmptyInput));
    });
    // Escape and replacement both report nullopt, while Return reports whatever
    // submittedInstruction() makes of the text, given whether empty input is allowed.
    panel->onEscape = [finish] { finish(std::nullopt); };
    panel->onAbandon = unlessAnswered(done, [completion] { completion(std::nullopt); });
    m_inputPanel = panel;
    // fitPanel() takes the position and width from this frame but not its height, which it
    // measures from the content.
    fitPanel(panel, panelFrame(available(), 96));
    panel->present(panel->geometry(), true);
    field->setFocus();
}

// --- large-content warning -----------------------------------------------------------------------------------------

void AIActionPanelWindows::showLargeContentWarning(qsizetype characterCount, std::function<void()> onContinue,
                                                   std::function<void()> onCancel) {
    // A warning still on screen is answered with its own onCancel, so the run behind it ends
    // before the new warning is built.
    abandon(m_largeContentPanel);
    auto* panel = new AIInputPanelWindow(warningWidth);
    panel->setObjectName(QStringLiteral("largeContentPanel"));
    QVBoxLayout* v = panel->contentLayout();

    auto* header = new QWidget(panel);
    auto* h = row(header, 10, {20, 14, 20, 8});
    h->addWidget(label(QString::fromUtf8("\u26A0"), 14, 600, QNColors::accent(panel), header));
    h->addWidget(label(QStringLiteral("Large Content"), 13, 600, QNColors::text(panel), header));
    h->addStretch();
    v->addWidget(header);
    v->addWidget(divider(panel));
    QLabel* message = label(largeContentMessage(characterCount), 12, 400, QNColors::textMuted(panel), panel);
    message->setObjectName(QStringLiteral("message"));
    // Wrapping makes the height of the message depend on the panel's width, which is why the
    // height is worked out with heightForWidth() below.
    message->setWordWrap(true);
    message->setContentsMargins(20, 10, 20, 10);
    v->addWidget(message);
    auto* buttons = new QWidget(panel);
    auto* b = row(buttons, 8, {20, 8, 20, 12});
    auto* cont = filledButton(QStringLiteral("Continue"), buttons);
    auto* cancel = plainButton(QStringLiteral("Cancel"), 12, 400, QNColors::textMuted(panel), buttons);
    b->addWidget(cont);
    b->addStretch();
    b->addWidget(cancel);
    v->addWidget(buttons);

    QPointer<AIActionPanelWindows> self(this);
    auto done = std::make_shared<bool>(false);
    // The action to run is passed in, so Continue, Cancel and Escape share one path that works
    // once. The warning is dismissed before the action starts, and an empty function is accepted
    // and simply closes the panel.
    auto finish = [self, panel, done](const std::function<void()>& then) {
        if (*done) return;
        *done = true;
        if (self) dismiss(self->m_largeContentPanel, panel);
        else panel->animateDismiss();
        if (then) then();
    };
    connect(cont, &QPushButton::clicked, panel, [finish, onContinue] { finish(onContinue); });
    connect(cancel, &QPushButton::clicked, panel, [finish, onCancel] { finish(onCancel); });
    // Qt treats the main Return key and the keypad's Enter as different keys, so both get a
    // shortcut. They click the button instead of calling `finish`, which keeps keyboard and mouse
    // on the same path.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), panel), &QShortcut::activated, cont, &QPushButton::click);
    panel->onEscape = [finish, onCancel] { finish(onCancel); };
    // onCancel goes in directly and not through `finish`: unlessAnswered() sets the flag itself,
    // so `finish` would see the panel as answered and return without running it.
    panel->onAbandon = unlessAnswered(done, onCancel);
    m_largeContentPanel = panel;
    // The layout is activated first so that the measurement includes all the widgets just added.
    v->activate();
    const int height = v->hasHeightForWidth() ? v->heightForWidth(warningWidth) : v->sizeHint().height();
    panel->setFixedHeight(height);
    panel->present(warningFrame(available(), height), false);
}

// --- preview -------------------------------------------------------------------------------------------------------

void AIActionPanelWindows::showPreviewPanel(const QString& title, const QString& content,
                                            const std::optional<QString>& explanation, bool monospacedResult,
                                            bool autoCopied) {
    abandon(m_previewPanel);
    const QRect screen = available();
    const int maxHeight = maxPanelHeight(screen);
    auto* panel = new AIInputPanelWindow(panelWidth);
    panel->setObjectName(QStringLiteral("previewPanel"));
    QVBoxLayout* v = panel->contentLayout();

    QPointer<AIActionPanelWindows> self(this);
    // Every way the user can close the preview ends here. The panel is hidden at once without an
    // animation, and deletion is put off because this may be running inside a click handler of one
    // of its own buttons. The slot is cleared only if a newer preview has not taken it. The hook
    // comes last, since it returns to the target window and the panel should be out of the way by
    // then.
    auto close = [self, panel] {
        panel->hide();
        panel->deleteLater();
        if (!self) return;
        if (self->m_previewPanel == panel) self->m_previewPanel = nullptr;
        if (self->hooks.previewClosed) self->hooks.previewClosed();
    };
    // No onAbandon is set for this panel. When a new preview replaces it, or closeAll() runs, it
    // goes away without previewClosed being called, so the target window is not brought back.
    panel->onEscape = close;

    auto* header = new QWidget(panel);
    auto* h = row(header, 8, {20, 14, 20, 10});
    h->addWidget(label(sparkles, 14, 500, QNColors::accent(panel), header));
    h->addWidget(label(title, 14, 500, QNColors::text(panel), header));
    h->addStretch();
    auto* copy = plainButton(QStringLiteral("Copy"), 12, 400, QNColors::textMuted(panel), header);
    copy->setToolTip(QStringLiteral("Copy the result to the clipboard"));
    // The button copies the full result whatever is selected, and then closes the panel. Ctrl+C,
    // wired further down, copies only the selection and leaves the panel open.
    connect(copy, &QPushButton::clicked, panel, [self, copy, content, close] {
        if (self && self->hooks.pasteboard) self->hooks.pasteboard->setPlainText(content);
        copy->setText(QString::fromUtf8("\u2714 Copied"));
        close();
    });
    auto* closeButton = plainButton(QString::fromUtf8("\u2715"), 9, 700, QNColors::textMuted(panel), header);
    closeButton->setObjectName(QStringLiteral("close"));
    closeButton->setFixedSize(18, 18);
    // The rule is appended to the one from plainButton(). With equal specificity the later rule
    // wins, so the background is replaced while colour and font stay.
    closeButton->setStyleSheet(closeButton->styleSheet() +
                               QStringLiteral("QPushButton { background: %1; border-radius: 9px; }")
                                   .arg(css(QNColors::surface(panel))));
    connect(closeButton, &QPushButton::clicked, panel, close);
    h->addWidget(copy);
    h->addWidget(closeButton);
    v->addWidget(header);
    v->addWidget(divider(panel));

    auto* scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No bar is shown on the outer area because a long result scrolls inside its own view; `refit`
    // below limits that view so that the rest fits.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // The second selector reaches through the viewport to the body widget, so that neither paints
    // over the panel's own background.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* body = new QWidget(scroll);
    auto* b = new QVBoxLayout(body);
    b->setContentsMargins(20, 20, 20, 20);
    b->setSpacing(12);
    QList<AIOutputView*> outputs;
    // A missing explanation and an empty one are treated alike: no box is built, and the result is
    // the only answer view.
    if (explanation && !explanation->isEmpty()) {
        auto* box = new QWidget(body);
        box->setObjectName(QStringLiteral("explanation"));
        QColor tint = QNColors::accent(panel);
        tint.setAlphaF(0.08);
        // The object name in the selector limits the tint to the box. A bare background rule would
        // be inherited by the widgets inside it.
        box->setStyleSheet(QStringLiteral("#explanation { background: %1; border-radius: 8px; }").arg(css(tint)));
        auto* e = row(box, 8, {12, 12, 12, 12});
        e->setAlignment(Qt::AlignTop);
        QLabel* bulb = label(QString::fromUtf8("\u2600"), 11, 500, QNColors::accent(panel), box);
        bulb->setAlignment(Qt::AlignTop);
        e->addWidget(bulb, 0, Qt::AlignTop);
        auto* text = new AIOutputView(*explanation, maxHeight, 12, false, true, box);
        text->setObjectName(QStringLiteral("explanationText"));
        e->addWidget(text, 1);
        outputs.append(text);
        b->addWidget(box);
    }
    auto* result = new AIOutputView(content, maxHeight, 13, monospacedResult, false, body);
    result->setObjectName(QStringLiteral("result"));
    // The result has to be appended last, because copySelectionOnCopyKey() starts with the last
    // view: Ctrl+C before any press then reads the result and not the explanation.
    outputs.append(result);
    b->addWidget(result);
    b->addStretch();
    scroll->setWidget(body);
    v->addWidget(scroll, 1);
    copySelectionOnCopyKey(panel, outputs, [self](const QString& text) {
        if (self && self->hooks.pasteboard) self->hooks.pasteboard->setPlainText(text);
    });

    if (autoCopied) {
        auto* footer = new QWidget(panel);
        auto* f = row(footer, 6, {20, 10, 20, 10});
        f->addWidget(label(QString::fromUtf8("\u2714"), 11, 400, QNColors::accent(panel), footer));
        f->addWidget(label(QString::fromUtf8("Copied to clipboard \u2014 press Esc to dismiss and paste"), 11, 400,
                           QNColors::textMuted(panel), footer));
        f->addStretch();
        v->addWidget(footer);
    }

    m_previewPanel = panel;
    // The top edge stays where it was first placed; the panel grows or shrinks downwards with its content.
    const QRect first = panelFrame(screen, 200);
    auto refit = [panel, scroll, body, result, first, maxHeight, v] {
        v->activate();
        // The height of everything around the scroll area: header, divider and footer. It is the
        // layout's total hint less the share of the scroll area, so a total of 290 with a scroll
        // hint of 200 gives 90.
        const int chrome = v->sizeHint().height() - scroll->sizeHint().height();
        // A long result scrolls inside itself (its page keeps the wheel), so the panel never hides its end.
        const int room = std::max(1, maxHeight - chrome - (body->sizeHint().height() - result->height()));
        // A new limit can change the view's height and so bring on another refit. Setting it only
        // when it differs lets that chain come to an end.
        if (result->maxHeight() != room) result->setMaxHeight(room);
        const int wanted = chrome + body->sizeHint().height();
        // Continuing those numbers, 90 + 400 = 490 stays below 800, so the panel is 490 high and
        // the limit does not come into play.
        const int hgt = std::min(wanted, maxHeight);
        panel->setFixedHeight(hgt);
        panel->setGeometry(first.x(), first.y(), first.width(), hgt);
    };
    placeFitted(panel, first, outputs, refit);
    panel->present(panel->geometry(), false);
    // Measured once more after the panel is shown, when its widgets have their final style and
    // width.
    refit();
}

// --- version picker ------------------------------------------------------------------------------------------------

void AIActionPanelWindows::showVersionPicker(const QStringList& versions, bool hadSelection,
                                             const std::optional<ClipboardSnapshot>& savedClipboard,
                                             bool retainClipboardResult) {
    // A picker still open is reported through versionCancelled, so the run that opened it gets its
    // ending before the new picker appears.
    abandon(m_versionPanel);
    const QRect screen = available();
    auto* panel = new AIInputPanelWindow(panelWidth);
    panel->setObjectName(QStringLiteral("versionPanel"));
    QVBoxLayout* v = panel->contentLayout();
    // The cards, the refresh step and the buttons all share this one object, so a tap on a card is
    // seen by whichever button is pressed next. It lives as long as one of those closures does.
    auto selection = std::make_shared<VersionSelection>(int(versions.size()));

    auto* header = new QWidget(panel);
    auto* h = row(header, 8, {20, 14, 20, 10});
    h->addWidget(label(sparkles, 14, 500, QNColors::accent(panel), header));
    h->addWidget(label(QStringLiteral("Choose a response"), 14, 500, QNColors::text(panel), header));
    h->addStretch();
    h->addWidget(label(QStringLiteral("%1 versions").arg(versions.size()), 11, 400, QNColors::textDim(panel), header));
    v->addWidget(header);
    v->addWidget(divider(panel));

    auto* scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The kit's slim bar, shown when the cards scroll: a card's answer page keeps the wheel at its own end.
    HaldenScrollInjector::configure(scroll);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget(scroll);
    auto* cardsLayout = new QVBoxLayout(list);
    cardsLayout->setContentsMargins(14, 10, 14, 10);
    cardsLayout->setSpacing(8);
    scroll->setWidget(list);
    v->addWidget(scroll, 1);
    v->addWidget(divider(panel));

    auto* footer = new QWidget(panel);
    auto* f = row(footer, 12, {20, 10, 20, 10});
    auto* cancel = plainButton(QStringLiteral("Cancel"), 12, 400, QNColors::textMuted(panel), footer);
    auto* copy = plainButton(QStringLiteral("Copy"), 12, 400, QNColors::textMuted(panel), footer);
    copy->setObjectName(QStringLiteral("copy"));
    auto* use = filledButton(QStringLiteral("Use Selected"), footer);
    use->setObjectName(QStringLiteral("use"));
    f->addWidget(cancel);
    f->addStretch();
    f->addWidget(copy);
    f->addWidget(use);
    v->addWidget(footer);

    // Brings the cards and buttons in line with the selection. The card list sits behind a shared
    // pointer because every card's callback holds its own copy of this lambda: the copy in the
    // first card must also see the cards added later. Passing a card registers it first; calling
    // without one only refreshes.
    auto refresh = [selection, copy, use, cards = std::make_shared<QList<VersionCard*>>()](VersionCard* add = nullptr) {
        if (add) cards->append(add);
        // With nothing selected the comparison is false for every index, so no card is marked.
        for (int i = 0; i < cards->size(); ++i) (*cards)[i]->setSelected(selection->selected() == i);
        // Without a usable choice Copy disappears, while Use Selected stays in view but disabled.
        copy->setVisible(selection->canUse());
        use->setEnabled(selection->canUse());
    };
    // The height limit handed to each card's answer view, whatever the size of the screen. A
    // longer version scrolls within its card.
    const int cardMax = 240;
    QList<AIOutputView*> outputs;
    for (int i = 0; i < versions.size(); ++i) {
        auto* card = new VersionCard(i, versions[i], cardMax, [selection, refresh](int index) {
            selection->select(index);
            refresh();
        }, list);
        cardsLayout->addWidget(card);
        outputs.append(card->output());
        refresh(card);
    }
    cardsLayout->addStretch();

    QPointer<AIActionPanelWindows> self(this);
    auto done = std::make_shared<bool>(false);
    // Returns true only to the first caller. Callers report their outcome only on true, so a
    // second click or an Escape during the closing animation reports nothing.
    auto finish = [self, panel, done] {
        if (*done) return false;
        *done = true;
        if (self) dismiss(self->m_versionPanel, panel);
        else panel->animateDismiss();
        return true;
    };
    // Leaving without a paste gives the user's clipboard back, unless they copied a version: that one stays.
    auto copied = std::make_shared<bool>(false);
    auto cancelled = [self, hadSelection, savedClipboard, copied] {
        // The copied flag is read when the picker is left and not when this closure is made, so a
        // copy made at any moment before that counts. The hook then gets nullopt and has no old
        // clipboard content to put back over the copied version.
        if (self && self->hooks.versionCancelled)
            self->hooks.versionCancelled(hadSelection, *copied ? std::nullopt : savedClipboard);
    };
    auto onCancel = [finish, cancelled] {
        if (finish()) cancelled();
    };
    connect(cancel, &QPushButton::clicked, panel, onCancel);
    panel->onEscape = onCancel;
    // `cancelled` is passed here and not onCancel. unlessAnswered() sets the shared flag before
    // calling, so onCancel would get false from finish() and the cancellation would be lost.
    panel->onAbandon = unlessAnswered(done, cancelled);
    // Copying leaves the picker open, so the user can still choose a version or cancel. Only after
    // a real write to the clipboard is the flag set.
    connect(copy, &QPushButton::clicked, panel, [self, selection, versions, copied] {
        if (!selection->canUse() || !self || !self->hooks.pasteboard) return;
        // The selected index may be read only after canUse() has said yes. The list is captured by
        // value, so the index still fits after the caller's list is gone.
        self->hooks.pasteboard->setPlainText(versions[*selection->selected()]);
        *copied = true;
    });
    // Part of a version copied with Ctrl+C counts like the Copy button: cancelling afterwards
    // leaves it on the clipboard.
    copySelectionOnCopyKey(panel, outputs, [self, copied](const QString& text) {
        if (!self || !self->hooks.pasteboard) return;
        self->hooks.pasteboard->setPlainText(text);
        *copied = true;
    });
    connect(use, &QPushButton::clicked, panel, [self, selection, versions, finish, hadSelection, savedClipboard,
                                                retainClipboardResult] {
        if (!selection->canUse()) return;
        // The text is copied out before finish() starts taking the panel down, so the hook works
        // with a value that does not depend on the picker.
        const QString chosen = versions[*selection->selected()];
        // finish() stands first in the condition, so the picker closes even when no hook is set.
        // The saved clipboard and both flags are handed on as they were received.
        if (finish() && self && self->hooks.versionChosen)
            self->hooks.versionChosen(chosen, hadSelection, savedClipboard, retainClipboardResult);
    });
    for (auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), panel), &QShortcut::activated, use, [use] {
            if (use->isEnabled()) use->click();
        });

    m_versionPanel = panel;
    // The cards scroll when the panel would pass 80 % of the screen; the footer stays in view.
    const QRect first = panelFrame(screen, 480);
    const int maxHeight = maxPanelHeight(screen);
    auto refit = [panel, scroll, list, first, maxHeight, v] {
        // Measures the parts around the cards as the preview does, but here the outer area scrolls
        // and not a single view. With 120 around it and a limit of 800, cards of 300 give a panel
        // of 420, while cards of 900 give 800 and leave 680 of them in view.
        v->activate();
        const int chrome = v->sizeHint().height() - scroll->sizeHint().height();
        const int hgt = std::min(chrome + list->sizeHint().height(), maxHeight);
        panel->setFixedHeight(hgt);
        panel->setGeometry(first.x(), first.y(), first.width(), hgt);
    };
    placeFitted(panel, first, outputs, refit);
    panel->present(panel->geometry(), true);
}

// --- clarifying questions ------------------------------------------------------------------------------------------

void AIActionPanelWindows::runQuestionFlow(QuestionFlowRequest request) {
    // The reply may arrive after this object is gone; the callback then drops it. The request is
    // captured by value for the same reason, as the parameter ends with this call.
    QPointer<AIActionPanelWindows> self(this);
    auto provider = request.provider;
    provider->complete(request.questionPromptBase + questionInstruction(), request.inputText,
                       [self, request](std::expected<QString, AIFailure> reply) {
                           if (!self) return;
                           if (!reply) {
                               // A failed call ends the flow here: the hook gets the request
                               // together with the failure, and no question is shown.
                               if (self->hooks.failQuestions) self->hooks.failQuestions(request, reply.error());
                               return;
                           }
                           // A reply that is not a JSON array of strings gives an empty list.
                           // askQuestions() then finishes at once, so the action still runs, only
                           // without extra answers.
                           const QStringList questions = StructuredAnswers::parseQuestions(*reply);
                           if (self->hooks.hud) self->hooks.hud->hide();
                           self->askQuestions(request, questions, {});
                       });
}

// One step of the flow: it shows the first remaining question, and the answer calls this again
// with one question fewer. No member holds the progress; the remaining questions and the answers
// travel in the arguments, and each bar's closures keep their own copies.
void AIActionPanelWindows::askQuestions(const QuestionFlowRequest& request, QStringList remaining, Answers answers) {
    if (remaining.isEmpty()) {
        // The prompt is extended on a copy, because the request passed in is const and is shared
        // with the callbacks of the flow.
        QuestionFlowRequest final = request;
        final.enrichedPrompt += requirementsBlock(answers);
        if (hooks.finishQuestions) hooks.finishQuestions(final);
        return;
    }
    const QString question = remaining.first();
    QPointer<AIActionPanelWindows> self(this);
    auto onAnswer = [self, request, remaining, answers](const QString& answer) {
        if (!self) return;
        Answers more = answers;
        more.append({remaining.first(), answer});
        // With A answered and B and C remaining, an answer to B calls this with C alone and the
        // answers to A and B.
        self->askQuestions(request, remaining.mid(1), more);
    };
    // Skip (and Escape) drop the remaining questions and still run the action.
    auto onSkip = [self, request, answers] {
        // The empty list leads straight into the finishing branch above, with the answers given so
        // far.
        if (self) self->askQuestions(request, {}, answers);
    };
    // Replacing or closing the bar from outside is not the same as Skip: the flow is cancelled and
    // finishQuestions is not called.
    auto onAbandon = [self, request] {
        if (self && self->hooks.cancelQuestions) self->hooks.cancelQuestions(request);
    };
    // Each answer moves one question from one list to the other, so the total stays the same
    // throughout. With one answered and two remaining, the index is 1 and the total 3.
    showQuestionBar(question, int(answers.size()), int(answers.size() + remaining.size()), onAnswer, onSkip,
                    onAbandon);
}

void AIActionPanelWindows::showQuestionBar(const QString& question, int questionIndex, int totalQuestions,
                                           std::function<void(const QString&)> onAnswer, std::function<void()> onSkip,
                                           std::function<void()> onAbandon) {
    // Within a flow this finds the slot empty, because answering or skipping has already cleared
    // it through dismiss(). Only a bar that is still waiting, for instance one from another flow,
    // is cancelled here.
    abandon(m_questionPanel);
    auto* panel = new AIInputPanelWindow(panelWidth);
    panel->setObjectName(QStringLiteral("questionPanel"));
    auto* content = new QWidget(panel);
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 20, 0, 20);
    v->setSpacing(0);

    auto* header = new QWidget(content);
    auto* h = row(header, 6, {20, 12, 20, 6});
    h->addWidget(label(sparkles, 12, 500, QNColors::accent(panel), header));
    QLabel* counter = label(questionCounter(questionIndex, totalQuestions), 11, 500, QNColors::textDim(panel), header);
    counter->setObjectName(QStringLiteral("counter"));
    h->addWidget(counter);
    h->addStretch();
    auto* skip = plainButton(QStringLiteral("Skip"), 11, 500, QNColors::textDim(panel), header);
    h->addWidget(skip);
    v->addWidget(header);
    QLabel* text = label(question, 13, 400, QNColors::textMuted(panel), content);
    text->setObjectName(QStringLiteral("question"));
    // A long question wraps, so the height of the bar differs from question to question and is
    // measured anew by fitPanel() below.
    text->setWordWrap(true);
    text->setContentsMargins(20, 0, 20, 8);
    v->addWidget(text);
    v->addWidget(divider(content));
    QLineEdit* field = answerField(QString::fromUtf8("Type your answer\u2026"), panel);
    v->addWidget(fieldRow(QString::fromUtf8("\u2336"), QNColors::textDim(panel), field, content));
    panel->contentLayout()->addWidget(content);

    QPointer<AIActionPanelWindows> self(this);
    auto done = std::make_shared<bool>(false);
    // Returns true once per bar, which keeps Return, Skip and Escape from moving the flow on twice
    // while the bar is closing.
    auto finish = [self, panel, done] {
        if (*done) return false;
        *done = true;
        if (self) dismiss(self->m_questionPanel, panel);
        else panel->animateDismiss();
        return true;
    };
    connect(field, &QLineEdit::returnPressed, panel, [finish, field, onAnswer] {
        // finish() has to come before onAnswer, since onAnswer may open the next bar in the same
        // slot. In the other order the new bar would abandon this one and cancel the flow.
        if (finish()) onAnswer(submittedAnswer(field->text()));
    });
    auto skipped = [finish, onSkip] {
        if (finish()) onSkip();
    };
    // The button and Escape share one closure, so both keep the answers given so far and ask
    // nothing more.
    connect(skip, &QPushButton::clicked, panel, skipped);
    panel->onEscape = skipped;
    panel->onAbandon = unlessAnswered(done, onAbandon);
    m_questionPanel = panel;
    fitPanel(panel, panelFrame(available(), 120));
    panel->present(panel->geometry(), true);
    // The field gets the focus for each new bar, so a series of questions can be answered without
    // touching the mouse.
    field->setFocus();
}

// The answer views' web engine starts while the answer is on its way, as the palette's chat does.
void AIActionPanelWindows::prepareAnswer() { AIOutputView::prepareWebEngine(); }

// Ends whatever is open through abandon(), so runs waiting for an answer are told that it will not
// come. The loop goes over the addresses of the slots because abandon() has to clear the member
// itself and not a copy; empty slots are passed over.
void AIActionPanelWindows::closeAll() {
    for (auto* slot : {&m_inputPanel, &m_largeContentPanel, &m_previewPanel, &m_versionPanel, &m_questionPanel})
        abandon(*slot);
}
