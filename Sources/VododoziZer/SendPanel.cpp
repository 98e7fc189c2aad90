/*
 * Keeps a panel with a note, model choice, marked routes and status in step with the controller's
 * session. build() creates the widgets once, and sync() fills them from the session at
 * construction and after each change signal. Edits flow the other way: the note, the model menu
 * and Cancel write to the session, while sending goes to the controller. The m_syncing flag stops
 * the two directions from setting each other off.
 */
#include "VododoziZer/SendPanel.h"

#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "VododoziZer/Controller.h"
#include "VododoziZer/MarksLayer.h"
#include "VododoziZer/TextLimits.h"
#include "VododoziZer/ToolbarButtons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

namespace VododoziZer {

namespace {

// The label has no parent yet; the caller has to add it to a layout or set one.
QLabel* label(const QFont& font, const QColor& color) {
    auto* l = new QLabel;
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

void setTextColor(QLabel* l, const QColor& color) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
}

// The note's field: rounded, darker than the panel, with a faint outline.
class NoteArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, Palette::field());
        p.strokePath(path, QPen(OverlayColors::white(0.1), 1));
    }
};

// The note's editor. A tab character has no use in a note: Tab and Ctrl+Tab move the focus on, with Shift back.
class NoteEditor : public QPlainTextEdit {
public:
    NoteEditor() { setTabChangesFocus(true); }

protected:
    bool event(QEvent* event) override {
        // The widget moves the focus on a plain Tab itself; Ctrl+Tab it would pass to the text.
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Shift+Tab normally arrives as Key_Backtab, so both keys are checked.
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && (key->modifiers() & Qt::ControlModifier)) {
                // True moves forward: Ctrl+Tab goes to the next widget, Ctrl+Shift+Tab to the
                // previous one, whichever of the two keys it arrives as.
                focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                // Marks the key as handled, so the editor does not put a tab into the text.
                return true;
            }
        }
        return QPlainTextEdit::event(event);
    }
};

} // namespace

// Holds the controller by reference, so the controller must outlive the panel. build() has to run
// before the first sync(), which uses all the widgets.
SendPanel::SendPanel(FeedbackController& controller, QWidget* parent) : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("feedbackSendPanel"));
    setFixedWidth(340);
    build();
    connect(&m_controller.session(), &FeedbackSession::changed, this, [this] { sync(); });
    sync();
}

void SendPanel::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    m_followUp = label(QNFonts::system(12, QFont::DemiBold), OverlayColors::white(0.6));
    column->addWidget(m_followUp);

    m_noteArea = new NoteArea;
    m_noteArea->setFixedHeight(88);
    auto* noteLayout = new QVBoxLayout(m_noteArea);
    noteLayout->setContentsMargins(4, 6, 4, 6);
    m_note = new NoteEditor;
    m_note->setFrameShape(QFrame::NoFrame);
    m_note->setFont(QNFonts::system(13));
    // The editor is kept clear, here and through the transparent Base colour below, so that the
    // rounded field painted by NoteArea shows behind the text.
    m_note->setBackgroundVisible(false);
    m_note->viewport()->setAutoFillBackground(false);
    m_note->document()->setDocumentMargin(1);
    QPalette notePalette = m_note->palette();
    notePalette.setColor(QPalette::Base, Qt::transparent);
    notePalette.setColor(QPalette::Text, OverlayColors::foreground());
    notePalette.setColor(QPalette::Highlight, OverlayColors::white(0.3));
    m_note->setPalette(notePalette);
    noteLayout->addWidget(m_note);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { noteEdited(); });
    m_placeholder = label(QNFonts::system(13), OverlayColors::white(0.4));
    // A child of the area but not in its layout, so it can lie over the editor at a fixed place.
    m_placeholder->setParent(m_noteArea);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents); // a click on it reaches the note
    m_placeholder->move(9, 6);
    column->addWidget(m_noteArea);

    m_modelRow = new QWidget;
    auto* modelLine = new QHBoxLayout(m_modelRow);
    modelLine->setContentsMargins(0, 0, 0, 0);
    modelLine->setSpacing(8);
    m_modelLabel = label(QNFonts::system(12), OverlayColors::white(0.6));
    m_model = new QNMenuButton({}, QVariant(), QNMenuButton::dropdownStyle());
    connect(m_model, &QNMenuButton::selectionEdited, this, [this](const QVariant& choice) {
        m_controller.session().setModel(choice.toString());
    });
    modelLine->addWidget(m_modelLabel);
    modelLine->addWidget(m_model);
    modelLine->addStretch(1);
    column->addWidget(m_modelRow);

    m_screensHeading = label(QNFonts::system(11), OverlayColors::white(0.45));
    column->addWidget(m_screensHeading);
    m_screens = new QVBoxLayout;
    m_screens->setSpacing(2);
    column->addLayout(m_screens);

    m_status = label(QNFonts::system(12), OverlayColors::white(0.7));
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new FeedbackTextButton(QString(), FeedbackTextButton::Style::ghost);
    // Changes the session's state and leaves the note's text alone here.
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_controller.session().setPanelOpen(false); });
    m_send = new FeedbackTextButton(QString(), FeedbackTextButton::Style::primary);
    connect(m_send, &QAbstractButton::clicked, this, [this] { send(); });
    // Reached with Tab from the note, as the model choice is; a click leaves the focus where it is.
    for (FeedbackTextButton* button : {m_cancel, m_send}) button->setFocusPolicy(Qt::TabFocus);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    column->addLayout(buttons);

    // Send's key command holds in the whole toolbar window while the panel is shown, whatever has the focus.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // Return and the keypad's Enter are different keys to Qt, hence two shortcuts. Both go
        // through send(), which checks the button's state.
        auto* shortcut = new QShortcut(keys, this, this, [this] { send(); }, Qt::WindowShortcut);
        // Holding the keys down does not send again and again.
        shortcut->setAutoRepeat(false);
    }
}

void SendPanel::noteEdited() {
    if (m_syncing) return;
    QString text = m_note->toPlainText();
    if (text.size() > noteLimit) {
        // setPlainText() puts the cursor back to the start, so its place is saved and then limited
        // to the new length: a cursor at 12 in a text cut to 10 ends up at 10.
        const int cursor = m_note->textCursor().position();
        text = prefixUTF16(text, noteLimit);
        // Without the blocker, setting the shortened text would call this method again from within
        // itself.
        const QSignalBlocker block(m_note);
        m_note->setPlainText(text);
        QTextCursor c = m_note->textCursor();
        c.setPosition(std::min(cursor, int(text.size())));
        m_note->setTextCursor(c);
    }
    // A change signal sent during setNote() would run sync() in the middle of typing; the flag
    // makes it return at once. That is why the placeholder is updated by hand below.
    m_syncing = true;
    m_controller.session().setNote(text);
    m_syncing = false;
    m_placeholder->setVisible(text.isEmpty());
}

void SendPanel::send() {
    // The shortcuts do not pass through the button, so its enabled state, set in sync(), is the
    // gate for them too.
    if (!m_send->isEnabled()) return;
    m_controller.send();
}

void SendPanel::sync() {
    if (m_syncing) return;
    m_syncing = true;
    const FeedbackSession& session = m_controller.session();
    const Strings& s = m_controller.strings();

    m_followUp->setVisible(session.followUpOf().has_value());
    if (session.followUpOf()) m_followUp->setText(s.followUp + QString::number(*session.followUpOf()));

    // Replaced just when it differs, because setPlainText() loses the cursor, the selection and
    // the undo history.
    if (m_note->toPlainText() != session.note()) {
        const QSignalBlocker block(m_note);
        m_note->setPlainText(session.note());
    }
    m_placeholder->setText(s.notePlaceholder);
    m_placeholder->adjustSize();
    m_placeholder->setVisible(session.note().isEmpty());

    const auto& config = session.config();
    // Without a config, or with one that offers no models, the row is hidden and its contents are
    // left as they were.
    const bool models = config && config->models;
    m_modelRow->setVisible(models);
    if (models) {
        m_modelLabel->setText(s.model);
        m_model->setAccessibleName(s.model); // the label beside it, for screen readers
        QList<QNOption> options;
        for (const QString& choice : config->models->choices) options.append({choice, choice});
        m_model->setOptions(options);
        // Until the session has a model of its own, the config's default is shown as selected.
        m_model->setSelection(session.model().value_or(config->models->defaultModel));
    }

    // Labels are reused by position: going from 3 routes to 5 adds two, going from 5 to 3 deletes
    // the last two. After that, label and route share an index.
    const QStringList routes = session.markedRoutes();
    m_screensHeading->setVisible(!routes.isEmpty());
    m_screensHeading->setText(s.screens.toUpper());
    while (m_routeLabels.size() > routes.size()) delete m_routeLabels.takeLast();
    while (m_routeLabels.size() < routes.size()) {
        m_routeLabels.append(label(QNFonts::monospaced(12), OverlayColors::foreground()));
        m_screens->addWidget(m_routeLabels.last());
    }
    for (qsizetype i = 0; i < routes.size(); ++i) {
        // 320 is the panel's 340 less its margins of 10 on both sides. A longer route loses its
        // middle, and the tooltip keeps it whole.
        m_routeLabels[i]->setText(m_routeLabels[i]->fontMetrics().elidedText(routes[i], Qt::ElideMiddle, 320));
        m_routeLabels[i]->setToolTip(routes[i]);
    }

    using Kind = FeedbackSession::Status::Kind;
    const auto& status = session.status();
    m_status->setVisible(status.has_value());
    if (status) {
        switch (status->kind) {
        case Kind::sending: m_status->setText(s.sending); break;
        case Kind::sent: m_status->setText(s.sent); break;
        case Kind::error: m_status->setText(status->message); break;
        }
        // Set for each status, as the label would otherwise stay red after an error was followed
        // by a new attempt.
        setTextColor(m_status, status->kind == Kind::error ? OverlayColors::errorRed() : OverlayColors::white(0.7));
    }
    m_cancel->setText(s.cancel);
    m_send->setText(s.send);
    // Follows the texts above, since the size hint is taken after they are set.
    m_cancel->setFixedWidth(m_cancel->sizeHint().width());
    m_send->setFixedWidth(m_send->sizeHint().width());
    // Off while sending and after a success; an error turns it on again, so the user can retry.
    m_send->setEnabled(!status || status->kind == Kind::error);
    m_syncing = false;
    // The height follows the rows now shown; the width stays fixed.
    adjustSize();
}

// Read from the tooltips, because the visible text may be shortened.
QStringList SendPanel::shownRoutes() const {
    QStringList out;
    for (QLabel* l : m_routeLabels) out.append(l->toolTip());
    return out;
}

void SendPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Typing goes to the note as soon as the panel appears.
    m_note->setFocus();
}

} // namespace VododoziZer
