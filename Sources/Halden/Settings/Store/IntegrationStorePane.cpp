/*
 * Builds the store pane once and then keeps it in step with the model. A pill or the search field
 * changes the model's filter, which throws away all cards and builds new ones; a configuration
 * change only refreshes the existing cards in place. Both paths end in showStoredValues(), which
 * writes the count, the chosen pill, the clear button, the installed marks and the choice between
 * grid and empty message. The cards call back into the model, and the result reaches the screen
 * through configChanged.
 */
#include "Halden/Settings/Store/IntegrationStorePane.h"

#include "Halden/Settings/Store/AdaptiveGridLayout.h"
#include "Halden/Settings/Store/CategoryPill.h"
#include "Halden/Settings/Store/FlowLayout.h"
#include "Halden/Settings/Store/IntegrationCard.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Two cards at the minimum width with one gap take 280 + 20 + 280 = 580 pixels.
constexpr int cardMinimumWidth = 280;
constexpr int cardMaximumWidth = 400;
constexpr int cardSpacing = 20;

// The search field's box, drawn in the kit's input style.
class SearchBox : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QNPaint::glassChrome(p, QRectF(rect()), QNLayout::inputCorner, 0.5, this);
    }
};

// The large magnifying glass of the empty result.
class EmptyGlyph : public QWidget {
public:
    EmptyGlyph() { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        SymbolIcons::paint(p, QRectF(rect()), QStringLiteral("magnifyingglass"), 40, QNColors::textDim(this));
    }
};

} // namespace

IntegrationStorePane::IntegrationStorePane(ConfigManager& configManager, KanataRuntime& kanata,
                                           IntegrationStoreModel::Navigate onNavigateToSettings, QWidget* parent)
    : QWidget(parent), m_model(configManager, kanata, std::move(onNavigateToSettings)), m_config(configManager) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pane = new QNSettingsPane(QStringLiteral("Integration Store"), std::nullopt, true);
    layout->addWidget(m_pane);

    m_count = new QNLabel(QString(), QNFonts::system(13), QNColors::textMuted);
    m_pane->addContent(m_count);
    m_pane->addContent(buildPills());
    m_pane->addContent(buildSearchField());

    m_grid = new QWidget;
    m_gridLayout = new AdaptiveGridLayout(cardMinimumWidth, cardMaximumWidth, cardSpacing, m_grid);
    // The grid's height depends on how many columns fit, so the policy tells the parent layout to
    // ask for a height at the given width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    m_grid->setSizePolicy(policy);
    m_pane->addContent(m_grid);
    m_empty = buildEmptyState();
    m_pane->addContent(m_empty);
    m_pane->contentLayout()->addStretch(1);

    // Installing changes neither the category nor the search, so the card list stays valid and
    // only its marks need a refresh.
    connect(&m_config, &ConfigManager::configChanged, this, &IntegrationStorePane::showStoredValues);
    // Has to come last: it fills the grid and then writes to the count, the pills, the clear
    // button and the empty state, which must all exist by then.
    rebuildCards();
}

QWidget* IntegrationStorePane::buildPills() {
    // The pills wrap onto a second line in a narrow window.
    auto* row = new QWidget;
    auto* pills = new FlowLayout(8, row);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
    auto add = [&](const QString& title, std::optional<IntegrationCategory> category) {
        auto* pill = new CategoryPill(title, m_model.selectedCategory == category);
        // The category is captured by value, since the click comes long after this lambda's
        // argument is gone.
        connect(pill, &QAbstractButton::clicked, this, [this, category] { chooseCategory(category); });
        pills->addWidget(pill);
        m_pills << pill;
    };
    // "All" must be added first and the categories in their listed order, because
    // showStoredValues() finds the chosen pill by its index.
    add(QStringLiteral("All"), std::nullopt);
    for (const auto& [category, raw] : Json::EnumTraits<IntegrationCategory>::cases)
        add(QString::fromUtf8(raw.data(), qsizetype(raw.size())), category);
    return row;
}

QWidget* IntegrationStorePane::buildSearchField() {
    auto* box = new SearchBox;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(int(QNLayout::inputH), int(QNLayout::inputV), int(QNLayout::inputH), int(QNLayout::inputV));
    row->setSpacing(6);
    row->addWidget(new QNRowIcon(QStringLiteral("magnifyingglass"), QNColors::textMuted));
    // A plain field inside the box: the box draws the input style, the field only the text.
    m_search = new QLineEdit;
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search integrations…"));
    m_search->setFont(QNFonts::system(13));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_search->setAccessibleName(QStringLiteral("Search integrations"));
    row->addWidget(m_search, 1);
    m_clear = new QNSymbolButton(QStringLiteral("xmark.circle.fill"), 13, QNColors::textMuted);
    m_clear->setAccessibleName(QStringLiteral("Clear search"));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->hide();
    row->addWidget(m_clear);
    // textEdited fires for the user's typing but not for setText(), so setSearchQuery() can write
    // to the field without being called again.
    connect(m_search, &QLineEdit::textEdited, this, &IntegrationStorePane::setSearchQuery);
    connect(m_clear, &QAbstractButton::clicked, this, [this] { setSearchQuery(QString()); });
    return box;
}

QWidget* IntegrationStorePane::buildEmptyState() {
    auto* empty = new QWidget;
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(12);
    column->addWidget(new EmptyGlyph, 0, Qt::AlignHCenter);
    auto* text = new QNLabel(QStringLiteral("No integrations match your search."), QNFonts::system(13), QNColors::textMuted);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    return empty;
}

void IntegrationStorePane::chooseCategory(std::optional<IntegrationCategory> category) {
    // Clicking the pill already chosen leaves the cards as they are instead of rebuilding them.
    if (m_model.selectedCategory == category) return;
    m_model.selectedCategory = category;
    rebuildCards();
}

void IntegrationStorePane::setSearchQuery(const QString& query) {
    // When the call comes from typing, the field already holds this text and is left alone, which
    // keeps the cursor in place. The clear button and outside callers do need the write.
    if (m_search->text() != query) m_search->setText(query);
    if (m_model.searchQuery == query) return;
    m_model.searchQuery = query;
    rebuildCards();
}

// Finds a card among those the current filter shows, so an offered integration that is filtered
// out gives null.
IntegrationCard* IntegrationStorePane::card(const QString& id) const {
    for (IntegrationCard* c : m_cards)
        if (c->descriptor().id == id) return c;
    return nullptr;
}

void IntegrationStorePane::rebuildCards() {
    // takeAt() hands over the layout item but not its widget, so both are disposed of here. The
    // widget is hidden at once because deleteLater() waits for the event loop, and the old card
    // would otherwise stay visible beside the new ones until then.
    while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_cards.clear();
    for (const IntegrationDescriptor& d : m_model.filteredDescriptors()) {
        // The callbacks hold their own copy of the descriptor, as d refers to a temporary list
        // that ends with this loop.
        auto* c = new IntegrationCard(
            d, m_model.isInstalled(d), [this, d] { m_model.toggleInstall(d); }, [this, d] { m_model.configure(d); });
        m_gridLayout->addWidget(c);
        m_cards << c;
    }
    showStoredValues();
}

void IntegrationStorePane::showStoredValues() {
    m_count->setText(m_model.countLine());
    // Pill 0 is "All", then the categories in declaration order.
    const qsizetype chosen = m_model.selectedCategory ? qsizetype(*m_model.selectedCategory) + 1 : 0;
    // With no category chosen is 0; a category whose enum value is 2 selects pill 3. This relies
    // on the enum values counting up from 0.
    for (qsizetype i = 0; i < m_pills.size(); ++i) m_pills[i]->setSelected(i == chosen);
    m_clear->setVisible(!m_model.searchQuery.isEmpty());
    for (IntegrationCard* c : m_cards) c->setInstalled(m_model.isInstalled(c->descriptor()));
    // Exactly one of the grid and the empty message is shown, decided by the cards just built.
    m_grid->setVisible(!m_cards.isEmpty());
    m_empty->setVisible(m_cards.isEmpty());
}
