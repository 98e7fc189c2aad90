/*
 * Shows one of five palette views over a shared model and routes keys, clicks and results between
 * them. A change in the model leads to syncFromModel(), which hosts the current sub view, chooses
 * the view to show, fills it, moves the focus and reports the size the window should take. Input
 * runs the other way: the fields, rows and keys change the model or run an item, and runItem()
 * decides whether that stays in the palette or closes it and posts an action through the
 * environment's callbacks. The order of checks in chooseView() ranks the views, and Return and Esc
 * follow the same ranking.
 */
#include "CommandPalette/PaletteContentView.h"

#include "CommandPalette/PaletteAIChatView.h"
#include "CommandPalette/PaletteCard.h"
#include "CommandPalette/PaletteDetailPane.h"
#include "CommandPalette/PaletteHints.h"
#include "CommandPalette/PaletteRowList.h"
#include "CommandPalette/PaletteSubViews.h"
#include "CommandPalette/PaletteViewModel.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

void PaletteSearchField::setCompletion(const std::optional<QString>& completion) {
    // Set on every sync, so an unchanged completion is dropped here to spare a repaint.
    if (m_completion == completion) return;
    m_completion = completion;
    update();
}

void PaletteSearchField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    // The suggestion is drawn only while it continues the typed text. With "ca" typed and
    // "Calculator" offered, "lculator" appears in grey after it; the typed letters keep their own
    // case.
    if (!m_completion || text().isEmpty() || !m_completion->startsWith(text(), Qt::CaseInsensitive)) return;
    QPainter p(this);
    QColor grey = palette().color(QPalette::Text);
    grey.setAlphaF(0.35);
    p.setPen(grey);
    const QRect r = cursorRect();
    const QString rest = m_completion->mid(text().size());
    // The remainder starts where the typed text ends: its width plus the margins and a 2-pixel
    // inset.
    const int x = fontMetrics().horizontalAdvance(text()) + textMargins().left() + 2 + contentsMargins().left();
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, rest);
    Q_UNUSED(r);
}

PaletteContentView::PaletteContentView(PaletteViewModel& model, Environment environment, QWidget* parent)
    : QWidget(parent), m_model(model), m_env(std::move(environment)) {
    setObjectName(QStringLiteral("PaletteContentView"));
    setFocusPolicy(Qt::StrongFocus); // views without a field of their own keep the keyboard here
    auto* outer = m_outer = new QVBoxLayout(this);
    outer->setContentsMargins(pad, pad, pad, pad);
    outer->setSpacing(0);
    // Without this the layout would force its minimum size on the widget; here the height comes
    // from preferredSize() instead.
    outer->setSizeConstraint(QLayout::SetNoConstraint);

    m_searchView = new QWidget(this);
    auto* search = new QVBoxLayout(m_searchView);
    search->setContentsMargins(8, 0, 8, 8);
    search->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(28, 0, 8, 0); // room for the magnifying glass
    top->setSpacing(8);
    m_modeChip = new QLabel(m_searchView);
    m_modeChip->setObjectName(QStringLiteral("PaletteModeChip"));
    m_modeChip->hide();
    m_field = new PaletteSearchField(m_searchView);
    m_field->setObjectName(QStringLiteral("PaletteSearchField"));
    m_field->setFrame(false);
    m_field->setAutoFillBackground(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont big = m_field->font();
    big.setPointSizeF(17);
    m_field->setFont(big);
    m_field->setMinimumHeight(searchHeight - 8);
    top->addWidget(m_modeChip, 0, Qt::AlignVCenter);
    top->addWidget(m_field, 1);
    search->addLayout(top);

    m_modeCards = new PaletteModeCards(m_model, [this](const CommandItem& item) { runItem(item); }, m_searchView);
    search->addWidget(m_modeCards);
    auto pick = [this](const QString& text) { pickHint(text); };
    m_webHints = new PaletteHintView(pick, m_searchView);
    m_webHints->setObjectName(QStringLiteral("WebSearchHints"));
    search->addWidget(m_webHints);
    m_clipboardHints = new PaletteHintView(pick, m_searchView);
    m_clipboardHints->setObjectName(QStringLiteral("ClipboardTypeHints"));
    search->addWidget(m_clipboardHints);
    m_emptyLine = new PaletteHintView(pick, m_searchView);
    m_emptyLine->setObjectName(QStringLiteral("PaletteEmptyResultsLine"));
    m_emptyLine->hide();
    search->addWidget(m_emptyLine);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_scroll = new QScrollArea(m_searchView);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has no parent yet: setWidget() below hands it to the scroll area, which then owns it.
    m_rowHost = new PaletteRowList(QStringLiteral("Results"));
    m_rowHost->setObjectName(QStringLiteral("PaletteRows"));
    m_rowHost->setAutoFillBackground(false);
    m_rowLayout = new QVBoxLayout(m_rowHost);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(2);
    // The stretch stays last and takes the spare height, so a few rows sit at the top at their own
    // height. rebuildRows() inserts in front of it.
    m_rowLayout->addStretch(1);
    m_scroll->setWidget(m_rowHost);
    HaldenScrollInjector::configure(m_scroll);
    body->addWidget(m_scroll, 1);
    m_detail = new PaletteDetailPane(m_searchView);
    m_detail->hide();
    body->addWidget(m_detail, 0, Qt::AlignTop);
    search->addLayout(body, 1);
    outer->addWidget(m_searchView, 1);

    m_openWith = new PaletteOpenWithView(m_model, m_env.appIcon, [this] { openWithChosenApplication(); }, this);
    m_help = new PaletteShortcutHelpView(m_model, this);
    m_chat = new PaletteAIChatView(m_model, this);
    // The sub view is missing from this list because its widget exists only while one is open;
    // hostSubView() adds it to the same layout.
    for (View v : {View::openWith, View::shortcutHelp, View::aiChat}) {
        viewWidget(v)->hide();
        outer->addWidget(viewWidget(v), 0, Qt::AlignTop);
    }

    // Only the user's edits arrive here, so text that syncSearchView() puts in the field is not
    // taken for typing.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.handleSearchInput(text); });
    connect(m_detail, &PaletteDetailPane::fileDetailsShown, this, &PaletteContentView::reportPreferredSize);
    connect(m_chat, &PaletteAIChatView::openAISettingsRequested, this, [this] {
        // The palette closes first, then the request to open settings goes out.
        if (m_env.dismiss) m_env.dismiss();
        if (m_env.postExecuted)
            m_env.postExecuted({{QStringLiteral("moduleId"), QStringLiteral("quorlin")},
                                {QStringLiteral("actionId"), QStringLiteral("settings.open.aiProcessing")}});
    });
    connect(m_chat, &PaletteAIChatView::answerHeightChanged, this, [this] {
        QPointer<PaletteContentView> self = this;
        // Waits one turn of the event loop, so the chat's layout has taken in the new answer
        // height before the size is measured.
        QTimer::singleShot(0, this, [self] { if (self) self->reportPreferredSize(); });
    });
    connect(&m_model, &PaletteViewModel::changed, this, &PaletteContentView::syncFromModel);
    // Brings the view in line with the state the model already has, since no change signal
    // announces it.
    syncFromModel();
}

// The first match wins, so a view higher in this list covers the ones below without ending them:
// open-with over an AI chat shows open-with, and the chat comes back when it closes.
PaletteContentView::View PaletteContentView::chooseView(const PaletteViewModel& model) {
    if (model.openWithFilePath()) return View::openWith;
    if (model.showShortcutHelp) return View::shortcutHelp;
    if (model.subView()) return View::subView;
    if (model.isAIChatMode()) return View::aiChat;
    return View::search;
}

QWidget* PaletteContentView::viewWidget(View view) const {
    switch (view) {
    case View::openWith: return m_openWith;
    case View::shortcutHelp: return m_help;
    // Null while no sub view is hosted, which callers must allow for.
    case View::subView: return m_hosted;
    case View::aiChat: return m_chat;
    case View::search: break;
    }
    return m_searchView;
}

// The hosted sub view may have no field of its own, and its field changes with the widget. A list
// taken earlier can therefore be out of date; keyFieldAdded announces a new one.
QList<QWidget*> PaletteContentView::keyFields() const {
    QList<QWidget*> fields{m_field, m_chat->field(), m_openWith->field()};
    if (QLineEdit* own = m_hosted ? m_hosted->field() : nullptr) fields.append(own);
    return fields;
}

// The callbacks capture this view, so the host must not be used after the view is gone.
PaletteSubViewHost PaletteContentView::subViewHost() {
    PaletteSubViewHost host;
    host.palette = &m_model;
    host.appIcon = m_env.appIcon;
    host.runRow = [this](int row) { runRow(row); };
    host.dismiss = [this] { if (m_env.dismiss) m_env.dismiss(); };
    host.post = [this](const QString& moduleId, const QString& actionId) {
        if (m_env.postExecuted) m_env.postExecuted({{QStringLiteral("moduleId"), moduleId}, {QStringLiteral("actionId"), actionId}});
    };
    return host;
}

void PaletteContentView::hostSubView() {
    // The revision tells whether the sub view changed since it was last hosted. When it did not,
    // the widget is kept, along with its typed text and focus.
    if (m_model.subViewRevision() == m_hostedRevision) return;
    m_hostedRevision = m_model.subViewRevision();
    if (m_hosted) {
        // Deleted later: the widget may be the one whose click or key closed it.
        m_hosted->hide();
        m_hosted->deleteLater();
        m_hosted = nullptr;
    }
    PaletteSubView* top = m_model.subView();
    if (!top) return;
    m_hosted = top->makeWidget(subViewHost(), this);
    m_hosted->hide();
    m_outer->addWidget(m_hosted, 0, Qt::AlignTop);
    // Sent after the widget is in place, so a listener can attach to a field that keyFields()
    // already returns.
    if (QLineEdit* own = m_hosted->field()) Q_EMIT keyFieldAdded(own);
}

// The size the window should have for the current contents. The width is fixed and the height
// never goes below 108. In the search view it is the field, the visible hint parts and the list;
// in other views it is the shown widget's own hint plus the padding.
QSize PaletteContentView::preferredSize() const {
    if (m_view != View::search) {
        QWidget* shown = viewWidget(m_view);
        // Applies pending layout changes first, or the hint could still describe the contents from
        // before the sync.
        if (shown->layout()) shown->layout()->activate();
        return QSize(width, std::max(2 * pad + shown->sizeHint().height(), 68 + 40));
    }
    int h = pad + searchHeight + pad + 8;
    // isVisibleTo() asks whether the part would show with this view, so the sum is right even
    // before the window is on screen.
    if (m_modeCards->isVisibleTo(this)) h += m_modeCards->sizeHint().height();
    if (m_webHints->isVisibleTo(this)) h += m_webHints->sizeHint().height();
    if (m_clipboardHints->isVisibleTo(this)) h += m_clipboardHints->sizeHint().height();
    if (m_emptyLine->isVisibleTo(this)) h += m_emptyLine->sizeHint().height();
    // Rows past maxVisibleRows scroll instead of adding height. The 2 added to the row height is
    // the layout's spacing.
    int list = m_rows.isEmpty() ? 0 : 6 + std::min<int>(m_rows.size(), maxVisibleRows) * (PaletteResultRow::rowHeight + 2);
    // The pane stands beside the list, so the taller of the two counts, not their sum.
    if (m_detail->isVisibleTo(this)) list = std::max(list, m_detail->sizeHint().height());
    return QSize(width, std::max(h + list, 68 + 40));
}

void PaletteContentView::syncFromModel() {
    const View previous = m_view;
    // Taken before hostSubView(), which may replace the widget. The old one is only scheduled for
    // deletion, so the new one cannot have the same address and the comparison in
    // focusCurrentView() holds.
    const QWidget* previousWidget = viewWidget(m_view);
    hostSubView();
    // Chosen after hosting, so that when it says subView, m_hosted is already the widget of the
    // model's current sub view and can be synced below.
    m_view = chooseView(m_model);
    for (View v : {View::search, View::openWith, View::shortcutHelp, View::subView, View::aiChat})
        if (QWidget* w = viewWidget(v)) w->setVisible(v == m_view);
    switch (m_view) {
    case View::openWith: m_openWith->sync(); break;
    case View::shortcutHelp: m_help->sync(); break;
    case View::subView: m_hosted->sync(); break;
    case View::aiChat: m_chat->sync(); break;
    case View::search: break;
    }
    syncSearchView();
    focusCurrentView(previous, previousWidget);
    reportPreferredSize();
    // Views rebuilt just now settle their layouts on the next turn: look again then.
    QPointer<PaletteContentView> self = this;
    QTimer::singleShot(0, this, [self] { if (self) self->reportPreferredSize(); });
    update();
}

void PaletteContentView::reportPreferredSize() {
    const QSize size = preferredSize();
    // Several syncs often come to the same size. Stopping here means the signal is sent for real
    // changes alone, and the second look on the next turn costs little.
    if (size == m_lastSize) return;
    m_lastSize = size;
    Q_EMIT preferredSizeChanged(size);
}

void PaletteContentView::syncSearchView() {
    // Only text the program put there differs from the field (typing already shows): the cursor goes to its end.
    if (m_field->text() != m_model.searchText() && m_view == View::search) {
        m_field->setText(m_model.searchText());
        m_field->end(false);
    }
    QPalette colours = m_field->palette();
    colours.setColor(QPalette::Text, QNColors::text.resolve(this));
    colours.setColor(QPalette::PlaceholderText, QNColors::textMuted.resolve(this));
    colours.setColor(QPalette::Highlight, QNColors::accent.resolve(this));
    m_field->setPalette(colours);
    // Setting a style sheet restyles the widget even when it is the same: only a new accent colour does.
    const QString chipStyle = QStringLiteral("QLabel { color: white; background: %1; border-radius: 9px; padding: 2px 8px; }")
                                  .arg(QNColors::accent.resolve(this).name());
    if (m_modeChip->styleSheet() != chipStyle) m_modeChip->setStyleSheet(chipStyle);
    m_field->setPlaceholderText(m_model.searchPlaceholder());
    m_field->setCompletion(m_model.autocompleteText());
    if (const auto mode = m_model.activeFilterMode()) {
        m_modeChip->setText(FilterModes::displayName(*mode));
        m_modeChip->show();
    } else {
        m_modeChip->hide();
    }
    // Behind another view the rows stay as they were; they are rebuilt by the sync that brings the
    // search view back.
    if (m_view != View::search) {
        m_webHints->hide();
        m_clipboardHints->hide();
        m_emptyLine->hide();
        return;
    }
    const HaldenConfig& config = m_model.config();
    if (m_model.isWebSearchIdle())
        m_webHints->setContent(PaletteHintContent::webSearch(m_model.activeWebSite(), config.search.showFilterHints, config.webSearch.sites));
    else
        m_webHints->hide();
    if (m_model.isClipboardSearchIdle())
        m_clipboardHints->setContent(PaletteHintContent::clipboardTypes(m_model.activeClipboardFilter(), config.search.showFilterHints));
    else
        m_clipboardHints->hide();
    m_emptyLine->setContent(PaletteHintContent::lineOnly(m_model.emptyResultsLine()));
    m_modeCards->sync();
    rebuildRows();
    syncDetailPane();
}

// The pane needs three things to agree: the active mode, the user's setting for details in that
// mode, and a selected item of the matching kind. Otherwise it is hidden, as it is when the list
// has no rows.
void PaletteContentView::syncDetailPane() {
    const auto item = m_model.selectedItem();
    const auto mode = m_model.activeFilterMode();
    bool shown = false;
    if (item && mode == FilterMode::clipboard() && m_model.showClipboardDetails && item->category == CommandItem::Category::clipboard) {
        m_detail->showClipboardEntry(*item, m_model.fullImageDataProvider);
        shown = true;
    } else if (item && mode == FilterMode::file() && m_model.showFileDetails && item->filePath) {
        m_detail->showFile(*item->filePath);
        shown = true;
    }
    m_detail->setVisible(shown && !m_rows.isEmpty());
}

// Moves the keyboard on two occasions: when the model asks for it by raising its focus counter,
// and when another view or widget came up. On other syncs the focus stays where the user put it.
void PaletteContentView::focusCurrentView(View previous, const QWidget* previousWidget) {
    if (m_focusTrigger != m_model.focusTrigger) {
        m_focusTrigger = m_model.focusTrigger;
        if (m_view == View::search) m_field->setFocus(Qt::OtherFocusReason);
    }
    // The widget is compared too, because one sub view may follow another: the view is subView
    // both times, but the new widget needs the focus.
    if (previous == m_view && previousWidget == viewWidget(m_view)) return;
    QPointer<PaletteContentView> self = this;
    switch (m_view) {
    case View::aiChat:
        // The chat field takes the keyboard once the view is in place.
        QTimer::singleShot(50, this, [self] { if (self && self->m_view == View::aiChat) self->m_chat->field()->setFocus(Qt::OtherFocusReason); });
        break;
    case View::search: m_field->setFocus(Qt::OtherFocusReason); break;
    case View::openWith: m_openWith->field()->setFocus(Qt::OtherFocusReason); break;
    case View::subView:
        if (QLineEdit* own = m_hosted->field()) own->setFocus(Qt::OtherFocusReason);
        else setFocus(Qt::OtherFocusReason);
        break;
    case View::shortcutHelp: setFocus(Qt::OtherFocusReason); break;
    }
}

// Clicking a hint puts its text in the search, then returns the keyboard to the field so the user
// can type on after it.
void PaletteContentView::pickHint(const QString& searchText) {
    m_model.setSearchText(searchText);
    m_field->setFocus(Qt::OtherFocusReason);
}

void PaletteContentView::rebuildRows() {
    const bool hidden = m_model.isWebSearchIdle(); // the web hints stand in place of the list
    // Both branches give a temporary list that this reference keeps alive, so the loop runs over
    // one fixed copy of the results.
    const QList<CommandItem>& results = hidden ? QList<CommandItem>{} : m_model.results();
    // Deleting a row widget also takes it out of the layout, which leaves only the stretch, so
    // insertion starts again at 0.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (int i = 0; i < results.size(); ++i) {
        auto* row = new PaletteResultRow(results[i], i == m_model.selectedIndex(), m_model.isMultiSelected(i), m_env.appIcon,
                                         m_model.fullImageDataProvider, m_rowHost);
        row->setFixedHeight(PaletteResultRow::rowHeight);
        // The captured index is the row's position in this build of the list; the next rebuild
        // replaces the rows together with their handlers.
        connect(row, &PaletteResultRow::clicked, this, [this, i](Qt::KeyboardModifiers mods) {
            // In clipboard mode Ctrl adds or removes one row and Shift selects a range; with both
            // held, Ctrl wins. In other modes the modifiers are ignored and the click selects.
            if (m_model.activeFilterMode() == FilterMode::clipboard() && (mods & Qt::ControlModifier)) return m_model.toggleMultiSelect(i);
            if (m_model.activeFilterMode() == FilterMode::clipboard() && (mods & Qt::ShiftModifier)) return m_model.rangeSelect(i);
            m_model.setSelectedIndex(i);
        });
        connect(row, &PaletteResultRow::doubleClicked, this, [this] { runSelection(); });
        m_rowLayout->insertWidget(i, row);
        m_rows.append(row);
    }
    m_scroll->setVisible(!m_rows.isEmpty());
    // The selected index can lie outside the rows, for instance when the web hints have emptied
    // the list, so it is checked before use.
    if (m_model.selectedIndex() >= 0 && m_model.selectedIndex() < m_rows.size())
        m_scroll->ensureWidgetVisible(m_rows[m_model.selectedIndex()], 0, 0);
    m_rowHost->rowsChanged();
}

void PaletteContentView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QNPaint::opaqueUnderShape(p, this, QNColors::bg.resolve(this));
    PaletteCard::paint(p, cardRect(), QNColors::bg.resolve(this), QNColors::glassBorder.resolve(this));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The divider and the magnifying glass belong to the search field; the other views get the
    // bare card.
    if (m_view != View::search) return;
    // The line parts the field from what stands below it, so with nothing below there is no line.
    if (!m_rows.isEmpty() || m_webHints->isVisible() || m_clipboardHints->isVisible() || m_emptyLine->isVisible() ||
        m_modeCards->isVisible()) {
        p.setPen(QPen(QNColors::panelBorder.resolve(this), 1));
        const qreal y = card.top() + searchHeight;
        p.drawLine(QPointF(card.left() + 16, y), QPointF(card.right() - 16, y));
    }
    // Centred in the height of the search field, in the space that the left margin of the field's
    // row keeps free.
    SymbolIcons::paint(p, QRectF(card.left() + 16, card.top() + (searchHeight - 18) / 2.0, 18, 18), QStringLiteral("magnifyingglass"), 16,
                       QNColors::textMuted.resolve(this));
}

// --- keys -----------------------------------------------------------------------------------------------------------

bool PaletteContentView::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    // Drops flags such as the keypad one, so Enter on the number pad counts as a plain key.
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        handleReturnKey();
        return true;
    }
    // Only sub views that present the model's results use the arrows and digits here; in the
    // others those keys are left to the view itself.
    const bool viewOfRows = m_view == View::subView && m_model.subViewListsRows();
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == Qt::NoModifier && (m_view == View::search || viewOfRows)) {
        m_model.moveSelection(key == Qt::Key_Up ? -1 : 1);
        return true;
    }
    if (m_view == View::aiChat && QKeySequence::keyBindings(QKeySequence::Copy).contains(QKeySequence(QKeyCombination(mods, Qt::Key(key)))))
        return m_chat->copyAnswerSelection();
    if (viewOfRows && mods == Qt::ControlModifier && key >= Qt::Key_1 && key <= Qt::Key_9) {
        // The digit keys are consecutive, so Ctrl+1 runs row 0 and Ctrl+9 row 8. runRow() ignores
        // a number past the end, but the key is still consumed.
        runRow(key - Qt::Key_1);
        return true;
    }
    return false;
}

void PaletteContentView::handleReturnKey() {
    // Asks the model and not m_view, so Return acts on the current state even if the widgets have
    // not caught up.
    switch (chooseView(m_model)) {
    case View::openWith: return openWithChosenApplication();
    case View::subView:
        // The sub view gets the key first; only if it declines does the selected row run.
        if (!m_model.subView()->returnKey(subViewHost())) runSelection();
        return;
    case View::aiChat: return submitAIChatQuery(m_model);
    case View::shortcutHelp: return;
    case View::search: return runSelection();
    }
}

// Goes back one layer per press, from the topmost down: open-with, shortcut help, sub view, folder
// scope, AI chat, and at last the palette itself. Each branch returns, so a single press never
// closes two.
void PaletteContentView::handleEscapeKey(PaletteViewModel& model, const std::function<void()>& dismiss) {
    if (model.openWithFilePath()) return model.exitOpenWith();
    if (model.showShortcutHelp) {
        model.showShortcutHelp = false;
        // The flag is a plain member that announces nothing when set, so the signal is sent by
        // hand.
        return Q_EMIT model.changed();
    }
    if (model.subView()) return model.closeSubView();
    if (model.folderScopePath()) return model.exitFolderScope();
    if (model.isAIChatMode()) {
        // Leaving the chat also clears the mode and the text, so the user lands in an empty
        // search; the raised counter brings the keyboard back to its field.
        model.exitAIChatMode();
        model.setActiveFilterMode(std::nullopt);
        model.setSearchText(QString());
        ++model.focusTrigger;
        return Q_EMIT model.changed();
    }
    if (dismiss) dismiss();
}

void PaletteContentView::submitAIChatQuery(PaletteViewModel& model) {
    // Blank input is ignored and left in the field. The question is copied before the text is
    // cleared, so it survives to be sent.
    const QString query = model.searchText().trimmed();
    if (query.isEmpty()) return;
    model.setSearchText(QString());
    model.enterAIChatMode(query);
}

void PaletteContentView::openWithChosenApplication() {
    const auto apps = m_model.filteredOpenWithApps();
    const auto path = m_model.openWithFilePath();
    const int index = m_model.openWithSelectedIndex;
    // The index counts within the filtered list, which may have shrunk or be empty. With nothing
    // valid chosen the palette stays open.
    if (!path || index < 0 || index >= apps.size()) return;
    if (m_model.fileActions) m_model.fileActions->openWith(*path, apps[index].desktopId);
    m_env.dismiss();
}

void PaletteContentView::runRow(int row) {
    // The number may come from a key or a sub view, so one outside the results is ignored and the
    // selection is left alone.
    if (row < 0 || row >= m_model.results().size()) return;
    m_model.setSelectedIndex(row);
    runSelection();
}

void PaletteContentView::runSelection() {
    // With several rows marked, one action stands for all of them and the single selection is not
    // looked at. If the model gives no action, the palette stays open.
    if (m_model.isMultiSelectActive()) {
        if (const auto action = m_model.executeMultiSelected()) {
            m_env.dismiss();
            m_env.postExecuted({{QStringLiteral("moduleId"), action->first}, {QStringLiteral("actionId"), action->second}});
        }
        return;
    }
    if (!m_model.selectedItem()) {
        // In AI mode a question that names no action goes to the chat, which answers or says why it cannot.
        const QString question = m_model.searchText().trimmed();
        if (m_model.activeFilterMode() == FilterMode::ai() && !question.isEmpty()) {
            m_model.setActiveFilterMode(std::nullopt);
            m_model.setSearchText(QString());
            m_model.enterAIChatMode(question);
        }
        return;
    }
    // Recorded first, while the search text is still what the user typed; runItem() may clear it.
    m_model.recordHistory(m_model.searchText());
    const auto item = m_model.executeSelected();
    if (item) runItem(*item);
}

// Tries the cases that keep the palette open first: entering a filter mode, starting a chat, an
// item its mode handles, and a folder to browse. What is left closes the palette and posts the
// module and action ids.
void PaletteContentView::runItem(const CommandItem& item) {
    const QVariantMap info{{QStringLiteral("moduleId"), item.moduleId}, {QStringLiteral("actionId"), item.actionId}};
    if (item.moduleId == QLatin1String("filter")) {
        // The key is what follows the prefix "mode.enter.". An id with an unknown key changes
        // nothing, but it is still not posted as an action.
        if (auto mode = FilterModes::fromKey(item.actionId.mid(QStringLiteral("mode.enter.").size()))) {
            m_model.setActiveFilterMode(mode);
            m_model.setSearchText(QString());
            ++m_model.textFieldRevision;
            // Raising the counter before the signal makes the sync that follows put the focus in
            // the search field.
            ++m_model.focusTrigger;
            Q_EMIT m_model.changed();
        }
        return;
    }
    static const QString chatPrefix = QStringLiteral("ai.chat.");
    if (item.actionId.startsWith(chatPrefix)) {
        // The question travels inside the action id: "ai.chat.what is a monad" starts a chat with
        // "what is a monad".
        m_model.enterAIChatMode(item.actionId.mid(chatPrefix.size()));
        m_model.setActiveFilterMode(std::nullopt);
        m_model.setSearchText(QString());
        return;
    }
    if (m_model.modeTakesRun(item)) return; // its mode opened a view instead
    if (item.actionId.startsWith(QLatin1String("file.folder."))) {
        m_env.postExecuted(info); // the coordinator scopes the explorer to the folder; the palette stays
        return;
    }
    // These act on a window other than the palette, so the palette is closed first and the action
    // waits windowActionDelayMs after that.
    const bool actsOnAnotherWindow = item.category == CommandItem::Category::window || item.category == CommandItem::Category::ai;
    m_env.dismiss();
    if (actsOnAnotherWindow && m_env.afterClosing) {
        // The callback and the ids are copied into the closure, so the delayed call does not reach
        // back into this view or the item.
        auto post = m_env.postExecuted;
        m_env.afterClosing(windowActionDelayMs, [post, info] { post(info); });
    } else {
        // Also the path for window and AI items when the environment has no afterClosing: they are
        // posted at once.
        m_env.postExecuted(info);
    }
}
