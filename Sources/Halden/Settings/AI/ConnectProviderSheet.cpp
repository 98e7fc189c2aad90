/*
 * Builds the connect page's widgets once, then keeps them in step with a ConnectProviderModel.
 * Text the user types goes to the model through textEdited, the model reports back with changed(),
 * and refresh() copies its state into the status line, the model controls and the Connect button.
 * The first showEvent starts the model's checking, so the constructor itself starts none. On
 * Connect, save() takes the entry and key from the model rather than from the widgets, passes them
 * to the callback and dismisses the sheet.
 */
#include "Halden/Settings/AI/ConnectProviderSheet.h"

#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/AI/ModelPicker.h"
#include "Halden/Settings/AI/ProviderGlyph.h"
#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"

#include <QDesktopServices>
#include <QShowEvent>
#include <QVBoxLayout>

// The base class is built before m_model and m_onConnect exist, so the title comes from the static
// title(kind), and the two lambdas must not run until construction is over.
ConnectProviderSheet::ConnectProviderSheet(AIProviderKind kind, const QString& initialKey, OnConnect onConnect, QWidget* parent)
    : QNSheetView(ConnectProviderModel::title(kind), QStringLiteral("Cancel"), QStringLiteral("Connect"), true, true,
                  [this] { qnSheetDismiss(this)(); }, [this] { save(); }, parent),
      m_model(new ConnectProviderModel(kind, initialKey, this)), m_onConnect(std::move(onConnect)) {
    // Header, with "Get Key" where the vendor has a key page.
    QWidget* getKey = nullptr;
    // Without a key page getKey stays null and the header gets no button. The URL is copied into
    // the lambda because `page` ends with this block.
    if (const auto page = kind.apiKeyPage()) {
        auto* button = new QNSettingsAccentButton(QStringLiteral("Get Key"), QStringLiteral("arrow.up.right"));
        connect(button, &QAbstractButton::clicked, this, [url = *page] { QDesktopServices::openUrl(url); });
        getKey = button;
    }
    addContent(makeProviderHeader(kind, kind.name(), kind.tagline(), getKey));

    // Built ahead of the branches because both layouts need it: a custom provider shows it beside
    // the name, the other kinds under Advanced.
    m_endpoint = new QNLineEdit;
    m_endpoint->setPlaceholder(QStringLiteral("https://…/v1"));
    m_endpoint->setText(m_model->endpointURL());
    m_endpoint->setAccessibleName(QStringLiteral("Endpoint URL"));
    // textEdited fires for typing but not for setText(), so filling a field from code does not
    // travel back to the model as a user edit.
    connect(m_endpoint, &QLineEdit::textEdited, m_model, &ConnectProviderModel::setEndpointURL);

    // For other kinds m_name stays null, which showEvent() has to test.
    if (kind == AIProviderKind::custom) {
        auto* card = new QNSettingsCard;
        m_name = new QNLineEdit;
        m_name->setPlaceholder(QStringLiteral("e.g. LM Studio"));
        m_name->setAccessibleName(QStringLiteral("Name"));
        connect(m_name, &QLineEdit::textEdited, m_model, &ConnectProviderModel::setName);
        card->addWidget(new QNSheetField(QStringLiteral("Name"), std::nullopt, m_name));
        card->addWidget(new QNSheetField(QStringLiteral("Endpoint URL"), std::nullopt, m_endpoint));
        addContent(card);
    }

    m_status = new StatusLine;
    auto* keyCard = new QNSettingsCard;
    // With nothing to type, the status line takes the place of the key field and m_key stays null.
    if (m_model->isStatusOnly()) {
        keyCard->addWidget(new QNSheetField(m_model->keyFieldLabel(), std::nullopt, m_status));
    } else {
        m_key = new QNLineEdit;
        m_key->setEchoMode(QLineEdit::Password);
        feedbackPrivate(m_key, true);
        m_key->setPlaceholder(m_model->keyPlaceholder());
        m_key->setAccessibleName(m_model->keyFieldLabel());
        // The model received the same key in its constructor, so this just fills the display.
        m_key->setText(initialKey);
        connect(m_key, &QLineEdit::textEdited, m_model, &ConnectProviderModel::setAPIKey);
        keyCard->addWidget(new QNSheetField(m_model->keyFieldLabel(), std::nullopt, stackedColumn({m_key, m_status}, 6)));
    }
    addContent(keyCard);

    // Model.
    m_modelBox = new QWidget;
    // Holds every form of the model choice in one column; refreshModelChoice() decides which are
    // visible and inserts the segmented control at the top when it is wanted.
    auto* modelColumn = new QVBoxLayout(m_modelBox);
    modelColumn->setContentsMargins(0, 0, 0, 0);
    modelColumn->setSpacing(6);
    m_picker = new ModelPicker(QString(), 260);
    m_picker->setAccessibleName(QStringLiteral("Model"));
    // The group id is ignored because the picker is given a single group, the one for this
    // provider kind.
    m_picker->setOnPick([this](const QString&, const QString& model) { m_model->setModel(model); });
    m_modelField = new QNLineEdit;
    m_modelField->setPlaceholder(QStringLiteral("e.g. llama3.2"));
    m_modelField->setAccessibleName(QStringLiteral("Model"));
    connect(m_modelField, &QLineEdit::textEdited, m_model, &ConnectProviderModel::setModel);
    m_modelText = new QNLabel(QString(), QNFonts::system(12), QNColors::text);
    m_modelText->setWordWrap(true);
    m_note = new QNLabel(QStringLiteral("Recommended: quick and inexpensive for everyday text actions."), QNFonts::system(11), QNColors::textMuted);
    modelColumn->addWidget(m_picker, 0, Qt::AlignLeft);
    modelColumn->addWidget(m_modelField);
    modelColumn->addWidget(m_modelText);
    modelColumn->addWidget(m_note);
    auto* modelCard = new QNSettingsCard;
    modelCard->addWidget(new QNSheetField(QStringLiteral("Model"), std::nullopt, m_modelBox));
    addContent(modelCard);

    // Advanced: the endpoint and every model.
    if (kind != AIProviderKind::custom) {
        // For a custom provider the members set in this block stay null, and its endpoint field
        // already sits in the first card.
        m_advancedToggle = new AccentTextButton(QStringLiteral("Advanced"));
        m_advancedToggle->setLeadingSymbol(QStringLiteral("chevron.right"));
        addContent(m_advancedToggle);
        auto* advanced = new QNSettingsCard;
        m_allModels = new ModelPicker(QString(), 260);
        m_allModels->setAccessibleName(QStringLiteral("Model"));
        m_allModels->setOnPick([this](const QString&, const QString& model) { m_model->setModel(model); });
        m_allModelsText = new QNLabel(QStringLiteral("Models appear once the connection is checked."), QNFonts::system(12), QNColors::textMuted);
        advanced->addWidget(new QNSheetField(QStringLiteral("Endpoint URL"), std::nullopt, m_endpoint));
        advanced->addWidget(new QNSheetField(QStringLiteral("All Models"), std::nullopt, stackedColumn({m_allModels, m_allModelsText}, 6)));
        m_advanced = advanced;
        m_advanced->hide();
        addContent(m_advanced);
        connect(m_advancedToggle, &QAbstractButton::clicked, this, [this] {
            // The visibility changes first, so the chevron chosen on the next line reflects the
            // new state: pointing down when open, right when closed.
            m_advanced->setVisible(!m_advanced->isVisible());
            m_advancedToggle->setLeadingSymbol(m_advanced->isVisible() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
        });
    }
    // Added last so that spare height collects below the cards instead of spreading them apart.
    contentLayout()->addStretch(1);

    // Connected once the widgets exist, because refresh() dereferences them. The direct call fills
    // in the initial state without waiting for a changed() signal.
    connect(m_model, &ConnectProviderModel::changed, this, &ConnectProviderSheet::refresh);
    refresh();
}

// Qt can deliver several show events, for example after the page was hidden, so m_started limits
// the first check and the initial focus to one time.
void ConnectProviderSheet::showEvent(QShowEvent* event) {
    QNSheetView::showEvent(event);
    if (m_started) return;
    m_started = true;
    m_model->start();
    // A status-only page has no key field; focus then goes to the name field if there is one, and
    // is otherwise left alone.
    if (m_key) m_key->setFocus(Qt::OtherFocusReason);
    else if (m_name) m_name->setFocus(Qt::OtherFocusReason);
}

// Runs on each changed() from the model and derives everything from its current state, so repeated
// calls are harmless and no signal needs to carry details.
void ConnectProviderSheet::refresh() {
    using C = ConnectProviderModel::KeyCheck::Case;
    const auto check = m_model->check();
    const StatusLine::Look look = check.kind == C::checking ? StatusLine::Look::busy
                                  : check.kind == C::verified ? StatusLine::Look::passed
                                  : check.kind == C::failed   ? StatusLine::Look::failed
                                                              : StatusLine::Look::none;
    m_status->set(look, m_model->statusText());
    refreshModelChoice();
    setSaveDisabled(!m_model->canConnect());
}

void ConnectProviderSheet::refreshModelChoice() {
    using M = ConnectProviderModel::ModelChoice;
    const M choice = m_model->modelChoice();
    // The selection below reuses this group's id, so the pickers can match the current model to
    // the group it belongs to.
    const ModelGroup group{m_model->kind().rawValue(), m_model->kind().name(), m_model->kind(), m_model->models()};
    const ModelSelection selection{group.id, m_model->model()};

    const QStringList labels = m_model->segmentLabels();
    // Identifies the set of segments: labels "Fast · A" and "Quality · B" give "Fast · A\nQuality
    // · B". The control is rebuilt when this text differs and otherwise kept, so a click on a
    // segment that leads back here does not delete the control while it is still emitting.
    const QString segmentsKey = labels.join(QLatin1Char('\n'));
    if (choice == M::segmented && segmentsKey != m_segmentsFor) {
        delete m_segments;
        QList<QNOption> options;
        const auto curated = m_model->curatedInList();
        // Pairs entries by position, so curatedInList() and segmentLabels() must have the same
        // order and length.
        for (qsizetype i = 0; i < curated.size(); ++i) options.append({curated[i].id, labels[i]});
        m_segments = new QNSegmentedControl(options, m_model->model(), QStringLiteral("Model"));
        connect(m_segments, &QNSegmentedControl::selectionEdited, this, [this](const QVariant& v) { m_model->setModel(v.toString()); });
        static_cast<QVBoxLayout*>(m_modelBox->layout())->insertWidget(0, m_segments);
        m_segmentsFor = segmentsKey;
    } else if (choice != M::segmented && m_segments) {
        delete m_segments;
        m_segments = nullptr;
        // Cleared together with the pointer. If the old key stayed, a return to the same labels
        // would look up to date and no control would be created.
        m_segmentsFor.clear();
    }
    // The model can also change elsewhere, for instance in the Advanced picker, so a kept control
    // needs its selection set again.
    if (m_segments) m_segments->setSelection(m_model->model());

    m_picker->setVisible(choice == M::picker);
    m_picker->setGroups({group}, selection);
    m_picker->setLabel(m_model->modelPickerLabel());
    m_modelField->setVisible(choice == M::textField);
    // Writing equal text back would move the cursor to the end while the user types in the middle
    // of the name.
    if (choice == M::textField && m_modelField->text() != m_model->model()) m_modelField->setText(m_model->model());
    m_modelText->setVisible(choice == M::chosenText || choice == M::hint);
    m_modelText->setText(m_model->modelText());
    m_modelText->setColor(choice == M::chosenText ? QNColors::text : QNColors::textMuted);
    m_note->setVisible(m_model->showsRecommendedNote());
    // Null for a custom provider, which has no Advanced card. Elsewhere the picker and its
    // placeholder text swap places depending on whether a model list has arrived.
    if (m_allModels) {
        m_allModels->setVisible(!m_model->models().isEmpty());
        m_allModels->setGroups({group}, selection);
        m_allModels->setLabel(m_model->modelPickerLabel());
        m_allModelsText->setVisible(m_model->models().isEmpty());
    }
}

// Public, so it repeats the test behind the disabled Connect button instead of relying on that
// button.
void ConnectProviderSheet::save() {
    if (!m_model->canConnect()) return;
    const auto [entry, key] = m_model->connection();
    // The callback and the dismiss action are copied to locals first, so nothing after the
    // callback reads a member, even if the callback closes or destroys this page. An empty
    // callback is skipped and the sheet still closes.
    const OnConnect onConnect = m_onConnect;
    QNSheetDismissAction dismiss = qnSheetDismiss(this);
    if (onConnect) onConnect(entry, key);
    dismiss();
}
