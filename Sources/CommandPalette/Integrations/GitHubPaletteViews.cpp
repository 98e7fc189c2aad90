/*
 * Builds the widgets for the two GitHub sub-views and handles Return in the commit one. The
 * sub-view objects hold the data: typing writes into the commit's message, sync() copies that
 * message back into the field, and Return reads the message, not the widget. No git command runs
 * here; a commit leaves as an action id posted to the GitHub module.
 */
#include "CommandPalette/Integrations/GitHubPaletteViews.h"

#include "CommandPalette/Integrations/GitHubModule.h"
#include "CommandPalette/PaletteSubViews.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QVBoxLayout>

namespace {

// The message field, its divider and the key footer under the "Commit & Push" header.
class CommitMessageView : public PaletteSubViewWidget {
public:
    CommitMessageView(GitHubCommitMessage& commit, QWidget* parent) : PaletteSubViewWidget(parent), m_commit(commit) {
        setObjectName(QStringLiteral("PaletteCommitMessageView"));
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        m_header = new PaletteSubViewHeader(QStringLiteral("checkmark.circle"), this);
        v->addWidget(m_header);
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("CommitMessageField"));
        m_field->setPlaceholderText(GitHubCommitMessage::placeholder);
        PaletteSubViewKit::styleField(m_field, 18);
        m_field->setTextMargins(18, 0, 18, 0);
        v->addWidget(m_field);
        v->addWidget(new QNDivider(this));
        auto* foot = new QNLabel(GitHubCommitMessage::footer, QNFonts::system(11), QNColors::textDim, this);
        foot->setContentsMargins(18, 8, 18, 10);
        v->addWidget(foot);
        // textEdited fires for the user's typing but not for setText, so sync() cannot feed its
        // own change back into the message.
        connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_commit.message = text; });
    }

    void sync() override {
        m_header->setTexts(QStringLiteral("Commit & Push"), m_commit.path());
        // setText moves the cursor to the end and clears the undo history, so it is skipped while
        // field and message agree.
        if (m_field->text() != m_commit.message) m_field->setText(m_commit.message);
        PaletteSubViewKit::colourField(m_field);
    }
    QLineEdit* field() const override { return m_field; }

private:
    // Written on each edit through this reference, so the sub-view object has to outlive the
    // widget.
    GitHubCommitMessage& m_commit;
    PaletteSubViewHeader* m_header;
    QLineEdit* m_field;
};

} // namespace

PaletteSubViewWidget* GitHubRepositoryActions::makeWidget(const PaletteSubViewHost& host, QWidget* parent) {
    auto* list = new PaletteSubViewRowList(host, QStringLiteral("chevron.left.forwardslash.chevron.right"), m_repository,
                                           QStringLiteral("Tab or Esc: back to repositories"), parent);
    list->setObjectName(QStringLiteral("PaletteGitHubSubCommandView"));
    return list;
}

bool GitHubCommitMessage::returnKey(const PaletteSubViewHost& host) {
    const QString text = message.trimmed();
    if (text.isEmpty()) return true; // git refuses an empty message: the field stays open
    host.dismiss();
    // With path /src/app and message " Fix typo " the id is "github.commit./src/app", a newline,
    // then "Fix typo"; route() in the wiring splits it again.
    host.post(GitHubModule::moduleId, actionPrefix + m_path + QLatin1Char('\n') + text);
    return true;
}

PaletteSubViewWidget* GitHubCommitMessage::makeWidget(const PaletteSubViewHost&, QWidget* parent) {
    return new CommitMessageView(*this, parent);
}
