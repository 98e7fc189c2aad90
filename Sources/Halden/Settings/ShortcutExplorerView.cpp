/*
 * Builds the shortcut explorer's widgets once and afterwards mostly shows, hides and refreshes
 * them. reload() refills the model and rebuilds the cards only when the list of entry ids has
 * changed; otherwise the recorders just read their values again. Either way it ends in
 * applyFilter(), which also runs after each change of search text or category and sets the
 * visibility of rows, dividers, cards and the empty state. Edits travel from a recorder's callback
 * into the model and on to the ConfigManager, whose change signals lead back to reload() or a
 * refresh.
 */
#include "Halden/Settings/ShortcutExplorerView.h"

#include "Halden/Settings/PaneShortcutsSection.h"
#include "Halden/Settings/SettingsHighlightState.h"
#include "Halden/Settings/ShortcutProfilesCard.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int chipHeight = 28;

// The selected chip's heavier font can make its title wider, so measuring and painting must both
// ask for the font with the same `selected` value.
QFont chipFont(bool selected) { return QNFonts::system(12, selected ? QFont::DemiBold : QFont::Normal); }
QFont countFont() { return QNFonts::system(11); }

// The pane's background behind everything.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QNColors::bg(this));
    }
};

// A thin rule in the glass border colour.
class Rule : public QWidget {
public:
    Rule() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QNColors::glassBorder(this));
    }
};

// The search box: magnifier, the field and a clear button while it holds text, on glass.
class SearchBox : public QWidget {
public:
    // Paints only the glass and the magnifier; the field and the clear button are laid out on top
    // by the explorer's constructor.
    SearchBox() { setFixedHeight(32); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QNPaint::glassChrome(p, QRectF(rect()), QNLayout::inputCorner, 1, this);
        SymbolIcons::paint(p, QRectF(8, 0, 16, height()), QStringLiteral("magnifyingglass"), 13,
                           QNColors::textMuted(this));
    }
};

// The big magnifier of the empty state.
class EmptySymbol : public QWidget {
public:
    EmptySymbol() { setFixedSize(48, 48); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        SymbolIcons::paint(p, QRectF(rect()), QStringLiteral("magnifyingglass"), 40, QNColors::textDim(this));
    }
};

} // namespace

ShortcutCategoryChip::ShortcutCategoryChip(ShortcutCategory category, QWidget* parent)
    : QNButton(parent), m_category(category) {
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab but not by clicking, so a click on a chip leaves the keyboard focus where
    // it was, for instance in the search field.
    setFocusPolicy(Qt::TabFocus);
    setText(ShortcutCategories::title(category));
    setAccessibleName(text());
}

void ShortcutCategoryChip::setState(int count, bool selected) {
    // applyFilter() calls this for each chip on every keystroke; leaving early spares the chip row
    // a new layout when nothing changed.
    if (count == m_count && selected == m_selected) return;
    m_count = count;
    m_selected = selected;
    // The count's digits and the weight of the title both enter sizeHint(), so the layout has to
    // ask for the size again.
    updateGeometry();
    update();
}

// Padding, symbol, gap, title, gap, count, padding. A title 60 wide and a count 14 wide give 10 +
// 14 + 6 + 60 + 6 + 14 + 10 = 120. paintEvent() places its parts with the same numbers, so change
// both together.
QSize ShortcutCategoryChip::sizeHint() const {
    const int title = QFontMetrics(chipFont(m_selected)).horizontalAdvance(text());
    const int count = QFontMetrics(countFont()).horizontalAdvance(QString::number(m_count));
    return {10 + 14 + 6 + title + 6 + count + 10, chipHeight};
}

void ShortcutCategoryChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so that the 1 px border falls on whole pixels and isn't cut
    // off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) QNPaint::fill(p, QNPaint::capsule(r), QNColors::accent(this));
    else {
        QNPaint::fill(p, QNPaint::capsule(r), QNColors::glass(this));
        p.setPen(QPen(QNColors::glassBorder(this), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(QNPaint::capsule(r));
    }
    const QColor fg = m_selected ? QNColors::textSelected(this) : QNColors::textMuted(this);
    QColor countColour = m_selected ? QNColors::textSelected(this) : QNColors::textDim(this);
    if (m_selected) countColour.setAlphaF(0.75);
    SymbolIcons::paint(p, QRectF(10, 0, 14, height()), ShortcutCategories::symbolName(m_category), 12, fg);
    p.setFont(chipFont(m_selected));
    p.setPen(fg);
    // The title starts at 30, past padding, symbol and gap. With a title 60 wide the count starts
    // at 30 + 60 + 6 = 96.
    const int titleX = 10 + 14 + 6;
    const int titleW = QFontMetrics(chipFont(m_selected)).horizontalAdvance(text());
    p.drawText(QRect(titleX, 0, titleW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    p.setFont(countFont());
    p.setPen(countColour);
    p.drawText(QRect(titleX + titleW + 6, 0, width() - titleX - titleW - 6, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(m_count));
    // The ring is 2 px wide and drawn 1 px inside the edge, so its outer half still fits in the
    // widget.
    if (hasFocus()) {
        p.setPen(QPen(QNColors::accent(this), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(QNPaint::capsule(QRectF(rect()).adjusted(1, 1, -1, -1)));
    }
}

// Lays out header, list and empty state, then connects the signals, and fills the list last. The
// ConfigManager is kept by reference, here and in the model, and must outlive the view.
ShortcutExplorerView::ShortcutExplorerView(ConfigManager& configManager,
                                           std::shared_ptr<ShortcutProfileDialogs> dialogs, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_model(configManager), m_dialogs(std::move(dialogs)),
      m_lastProfiles(configManager.config().transcription.profiles) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* backdrop = new Backdrop;
    outer->addWidget(backdrop);
    auto* column = new QVBoxLayout(backdrop);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: title, search field, chips.
    auto* header = new QVBoxLayout;
    header->setContentsMargins(int(QNLayout::paneInset), int(QNLayout::paneInset), int(QNLayout::paneInset), 12);
    header->setSpacing(12);
    header->addWidget(new QNLabel(QStringLiteral("Shortcuts"), QNFonts::system(26, QFont::Bold), QNColors::text));
    auto* box = new SearchBox;
    auto* boxLayout = new QHBoxLayout(box);
    // The magnifier is painted from x = 8 to 24, so the field begins at 26 to stay clear of it.
    boxLayout->setContentsMargins(26, 0, 6, 0);
    // A plain field inside the box: the box draws the glass, the field only the text.
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Search shortcuts…"));
    m_search->setFrame(false);
    m_search->setFont(QNFonts::system(13));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_search->setAccessibleName(QStringLiteral("Search shortcuts"));
    boxLayout->addWidget(m_search, 1);
    auto* clear = new QNSymbolButton(QStringLiteral("xmark.circle.fill"), 13, QNColors::textMuted);
    clear->setAccessibleName(QStringLiteral("Clear search"));
    clear->hide();
    m_clear = clear;
    boxLayout->addWidget(clear);
    header->addWidget(box);
    // The chips keep their width and the row scrolls sideways, by the slim scroller under them or the wheel.
    auto* chipScroll = m_chipScroll = new QScrollArea;
    chipScroll->setAccessibleName(QStringLiteral("Categories"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has to agree with the margins of the chip row below: the chip's 28, 1 px above and below it,
    // and the scroller's strip underneath.
    chipScroll->setFixedHeight(chipHeight + 2 + HaldenScroller::extent);
    chipScroll->viewport()->setAutoFillBackground(false);
    // Wheel events that the chips don't take travel up to the viewport, where eventFilter() turns
    // them into sideways movement.
    chipScroll->viewport()->installEventFilter(this);
    HaldenScrollInjector::configure(chipScroll);
    auto* chipRow = new QWidget;
    chipRow->setAutoFillBackground(false);
    auto* chips = new QHBoxLayout(chipRow);
    // The bottom margin keeps the scroller's strip free, so that it doesn't lie over the chips.
    chips->setContentsMargins(0, 1, 0, 1 + HaldenScroller::extent);
    chips->setSpacing(6);
    for (ShortcutCategory c : ShortcutExplorerModel::chipCategories()) {
        auto* chip = new ShortcutCategoryChip(c);
        connect(chip, &QAbstractButton::clicked, this, [this, c] { setSelectedCategory(c); });
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        chips->addWidget(chip);
        m_chips << chip;
    }
    // Takes up the spare width when the row is wider than its chips, which keeps them together on
    // the left.
    chips->addStretch(1);
    chipScroll->setWidget(chipRow);
    chipScroll->setWidgetResizable(true);
    header->addWidget(chipScroll);
    column->addLayout(header);
    column->addWidget(new Rule);

    // The list.
    m_scroll = new QScrollArea;
    m_scroll->setAccessibleName(QStringLiteral("Shortcuts"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(int(QNLayout::paneInset), 16, int(QNLayout::paneInset), int(QNLayout::paneInset));
    m_list->setSpacing(int(QNLayout::cardSpacing));
    m_scroll->setWidget(content);
    // The content follows the viewport's width, which it has to, as the horizontal scroll bar is
    // switched off.
    m_scroll->setWidgetResizable(true);
    HaldenScrollInjector::configure(m_scroll);
    column->addWidget(m_scroll, 1);

    // The empty state, centred over the list area.
    m_empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setAlignment(Qt::AlignCenter);
    emptyLayout->setSpacing(8);
    emptyLayout->addWidget(new EmptySymbol, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(new QNLabel(QStringLiteral("No shortcuts found"), QNFonts::system(14, QFont::DemiBold),
                                       QNColors::textMuted),
                           0, Qt::AlignHCenter);
    m_emptyDetail = new QNLabel(QString(), QNFonts::system(12), QNColors::textDim);
    emptyLayout->addWidget(m_emptyDetail, 0, Qt::AlignHCenter);
    // Shares the place below the header with m_scroll, both with stretch 1; applyFilter() shows
    // exactly one of the two.
    column->addWidget(m_empty, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { setSearchText(text); });
    // Clearing the field emits textChanged, so the button takes the same path as typing and needs
    // no filtering of its own.
    connect(clear, &QAbstractButton::clicked, this, [this] { m_search->clear(); });
    connect(&m_configManager, &ConfigManager::shortcutOverridesChanged, this, [this] { reload(); });
    connect(&m_configManager, &ConfigManager::configChanged, this, [this](const HaldenConfig& c) {
        // The entry list is derived from the configuration, and changed dictation profiles can
        // change which entries exist, so this case needs a full reload(). That already refreshes
        // and filters, hence the early return.
        if (c.transcription.profiles != m_lastProfiles) {
            m_lastProfiles = c.transcription.profiles;
            reload();
            return;
        }
        // The general rows read the configuration directly.
        refreshRecorders();
        // Search also matches the general rows by their key text, so a changed general shortcut
        // can move a row into or out of the result.
        applyFilter();
    });
    // Comes last because applyFilter() at its end touches the chips, the scroll area and the empty
    // state, which must all exist by then.
    reload();
}

void ShortcutExplorerView::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for instance when a minimised window
    // returns, and need no reload.
    if (!event->spontaneous()) {
        reload();
        // Only later changes of the target count: one already set when the explorer appears is ignored.
        if (!m_highlight && (m_highlight = SettingsHighlightState::from(this)))
            connect(m_highlight, &SettingsHighlightState::targetIdChanged, this, [this](const std::optional<QString>& id) {
                // The two forms can't be confused: "shortcuts.profiles" has an s where the prefix
                // "shortcut." has its dot. The prefix is 9 characters long, so mid(9) leaves the
                // bare entry id.
                if (id == QLatin1String("shortcuts.profiles")) jumpToProfiles();
                else if (id && id->startsWith(QLatin1String("shortcut."))) showEntry(id->mid(9));
            });
    }
    QWidget::showEvent(event);
    QPointer<ShortcutExplorerView> self = this;
    QTimer::singleShot(0, this, [self] { if (self) self->revealSelectedChip(); }); // once the row is laid out
}

// Finds the row by searching for its action text, so other rows containing that text stay visible
// as well. The category goes to `all` first, or a chip chosen earlier could hide the row. An
// unknown id changes nothing.
void ShortcutExplorerView::showEntry(const QString& entryId) {
    for (const EditableShortcutEntry& e : m_model.entries())
        if (e.id == entryId) {
            setSelectedCategory(ShortcutCategory::all);
            setSearchText(e.action);
            return;
        }
}

// The profiles card shows only under `all` and with a query that fits it, so both filters are
// reset before scrolling.
void ShortcutExplorerView::jumpToProfiles() {
    setSelectedCategory(ShortcutCategory::all);
    setSearchText(QString());
    // Once the list is laid out again: the profiles card at the top.
    QTimer::singleShot(0, this, [this] {
        if (m_profiles && m_scroll->widget()) {
            // Settles any pending layout first, as y() would otherwise still be the card's old
            // position.
            m_scroll->widget()->layout()->activate();
            // Leaves the list's top margin above the card: with the card at y = 616 and a margin
            // of 16 the bar goes to 600. The bar itself limits the value to its range.
            m_scroll->verticalScrollBar()->setValue(m_profiles->y() - m_list->contentsMargins().top());
        }
    });
}

void ShortcutExplorerView::setSearchText(const QString& text) {
    if (m_search->text() != text) m_search->setText(text); // comes back here through textChanged
    // When a caller brings a new text, setText() above runs this method a second time through
    // textChanged, and that inner call updates the model and filters. Back in the outer call the
    // texts are equal, so the work isn't done twice.
    if (m_model.searchText == text) return;
    m_model.searchText = text;
    m_clear->setVisible(!text.isEmpty());
    applyFilter();
}

// Runs in full even for the category already selected, so clicking a half-hidden chip still brings
// it into view. The chip is revealed after applyFilter() because selecting it can change chip
// widths.
void ShortcutExplorerView::setSelectedCategory(ShortcutCategory category) {
    m_model.selectedCategory = category;
    applyFilter();
    revealSelectedChip();
}

void ShortcutExplorerView::revealSelectedChip() {
    for (ShortcutCategoryChip* chip : std::as_const(m_chips))
        if (chip->category() == m_model.selectedCategory) m_chipScroll->ensureWidgetVisible(chip, 12, 0);
}

// A vertical wheel over the chip row moves it sideways.
bool ShortcutExplorerView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_chipScroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = m_chipScroll->horizontalScrollBar();
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        // Pixel deltas are used as they are; otherwise one notch of 120 moves three single steps.
        // With a step of 20, an angle of -120 gives -120 * 3 * 20 / 120 = -60, and the bar moves
        // 60 to the right. Multiplying first keeps small angles from being rounded to 0. A
        // horizontal part wins over a vertical one.
        const int along = !pixels.isNull() ? (pixels.x() ? pixels.x() : pixels.y())
                                           : (angle.x() ? angle.x() : angle.y()) * 3 * bar->singleStep() / 120;
        // With no movement or nothing to scroll, the event goes on to its normal handling instead
        // of being swallowed here.
        if (along == 0 || bar->maximum() <= bar->minimum()) return false;
        bar->setValue(bar->value() - along);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ShortcutExplorerView::reload() {
    m_model.reloadEntries();
    QStringList ids;
    for (const EditableShortcutEntry& e : m_model.entries()) ids << e.id;
    // The order counts as well as the ids. When both are unchanged the widgets stay, and with them
    // a recorder whose own edit may have caused this reload.
    if (ids != m_builtIds) {
        m_builtIds = ids;
        buildCards();
    } else {
        refreshRecorders();
    }
    applyFilter();
}

void ShortcutExplorerView::refreshRecorders() {
    for (const RowWidgets& r : std::as_const(m_rows))
        if (r.recorder) r.recorder->refresh();
}

// The category's card must already be in m_cards, since it is used without a check; buildCards()
// therefore creates the cards before it adds rows.
void ShortcutExplorerView::addRow(ShortcutCategory category, const QString& id, QWidget* row,
                                  ShortcutRecorderView* recorder) {
    // Short one-line titles: without word wrap the list lays out without height-for-width passes per row.
    if (auto* settingsRow = qobject_cast<QNSettingsRow*>(row)) {
        settingsRow->label()->titleLabel()->setWordWrap(false);
        if (QNLabel* subtitle = settingsRow->label()->subtitleLabel()) subtitle->setWordWrap(false);
    }
    QNSettingsCard* card = m_cards.value(category);
    QWidget* divider = nullptr;
    // Every row but the card's first brings a divider above itself. It is stored with the row so
    // that applyFilter() can switch the two separately.
    if (card->body()->rows()->count() > 0) {
        divider = new QNSettingsRowDivider(48);
        card->addWidget(divider);
    }
    card->addWidget(row);
    m_rows.insert(id, {category, row, divider, recorder});
    // m_rows is looked up by id and doesn't preserve the order of insertion, which applyFilter()
    // needs to decide about dividers.
    m_rowOrder << id;
}

void ShortcutExplorerView::buildCards() {
    // Everything is built anew: the set of entries changed (the dictation profiles).
    for (QNSettingsCard* card : std::as_const(m_cards)) {
        // Deletion waits for the event loop, so the old card is hidden now or it would stay on
        // screen beside the new ones.
        card->hide();
        card->deleteLater(); // a recorder may be inside its own write callback
    }
    // Emptied at once, so that refreshRecorders() and applyFilter() can't reach widgets that are
    // waiting to be deleted.
    m_cards.clear();
    m_rows.clear();
    m_rowOrder.clear();
    if (m_profiles) {
        m_list->removeWidget(m_profiles);
        m_profiles->deleteLater();
        m_profiles = nullptr;
    }
    while (QLayoutItem* item = m_list->takeAt(0)) delete item;

    // One card for each chip category except `all`, even if it gets no rows; applyFilter() hides
    // the empty ones. Each category used below has to be among these.
    for (ShortcutCategory c : ShortcutExplorerModel::chipCategories()) {
        if (c == ShortcutCategory::all) continue;
        auto* card = new QNSettingsCard(ShortcutCategories::title(c));
        m_cards.insert(c, card);
        m_list->addWidget(card);
    }
    for (const GeneralShortcutRow& g : GeneralShortcutRow::all()) {
        // The callbacks hold a copy of the row description and ask the model each time, so
        // refresh() needs no new values handed to it.
        auto* recorder = new ShortcutRecorderView(
            [this, g] { return std::optional<quint16>(m_model.generalKeyCode(g)); },
            [this, g] { return m_model.generalModifiers(g); },
            [this, g](std::optional<quint16> key, ModifierSet mods) { m_model.setGeneral(g, key, mods); },
            [this, g](quint16 key, ModifierSet mods) { return m_model.conflicts(key, mods, g.id); });
        addRow(ShortcutCategory::general, g.id, new QNSettingsRow(QString(), std::nullopt, g.label, std::nullopt, recorder),
               recorder);
    }
    for (ShortcutCategory c : ShortcutExplorerModel::moduleCategories()) {
        const FoldedShortcuts folded = FoldedShortcuts::fold(m_model.categoryEntries(c));
        for (const EditableShortcutEntry& e : folded.singles) {
            const QString id = e.id;
            const ModifierSet builtWith = e.modifiers;
            // The callbacks keep the id rather than the entry, because reloadEntries() replaces
            // the list that entry() points into. Should the id be gone, the key reads as none and
            // the modifiers as they were when the row was built.
            auto* recorder = new ShortcutRecorderView(
                [this, id] { const auto* f = m_model.entry(id); return f ? f->keyCode : std::nullopt; },
                [this, id, builtWith] { const auto* f = m_model.entry(id); return f ? f->modifiers : builtWith; },
                [this, id](std::optional<quint16> key, ModifierSet mods) { m_model.setEntry(id, key, mods); },
                [this, id](quint16 key, ModifierSet mods) { return m_model.conflicts(key, mods, id); });
            // An unavailable entry keeps its row, but its recorder takes no input.
            recorder->setEnabled(e.available);
            addRow(c, id, new QNSettingsRow(QString(), std::nullopt, e.action, e.note, recorder), recorder);
        }
        for (const NumberedGroup& g : folded.groups) {
            // The callbacks own a copy of the group, so the member ids stay valid after `folded`
            // is gone.
            auto* recorder = new NumberedGroupRecorderView([this, g] { return m_model.groupModifiers(g); },
                                                           [this, g](ModifierSet m) { m_model.applyGroupModifiers(m, g); });
            addRow(c, g.id, new QNSettingsRow(QString(), std::nullopt, g.actionLabel, g.module, recorder), recorder);
        }
    }
    m_profiles = new ShortcutProfilesCard(m_configManager, m_dialogs);
    m_list->addWidget(m_profiles);
    // Holds the cards at the top when the filter leaves too few to fill the area.
    m_list->addStretch(1);
}

// Creates and deletes nothing; it only switches the visibility of what buildCards() made, so it is
// cheap enough to run on every keystroke. Rows are found by id, and a family by its group id.
void ShortcutExplorerView::applyFilter() {
    // What stays, by id.
    QSet<QString> shown;
    QList<ShortcutCategory> visible;
    for (const ShortcutExplorerModel::FilteredCategory& f : m_model.filtered()) {
        visible << f.category;
        for (const GeneralShortcutRow& g : f.general) shown.insert(g.id);
        for (const EditableShortcutEntry& e : f.singles) shown.insert(e.id);
        for (const NumberedGroup& g : f.groups) shown.insert(g.id);
    }
    // A divider shows above a shown row that follows another shown row of the same card.
    QMap<ShortcutCategory, bool> seen;
    for (const QString& id : std::as_const(m_rowOrder)) {
        const RowWidgets& r = m_rows[id];
        const bool on = shown.contains(id);
        r.row->setVisible(on);
        // `seen` reads false until a row of the card has been shown. With rows A, B, C and A
        // filtered out, B appears without a divider and C with one; with B filtered out instead, C
        // still gets its divider below A.
        if (r.divider) r.divider->setVisible(on && seen.value(r.category));
        if (on) seen[r.category] = true;
    }
    for (auto it = m_cards.begin(); it != m_cards.end(); ++it) it.value()->setVisible(visible.contains(it.key()));
    const bool profiles = m_model.showsProfiles();
    if (m_profiles) m_profiles->setVisible(profiles);
    // The profiles card counts as content, so a query that fits only the profiles doesn't bring up
    // the empty state.
    const bool empty = visible.isEmpty() && !profiles;
    m_scroll->setVisible(!empty);
    m_empty->setVisible(empty);
    m_emptyDetail->setText(m_model.emptyStateDetail());
    for (ShortcutCategoryChip* chip : std::as_const(m_chips))
        chip->setState(m_model.count(chip->category()), chip->category() == m_model.selectedCategory);
}

// isHidden() reports what applyFilter() set, not whether the widget is on screen, so the answer
// also holds before the window is shown. An empty state hides the whole list and so counts against
// each card.
bool ShortcutExplorerView::isCardShown(ShortcutCategory category) const {
    const QNSettingsCard* c = m_cards.value(category);
    return c && !c->isHidden() && !m_scroll->isHidden();
}

bool ShortcutExplorerView::isProfilesShown() const { return m_profiles && !m_profiles->isHidden() && !m_scroll->isHidden(); }

QString ShortcutExplorerView::emptyStateDetail() const { return m_emptyDetail->text(); }

// Returns null for an id without a row. A family is found by its group id, not by the ids of its
// members.
ShortcutRecorderView* ShortcutExplorerView::recorder(const QString& id) const {
    return m_rows.contains(id) ? m_rows[id].recorder : nullptr;
}

// A row's own flag isn't enough, as it can be on screen only if its card and the list around it
// are shown too.
bool ShortcutExplorerView::isRowShown(const QString& id) const {
    if (!m_rows.contains(id)) return false;
    const RowWidgets& r = m_rows[id];
    return !r.row->isHidden() && isCardShown(r.category);
}

ShortcutsPane::ShortcutsPane(ConfigManager& configManager, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_explorer = new ShortcutExplorerView(configManager);
    // The layout makes the pane the explorer's parent, so the explorer is deleted together with
    // the pane.
    layout->addWidget(m_explorer);
}
