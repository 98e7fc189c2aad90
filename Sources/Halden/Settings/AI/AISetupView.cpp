/*
 * Shows the AI setup page and keeps no settings state of its own: what it displays is read from
 * one AISetupModel, and user actions go back as calls on that model. The model's change signal
 * runs a full refresh, which rewrites labels in place but rebuilds paste buttons and grid tiles
 * only when their content differs. The connect and edit pages are driven by model requests too: a
 * request opens the page, and closing the page clears the request. The widgets must be built
 * before the first refresh, because the refresh code uses them without null checks.
 */
#include "Halden/Settings/AI/AISetupView.h"

#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/AI/ConnectProviderSheet.h"
#include "Halden/Settings/AI/EditProviderSheet.h"
#include "Halden/Settings/AI/ModelPicker.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "Halden/Settings/AI/ProviderGlyph.h"
#include "Halden/Settings/AI/ProviderTile.h"
#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformRegistry.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The input row of the paste field: key symbol, masked field, "Paste".
class PasteRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Draws the chrome behind the row; the key symbol, field and button are child widgets and
    // paint on top of it afterwards.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QNPaint::glassChrome(p, QRectF(rect()), QNLayout::inputCorner, 0.5, this);
    }
};

} // namespace

// Delegates to the constructor below with the shared instances; that one takes them as parameters,
// so a caller can supply others.
AISetupView::AISetupView(QWidget* parent)
    : AISetupView(ConfigManager::shared(), KeychainManager::shared(), ChatGPTAccount::shared(), OpenRouterSignIn::shared(), parent) {}

// The model stores these four as references, so they must outlive the view. The model itself is a
// child of the view and exists before build() runs, which connects widgets to it.
AISetupView::AISetupView(ConfigManager& config, KeychainManager& keychain, ChatGPTAccount& account, OpenRouterSignIn& openRouter,
                         QWidget* parent)
    : QWidget(parent), m_model(new AISetupModel(config, keychain, account, openRouter, this)) {
    build();
    connect(m_model, &AISetupModel::changed, this, &AISetupView::refresh);
    // The sheet follows the model's request through connectingChanged below; its item reaches
    // buildConnectPage, so the page is made from the request and not from the model's current
    // state.
    m_connectPresenter = qnSheet<ConnectRequest>(this, 520, 560, {}, [this](const ConnectRequest& r) { return buildConnectPage(r); });
    // The first callback clears the edit request when the sheet closes, so the model does not go
    // on naming a provider whose page is gone.
    m_editPresenter = qnSheet(this, 520, 580, [this] { m_model->setEditingProviderId(std::nullopt); }, [this] { return buildEditPage(); });
    connect(m_model, &AISetupModel::connectingChanged, this, [this] { m_connectPresenter->setItem(m_model->connecting()); });
    // The way back: when the sheet loses its item, the model's request is cleared as well. The
    // check on connecting() stops the echo when the model cleared the request first and setItem
    // caused this signal.
    connect(m_connectPresenter, &QNItemPresentedBase::itemChanged, this, [this] {
        if (!m_connectPresenter->item() && m_model->connecting()) m_model->setConnecting(std::nullopt);
    });
    connect(m_model, &AISetupModel::editingProviderIdChanged, this,
            [this] { m_editPresenter->setPresented(m_model->editingProviderId().has_value()); });
    // The signal only reports later changes, so the initial state has to be pulled once here.
    refresh();
}

void AISetupView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    // Active model.
    auto* card = new QNSettingsCard;
    auto* trailing = new QWidget;
    m_activeTrailing = new QHBoxLayout(trailing);
    m_activeTrailing->setContentsMargins(0, 0, 0, 0);
    m_activeTrailing->setSpacing(8);
    m_fastBadge = new ProviderBadge(ProviderBadge::Kind::fast, trailing);
    m_picker = new ModelPicker(QString(), 260, trailing);
    m_picker->setAccessibleName(QStringLiteral("Change Active Model"));
    // The group id that the picker hands back is used as the provider id of the new default.
    m_picker->setOnPick([this](const QString& group, const QString& model) { m_model->selectDefault(group, model); });
    m_activeTrailing->addWidget(m_fastBadge);
    m_activeTrailing->addWidget(m_picker);
    m_activeRow = card->addRow(new QNSettingsRow(QStringLiteral("sparkles"), std::nullopt, QString(), QString(), trailing));
    column->addWidget(card);

    // Connect section.
    auto* section = new QVBoxLayout;
    section->setSpacing(10);
    section->addWidget(new QNSectionLabel(QStringLiteral("Connect a Provider")));

    auto* pasteRow = new PasteRow;
    auto* pasteLayout = new QHBoxLayout(pasteRow);
    pasteLayout->setContentsMargins(10, 6, 10, 6);
    pasteLayout->setSpacing(8);
    auto* key = new QNSymbolButton(QStringLiteral("key.fill"), 13, QNColors::textMuted);
    // A button class used purely as an icon: clicks pass through it and Tab skips it.
    key->setAttribute(Qt::WA_TransparentForMouseEvents);
    key->setFocusPolicy(Qt::NoFocus);
    m_pasteField = new BareLineEdit;
    m_pasteField->setEchoMode(QLineEdit::Password);
    m_pasteField->setPlaceholderText(QStringLiteral("Paste any API key"));
    m_pasteField->setAccessibleName(QStringLiteral("Paste any API key"));
    feedbackPrivate(m_pasteField, true);
    // Return and Enter are caught in eventFilter() below.
    m_pasteField->installEventFilter(this);
    // textEdited fires for user edits only, not for setText(), so refreshPaste() can write the
    // model's text into the field without calling setPastedKey() again.
    connect(m_pasteField, &QLineEdit::textEdited, m_model, &AISetupModel::setPastedKey);
    auto* paste = new AccentTextButton(QStringLiteral("Paste"));
    connect(paste, &QAbstractButton::clicked, this, [this] {
        QString text;
        // Prefers the platform's pasteboard service when one is registered and falls back to Qt's
        // clipboard. The text goes to the model, not into the field; the field picks it up from
        // pastedKey() on refresh.
        if (const auto board = PlatformRegistry::shared().get<Pasteboard>()) text = board->plainText();
        else text = QGuiApplication::clipboard()->text();
        m_model->pasteFromClipboard(text);
    });
    pasteLayout->addWidget(key);
    pasteLayout->addWidget(m_pasteField, 1);
    pasteLayout->addWidget(paste);
    section->addWidget(pasteRow);

    // Holds the message and the provider choices together, so hiding this widget for an empty
    // message hides the buttons too.
    m_pasteLine = new QWidget;
    auto* line = new QHBoxLayout(m_pasteLine);
    line->setContentsMargins(4, 0, 0, 0);
    line->setSpacing(8);
    m_pasteMessage = new QNLabel(QString(), QNFonts::system(11), QNColors::textMuted);
    m_pasteMessage->setWordWrap(true);
    line->addWidget(m_pasteMessage, 1);
    m_pasteButtons = new QHBoxLayout;
    m_pasteButtons->setSpacing(6);
    line->addLayout(m_pasteButtons);
    section->addWidget(m_pasteLine);

    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(10);
    section->addWidget(m_grid);

    m_more = new AccentTextButton(QStringLiteral("More Providers"));
    connect(m_more, &QAbstractButton::clicked, this, [this] { m_model->setShowsMoreProviders(!m_model->showsMoreProviders()); });
    auto* moreRow = new QHBoxLayout;
    moreRow->addWidget(m_more);
    moreRow->addStretch(1);
    section->addLayout(moreRow);

    m_error = new QNLabel(QString(), QNFonts::system(11), QNSystemColors::red);
    m_error->setWordWrap(true);
    section->addWidget(m_error);
    m_footnote = new QNSettingsFooterText(QString());
    section->addWidget(m_footnote);
    m_chatGPTNote = new QNSettingsFooterText(QString());
    section->addWidget(m_chatGPTNote);
    column->addLayout(section);

    // Advanced: the client id that the ChatGPT sign-in registers with (none is built in).
    auto* advanced = new QNSettingsCard;
    // The stored id is read once, here. refresh() does not write this field, so typing in it is
    // not disturbed when the edit changes the model.
    m_chatGPTClientId = new QNSettingsTextField(QStringLiteral("key"), std::nullopt, QStringLiteral("ChatGPT Client ID"),
                                                QStringLiteral("Not set"), true, AISetupModel::chatGPTClientId(), 260);
    m_chatGPTClientId->field()->setAccessibleName(QStringLiteral("ChatGPT Client ID"));
    connect(m_chatGPTClientId, &QNSettingsTextField::textEdited, m_model, &AISetupModel::setChatGPTClientId);
    advanced->addRow(m_chatGPTClientId);
    auto* advancedContent = new QWidget;
    auto* advancedColumn = new QVBoxLayout(advancedContent);
    advancedColumn->setContentsMargins(0, 0, 0, 0);
    advancedColumn->setSpacing(0);
    advancedColumn->addWidget(advanced);
    advancedColumn->addWidget(new QNSettingsFooterText(QStringLiteral(
        "The OAuth client ID that OpenAI issued for this application. Sign in with ChatGPT is offered only while one is set.")));
    column->addWidget(new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("aiSetup"), advancedContent));
}

void AISetupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; skipping them keeps the model from repeating its key loading and probes each time.
    if (!event->spontaneous()) m_model->appear();
}

void AISetupView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Most resize steps leave the column count as it was, so the tile states are not computed
    // again for each of them.
    if (gridColumns() != m_columns) refreshGrid();
}

bool AISetupView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pasteField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Passing true asks for a single match to be opened at once. Returning true consumes
            // the key, so it reaches neither the field nor a default button of the surrounding
            // window.
            m_model->detectPastedKey(true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AISetupView::refresh() {
    refreshActiveModel();
    refreshPaste();
    refreshGrid();
    m_more->setText(m_model->showsMoreProviders() ? QStringLiteral("Fewer Providers") : QStringLiteral("More Providers"));
    m_more->setTrailingSymbol(m_model->showsMoreProviders() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    m_error->setText(m_model->connectError().value_or(QString()));
    m_error->setVisible(m_model->connectError().has_value());
    m_footnote->label()->setText(m_model->footnote());
    const QString note = m_model->chatGPTSignInNote();
    m_chatGPTNote->label()->setText(note);
    m_chatGPTNote->setVisible(!note.isEmpty());
}

// With no model to offer (none) the picker is hidden; in the noActive case it stays visible so
// that one can be chosen. The fast badge needs an active model as well as the model's consent.
void AISetupView::refreshActiveModel() {
    const auto which = m_model->activeModelCase();
    m_activeRow->label()->titleLabel()->setText(m_model->activeModelTitle());
    if (auto* subtitle = m_activeRow->label()->subtitleLabel()) subtitle->setText(m_model->activeModelSubtitle());
    m_picker->setVisible(which != AISetupModel::ActiveModelCase::none);
    m_picker->setLabel(m_model->activeModelLabel());
    m_picker->setGroups(m_model->modelGroups(), m_model->modelSelection());
    m_fastBadge->setVisible(which == AISetupModel::ActiveModelCase::active && m_model->showsFastBadge());
}

void AISetupView::refreshPaste() {
    // Written only on a difference, because setText() moves the cursor to the end and drops the
    // undo history, which would disrupt typing in the middle of a key.
    if (m_pasteField->text() != m_model->pastedKey()) m_pasteField->setText(m_model->pastedKey());
    const QString message = m_model->pasteMessage();
    m_pasteLine->setVisible(!message.isEmpty());
    m_pasteMessage->setText(message);
    // Rebuilt only when the matches change: other refreshes leave the buttons (and a focused one) alone.
    if (m_model->pasteMatches() == m_pasteChoiceKinds) return;
    m_pasteChoiceKinds = m_model->pasteMatches();
    for (QAbstractButton* b : std::as_const(m_pasteChoices)) {
        m_pasteButtons->removeWidget(b);
        b->hide();
        // Deletion is deferred because a click on one of these buttons can lead back here through
        // the model's change signal while that button is still emitting.
        b->deleteLater();
    }
    m_pasteChoices.clear();
    for (const AIProviderKind& kind : m_model->pasteMatches()) {
        auto* choice = new QNSettingsAccentButton(kind.name());
        // The kind is captured by value: the loop variable refers into the model's list, which can
        // change before the click.
        connect(choice, &QAbstractButton::clicked, this, [this, kind] { m_model->openPasteSheet(kind); });
        m_pasteButtons->addWidget(choice);
        m_pasteChoices.append(choice);
    }
}

int AISetupView::gridColumns() const {
    // Columns of at least 180 points; 220 leaves a provider's name and its "ACTIVE" badge room on one line.
    const int width = std::max(this->width(), 220);
    // Each column takes 220 points plus a 10-point gap, and the added 10 makes up for the last
    // column having no gap. At 449 points 459 / 230 gives 1 column, at 450 it gives 2, at 680 it
    // gives 3.
    return std::max(1, (width + 10) / (220 + 10));
}

void AISetupView::refreshGrid() {
    // Tiles are rebuilt only when what they show changed, so a hovered tile keeps its state across refreshes.
    const QList<GridTile> tiles = m_model->gridTiles();
    QList<ProviderTile::State> states;
    QString signature;
    for (const GridTile& t : tiles) {
        const ProviderTile::State s{t.kind, m_model->tileTitle(t), m_model->tileStatus(t), m_model->tileIsConnected(t),
                                    m_model->tileIsActiveModel(t), m_model->tileOffersPasteKey(t)};
        states.append(s);
        // One text record per tile, in grid order, so a reordering also counts as a change. An
        // unconfigured tile titled T that shows its method ends in "|T|1||0|0|0;". A newly
        // displayed property must be added here, or its change will not redraw the tile.
        signature += QStringLiteral("%1|%2|%3|%4|%5|%6|%7;").arg(t.id(), s.title).arg(int(s.status.kind)).arg(s.status.text)
                         .arg(s.isConnected).arg(s.isActiveModel).arg(s.offersPasteKey);
    }
    const int columns = gridColumns();
    if (signature == m_tilesSignature && columns == m_columns) return;
    m_tilesSignature = signature;
    // resizeEvent() compares against this value, so it must always be the count that the tiles
    // were laid out with.
    m_columns = columns;
    for (ProviderTile* tile : std::as_const(m_tiles)) {
        // Out of the layout and out of sight now; deleted once the event that got here has finished.
        m_gridLayout->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        auto* tile = new ProviderTile(states[i], m_grid);
        // A copy for the click handlers, since the local tile list is gone by the time they run.
        const GridTile grid = tiles[i];
        connect(tile, &ProviderTile::selected, this, [this, grid] { m_model->selectTile(grid); });
        connect(tile, &ProviderTile::cancelRequested, this, [this, grid] { m_model->cancelTileSignIn(grid); });
        connect(tile, &ProviderTile::pasteKeyRequested, this, [this] { m_model->pasteKeyInstead(); });
        // Fills row by row: with 3 columns, tile 4 lands in row 1, column 1.
        m_gridLayout->addWidget(tile, int(i / columns), int(i % columns));
        m_tiles.append(tile);
    }
    // Columns in use share the width equally. The others go back to 0, since a grid layout keeps
    // old stretch factors: after shrinking from 3 columns to 2, the empty third would still claim
    // its share.
    for (int c = 0; c < 6; ++c) m_gridLayout->setColumnStretch(c, c < columns ? 1 : 0);
}

QWidget* AISetupView::buildConnectPage(const ConnectRequest& request) {
    // The sheet only reports the entry and key; storing them is left to the model's connect().
    auto* page = new ConnectProviderSheet(request.kind, request.key, [this](const AIProviderEntry& entry, const QString& key) {
        m_model->connect(entry, key);
    });
    m_connectPage = page;
    return page;
}

QWidget* AISetupView::buildEditPage() {
    // This sheet carries no item, so the provider is looked up when the page is built. If no id is
    // set or its provider no longer exists, a blank widget stands in, as the presenter still
    // expects a page.
    const auto id = m_model->editingProviderId();
    const auto entry = id ? m_model->provider(*id) : std::nullopt;
    if (!entry) return new QWidget;
    auto* page = new EditProviderSheet(*m_model, *entry);
    m_editPage = page;
    return page;
}
