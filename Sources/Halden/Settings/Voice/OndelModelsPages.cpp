/*
 * Builds the speech model settings: cards for the models, a language picker for the one in use,
 * the page that joins them with the comparison, and a page with the full list. The widgets work on
 * a shared OndelEngineStore, held by reference, so it must outlive them. User input goes to the
 * store's useModel or installModel; the display then follows from the store's signals, whose
 * handlers read its current values again. Texts and tap decisions come from OndelModelsModel.
 * Rebuilds replace child widgets, so a pointer from an accessor is good only until the next
 * rebuild.
 */
#include "Halden/Settings/Voice/OndelModelsPages.h"

#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "Halden/Settings/Voice/OndelModelComparison.h"
#include "Halden/Settings/Voice/OndelModelsModel.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace MM = OndelModelsModel;

namespace {

// The layout is installed on the widget, which then owns it. Zero margins leave the outer spacing
// to whatever contains the column.
QVBoxLayout* bareColumn(QWidget* widget, int spacing = 0) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void clear(QVBoxLayout* layout) {
    // takeAt() passes ownership of the item to the caller, and deleting an item does not delete
    // its widget, so both need their own cleanup.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() acts only once control is back in the event loop. Hiding first keeps
            // the old widgets from showing beside their replacements, and the delay lets a widget
            // finish its own signal if that signal led to the rebuild.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

constexpr int symbolSize = 13;
constexpr int symbolGap = 4;

} // namespace

// --- state label ------------------------------------------------------------------------------------------------

OndelModelStateLabel::OndelModelStateLabel(const QString& text, bool isInstallLabel, QWidget* parent)
    : QWidget(parent), m_text(text), m_install(isInstallLabel) {
    setFont(QNFonts::system(12));
    // The text is painted by hand, so assistive tools can read it only through the accessible
    // name.
    setAccessibleName(text);
}

QSize OndelModelStateLabel::sizeHint() const {
    // Must reserve the same space that paintEvent() skips before the text: 13 + 4 = 17 pixels with
    // the symbol, none without.
    const int width = fontMetrics().horizontalAdvance(m_text) + (m_install ? symbolSize + symbolGap : 0);
    return {width + 2, std::max(fontMetrics().height(), symbolSize)};
}

void OndelModelStateLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_install ? QNColors::accent(this) : QNColors::textMuted(this);
    QRect area = rect();
    if (m_install) {
        // Halving as a floating-point number centres the symbol exactly: in a height of 18 it
        // starts at 2.5.
        SymbolIcons::paint(p, QRectF(0, (height() - symbolSize) / 2.0, symbolSize, symbolSize), QStringLiteral("arrow.down.circle"),
                           symbolSize, color);
        area.setLeft(symbolSize + symbolGap);
    }
    p.setPen(color);
    p.setFont(font());
    p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

// --- model list -------------------------------------------------------------------------------------------------

OndelModelsTabView::OndelModelsTabView(OndelEngineStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    auto* column = bareColumn(this, 8);
    column->addWidget(new QNSectionLabel(QStringLiteral("Models")));
    auto* list = new QWidget;
    m_list = bareColumn(list, 8);
    column->addWidget(list);
    column->addWidget(new QNSettingsFooterText(QStringLiteral("Models run on this computer. A profile can pick its own model.")));
    // The braced list needs the three signals to have one type; a signal with other parameters
    // would need a connect of its own.
    for (auto signal : {&OndelEngineStore::modelsChanged, &OndelEngineStore::statusChanged, &OndelEngineStore::installingModelIdChanged})
        connect(&store, signal, this, &OndelModelsTabView::sync);
    sync();
}

void OndelModelsTabView::sync() {
    // The layout and both lists are emptied together and refilled in one loop, so an index into
    // m_cards and m_ids names the same model.
    clear(m_list);
    m_cards.clear();
    m_ids.clear();
    // Read once for the whole list, so that the state drawn on the cards and the taps captured
    // below rest on the same value.
    const bool preparing = m_store.isPreparingModel();
    for (const OndelModel& model : MM::orderedModels(m_store.models())) {
        const MM::Trailing state = MM::trailing(model, preparing, m_store.installingModelId(), m_store.status());
        auto* card = new QNChoiceCard(model.name, MM::description(model, m_store.modelProgress(model.id), m_store.status()),
                                      model.id == MM::recommendedId ? std::optional<QString>(QStringLiteral("Recommended")) : std::nullopt,
                                      model.selected, std::nullopt, new OndelModelStateLabel(state.text, state.isInstallLabel));
        // The tap follows the list as drawn: a model being prepared then blocks every card.
        connect(card, &QAbstractButton::clicked, this, [this, model, preparing] {
            // The model is captured by copy because the loop variable refers into a temporary list
            // that is gone by the time of a click.
            switch (MM::tap(model, preparing)) {
            case MM::Tap::nothing: break;
            case MM::Tap::use: m_store.useModel(model.id, std::nullopt); break;
            case MM::Tap::install: m_store.installModel(model.id, std::nullopt); break;
            }
        });
        m_list->addWidget(card);
        m_cards << card;
        m_ids << model.id;
    }
}

// --- language -----------------------------------------------------------------------------------------------------

OndelLanguageRow::OndelLanguageRow(OndelEngineStore& store, const OndelModel& model, QWidget* parent)
    : QWidget(parent), m_store(store), m_model(model) {
    QList<QNOption> options;
    // The code is the option's value and the name only its display text, so the picker reports a
    // code that can go straight to the store.
    for (const QString& code : model.languages) options.append({code, MM::languageName(code)});
    m_picker = new QNSettingsPicker(QStringLiteral("globe"), std::nullopt, QStringLiteral("Language"),
                                    QStringLiteral("Languages %1 understands").arg(model.name), MM::languageSelection(model, store.status()),
                                    options);
    bareColumn(this)->addWidget(m_picker);
    connect(m_picker, &QNSettingsPicker::selectionEdited, this, [this](const QVariant& code) {
        m_store.useModel(m_model.id, code.toString());
        sync(); // no copy of the choice: the engine's language shows until a reload reads the new one
    });
    connect(&store, &OndelEngineStore::statusChanged, this, &OndelLanguageRow::sync);
}

void OndelLanguageRow::sync() { m_picker->setSelection(MM::languageSelection(m_model, m_store.status())); }

OndelLanguageCard::OndelLanguageCard(OndelEngineStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    m_layout = bareColumn(this);
    connect(&store, &OndelEngineStore::modelsChanged, this, &OndelLanguageCard::sync);
    sync();
}

void OndelLanguageCard::sync() {
    const std::optional<OndelModel> model = MM::languageCardModel(m_store.models());
    // An unchanged model keeps its row, so a reload of the list does not replace a picker the user
    // may have open. The row follows language changes by itself through statusChanged.
    if (m_row && model && m_row->model() == *model) return;
    clear(m_layout);
    // Reset before the early return below; the old row is already due for deletion and row() must
    // not hand it out.
    m_row = nullptr;
    setVisible(model.has_value());
    if (!model) return;
    auto* card = new QNSettingsCard(QStringLiteral("Language"));
    m_row = new OndelLanguageRow(m_store, *model);
    card->addWidget(m_row);
    m_layout->addWidget(card);
    m_layout->addWidget(new QNSettingsFooterText(QStringLiteral("The language belongs to the model in use; each model remembers its own.")));
}

// --- pages --------------------------------------------------------------------------------------------------------

OndelModelsPage::OndelModelsPage(OndelEngineStore& store, QWidget* parent)
    : QNSheetView(QStringLiteral("Speech Model"), QStringLiteral("Done"), QString(), false, false, [this] { qnSheetDismiss(this)(); }, {},
                  parent),
      m_store(store) {
    m_language = new OndelLanguageCard(store);
    addContent(m_language);
    m_body = new QWidget;
    m_bodyLayout = bareColumn(m_body, 16);
    addContent(m_body);
    contentLayout()->addStretch(1);
    QPointer<OndelEngineStore> guarded(&store);
    // The sheet receives a function, not a page: each call makes a new OndelAllModelsPage.
    m_allModels = qnSheet(this, 520, 640, {}, [guarded]() -> QWidget* { return new OndelAllModelsPage(*guarded); });
    connect(&store, &OndelEngineStore::modelChoicesChanged, this, &OndelModelsPage::sync);
    // Comes last because sync() fills m_bodyLayout, which has to exist by then.
    sync();
}

void OndelModelsPage::sync() {
    const std::optional<OndelModelChoices>& choices = m_store.modelChoices();
    // m_built is needed for the first call: m_shownChoices starts empty, so a store without
    // choices would look already shown and the page would stay blank.
    if (m_built && choices == m_shownChoices) return;
    m_built = true;
    // A copy, so that the next call can compare the store's new value with what is on screen.
    m_shownChoices = choices;
    clear(m_bodyLayout);
    // clear() has scheduled these widgets for deletion. At most some are made again below, and the
    // accessors return null for the rest.
    m_comparison = nullptr;
    m_models = nullptr;
    m_moreRow = nullptr;
    if (!choices) {
        m_models = new OndelModelsTabView(m_store);
        m_bodyLayout->addWidget(m_models);
        // The list connects to the store itself, so later model or status changes reach it without
        // a rebuild of this page.
        return;
    }
    m_comparison = new OndelModelComparison(m_store, *choices);
    m_bodyLayout->addWidget(m_comparison);
    // With nothing more to offer the row is left out and m_moreRow stays null.
    if (choices->more >= 1) {
        auto* card = new QNSettingsCard;
        m_moreRow = new QNSettingsNavigationRow(QStringLiteral("square.stack"), std::nullopt, MM::moreModelsTitle(choices->more),
                                                QStringLiteral("Every model the engine offers"), std::nullopt);
        card->addWidget(m_moreRow);
        connect(m_moreRow, &QAbstractButton::clicked, this, [this] { m_allModels->setPresented(true); });
        m_bodyLayout->addWidget(card);
    }
}

OndelAllModelsPage::OndelAllModelsPage(OndelEngineStore& store, QWidget* parent)
    : QNSheetView(QStringLiteral("All Models"), QStringLiteral("Done"), QString(), false, false, [this] { qnSheetDismiss(this)(); }, {},
                  parent) {
    // A list of its own, separate from the one OndelModelsPage may show; both stay in step because
    // they read the same store.
    m_models = new OndelModelsTabView(store);
    addContent(m_models);
    contentLayout()->addStretch(1);
}
