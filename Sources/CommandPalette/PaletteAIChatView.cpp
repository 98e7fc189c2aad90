/*
 * Turns the model's chat transcript, loading flag and error into one visible exchange.
 * AIChatViewState::from reduces those three inputs to a question and a single state line, and
 * sync() then shows the widgets that match and hides the rest. The constructor builds the widgets
 * once, apart from the answer view, which sync() makes when the first answer arrives. Typing goes
 * the other way, from the field into the model's search text, so the model stays the one source
 * that sync() reads.
 */
#include "CommandPalette/PaletteAIChatView.h"

#include "CommandPalette/PaletteViewModel.h"
#include "CommandPalette/Views/AIOutputView.h"
#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

// Loading wins over an error, and an error over an answer, so a new request covers whatever the
// last one left. With the messages user "a", assistant "b", user "c" and isLoading set, the
// question is "c" and the line is thinking; "b" is not shown.
AIChatViewState AIChatViewState::from(const QList<AIChatMessage>& history, bool isLoading, const std::optional<QString>& error) {
    AIChatViewState s;
    auto last = [&](const QString& role) -> const AIChatMessage* {
        // Walks from the newest message back, so the first match is the latest one of that role.
        // The pointer refers into `history`, which outlives this call.
        for (auto it = history.crbegin(); it != history.crend(); ++it)
            if (it->role == role) return &*it;
        return nullptr;
    };
    if (const AIChatMessage* q = last(QStringLiteral("user"))) s.question = q->content;
    if (isLoading) {
        s.line = Line::thinking;
    } else if (error) {
        s.line = Line::error;
        s.text = *error;
    } else if (const AIChatMessage* a = last(QStringLiteral("assistant"))) {
        s.line = Line::answer;
        s.text = a->content;
    }
    return s;
}

// --- chat view ------------------------------------------------------------------------------------------------------

namespace {
class SymbolLabel : public QWidget {
public:
    SymbolLabel(const QString& symbol, qreal size, QNColorToken color, QWidget* parent)
        : QWidget(parent), m_symbol(symbol), m_size(size), m_color(color) {
        // Leaves two pixels round the symbol on each side: size 20 gives a 24 by 24 widget.
        setFixedSize(int(size) + 4, int(size) + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The colour token is resolved at paint time, so a repaint after a change of appearance
        // picks up the new colour.
        SymbolIcons::paint(p, rect(), m_symbol, m_size, m_color.resolve(this));
    }

private:
    QString m_symbol;
    qreal m_size;
    QNColorToken m_color;
};
} // namespace

PaletteAIChatView::PaletteAIChatView(PaletteViewModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("PaletteAIChatView"));
    feedbackPrivate(this, true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(56);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(20, 0, 20, 0);
    h->setSpacing(12);
    h->addWidget(new SymbolLabel(QStringLiteral("sparkles"), 20, QNColors::accent, header));
    m_field = new QLineEdit(header);
    m_field->setObjectName(QStringLiteral("AIChatFollowUpField"));
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_field->setFont(QNFonts::system(24));
    m_field->setPlaceholderText(placeholder);
    h->addWidget(m_field, 1);
    m_clear = new QToolButton(header);
    m_clear->setObjectName(QStringLiteral("AIChatClearButton"));
    m_clear->setAutoRaise(true);
    m_clear->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_clear->setCursor(Qt::ArrowCursor);
    h->addWidget(m_clear);
    v->addWidget(header);
    v->addWidget(new QNDivider(this));

    m_exchange = new QWidget(this);
    auto* ex = new QVBoxLayout(m_exchange);
    ex->setContentsMargins(18, 16, 18, 16);
    ex->setSpacing(12);
    m_question = new QNLabel(QString(), QNFonts::system(13, QFont::Medium), QNColors::textDim, m_exchange);
    m_question->setObjectName(QStringLiteral("AIChatQuestion"));
    m_question->setWordWrap(true);
    ex->addWidget(m_question);
    m_thinking = new QWidget(m_exchange);
    auto* th = new QHBoxLayout(m_thinking);
    th->setContentsMargins(0, 0, 0, 0);
    th->setSpacing(8);
    th->addWidget(new QNSpinner(16, 2, 80, m_thinking));
    th->addWidget(new QNLabel(QStringLiteral("Thinking…"), QNFonts::system(14), QNColors::textMuted, m_thinking));
    th->addStretch(1);
    ex->addWidget(m_thinking);
    m_error = new QWidget(m_exchange);
    auto* er = new QHBoxLayout(m_error);
    er->setContentsMargins(0, 0, 0, 0);
    er->setSpacing(6);
    er->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 13, QNSystemColors::red, m_error), 0, Qt::AlignTop);
    m_errorText = new QNLabel(QString(), QNFonts::system(14), QNSystemColors::red, m_error);
    m_errorText->setObjectName(QStringLiteral("AIChatError"));
    m_errorText->setWordWrap(true);
    er->addWidget(m_errorText, 1);
    ex->addWidget(m_error);
    // Made without a parent; adding it to the layout of m_exchange below gives it one, and with it
    // an owner.
    m_openSettings = new QNSettingsAccentButton(openSettingsTitle, QStringLiteral("gearshape"));
    m_openSettings->setObjectName(QStringLiteral("AIChatOpenSettings"));
    connect(m_openSettings, &QAbstractButton::clicked, this, &PaletteAIChatView::openAISettingsRequested);
    ex->addWidget(m_openSettings, 0, Qt::AlignLeft);
    v->addWidget(m_exchange);
    v->addWidget(new QNDivider(this));

    auto* foot = new QNLabel(footer, QNFonts::system(11), QNColors::textDim, this);
    foot->setObjectName(QStringLiteral("AIChatFooter"));
    foot->setContentsMargins(18, 8, 18, 8);
    v->addWidget(foot);

    // textEdited fires for the user's edits only, so the setText() in sync() does not come back
    // here and set the model again.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setSearchText(text); });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_model.setSearchText(QString());
        m_field->setFocus(Qt::OtherFocusReason);
    });
    // Gives the widgets their first texts, icon and visibility; until this runs the thinking,
    // error and settings parts are all unhidden.
    sync();
}

void PaletteAIChatView::sync() {
    // Setting the same text again would move the cursor to the end and drop the undo history in
    // the middle of typing, so it is set only when the model's text differs.
    if (m_field->text() != m_model.searchText()) m_field->setText(m_model.searchText());
    QPalette colours = m_field->palette();
    colours.setColor(QPalette::Text, QNColors::text.resolve(this));
    colours.setColor(QPalette::PlaceholderText, QNColors::textMuted.resolve(this));
    m_field->setPalette(colours);
    // The icon is a pixmap drawn in a fixed colour and scale, so it is made anew on each sync to
    // follow the theme and the screen.
    m_clear->setIcon(QIcon(SymbolIcons::pixmap(QStringLiteral("xmark.circle.fill"), 16, QNColors::textDim.resolve(this), devicePixelRatioF())));
    m_clear->setVisible(!m_model.searchText().isEmpty());

    const AIChatViewState state = AIChatViewState::from(m_model.aiChatHistory(), m_model.isAIChatLoading(), m_model.aiChatError());
    m_question->setText(state.question.value_or(QString()));
    m_question->setVisible(state.question.has_value());
    m_shown = state.line;
    m_thinking->setVisible(state.line == AIChatViewState::Line::thinking);
    if (state.line == AIChatViewState::Line::thinking) AIOutputView::prepareWebEngine(); // while the answer comes
    m_error->setVisible(state.line == AIChatViewState::Line::error);
    m_errorText->setText(state.line == AIChatViewState::Line::error ? state.text : QString());
    // Other errors show their text alone: settings would not help when a provider is already set
    // up.
    m_openSettings->setVisible(state.line == AIChatViewState::Line::error && m_model.aiChatNeedsProvider());
    if (state.line == AIChatViewState::Line::answer) {
        // The first answer creates the view and later ones reuse it. Content is set again only
        // when the text differs, so a sync for some other change does not render the same answer
        // twice.
        if (!m_answer) {
            m_answer = new AIOutputView(state.text, answerMaxHeight, 15, false, false, m_exchange);
            m_answer->setObjectName(QStringLiteral("AIChatAnswer"));
            connect(m_answer, &AIOutputView::heightChanged, this, &PaletteAIChatView::answerHeightChanged);
            // A press in the answer starts a selection there: the field's own ends, as in any window.
            connect(m_answer, &AIOutputView::pressed, m_field, &QLineEdit::deselect);
            // Appended after the thinking and error parts; those are hidden while an answer shows,
            // so it sits right below the question.
            static_cast<QVBoxLayout*>(m_exchange->layout())->addWidget(m_answer);
        } else if (m_answerText != state.text) {
            m_answer->setContent(state.text);
        }
        m_answerText = state.text;
    }
    // While the next question is pending the old answer view is hidden, not destroyed, and
    // m_answerText still names what it holds.
    if (m_answer) m_answer->setVisible(state.line == AIChatViewState::Line::answer);
    m_exchange->setVisible(state.question || state.line != AIChatViewState::Line::none);
}

bool PaletteAIChatView::copyAnswerSelection() {
    // A selection in the field takes precedence. False leaves the key to the field, as it does
    // when no answer is on screen.
    if (m_field->hasSelectedText() || !m_answer || !m_answer->isVisible()) return false;
    // The selection is delivered through a callback, so the clipboard is written there and not on
    // return. An empty selection leaves the clipboard as it was, yet the key still counts as
    // handled.
    m_answer->selectedText([](const QString& text) {
        if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    });
    return true;
}

// isVisibleTo() leaves the state of the chat's own ancestors out, so the question is reported even
// while the window is not shown.
QString PaletteAIChatView::questionText() const { return m_question->isVisibleTo(this) ? m_question->text() : QString(); }

QString PaletteAIChatView::errorText() const { return m_errorText->text(); }
