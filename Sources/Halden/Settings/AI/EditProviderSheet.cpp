/*
 * Builds the edit page of one provider and keeps its controls in step with an EditProviderModel.
 * The constructor creates the controls once and fits them to the provider kind: a ChatGPT entry
 * gets no name, endpoint or key card, and those pointers stay null. An edit travels from a
 * control's signal to a model setter and through the binding into AISetupModel. The model's
 * changed signal then runs refresh, which copies the state back into the controls. Showing the
 * page starts the model and hiding it stops the model.
 */
#include "Halden/Settings/AI/EditProviderSheet.h"

#include "Halden/Settings/AI/AIProcessingPaneModel.h"
#include "Halden/Settings/AI/AISetupModel.h"
#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/AI/ModelPicker.h"
#include "Halden/Settings/AI/ProviderGlyph.h"
#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The 26 x 26 glass button that loads or refreshes the model list, a spinner while a fetch runs.
class FetchButton : public QAbstractButton {
public:
    // The spinner is a child placed where the arrow is painted: 6 + 14 + 6 fills the 26 pixels, so
    // it sits in the centre.
    FetchButton() {
        setFixedSize(26, 26);
        setCursor(Qt::PointingHandCursor);
        m_busy = new QNSpinner(14, 1.6, 50, this);
        m_busy->move(6, 6);
        m_busy->hide();
    }
    // The repaint is needed because paintEvent decides from the spinner's visibility whether to
    // draw the arrow.
    void setFetching(bool fetching) {
        m_busy->setVisible(fetching);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QNPaint::glassChrome(p, QRectF(rect()), 6, 0.5, this);
        if (m_busy->isVisible()) return;
        QColor colour = QNColors::textMuted(this);
        // The alpha is scaled rather than replaced, so a colour that is already translucent stays
        // in proportion: 0.5 becomes 0.2.
        if (!isEnabled()) colour.setAlphaF(colour.alphaF() * 0.4);
        SymbolIcons::paint(p, QRectF(6, 6, 14, 14), QStringLiteral("arrow.clockwise"), 12, colour);
    }

private:
    QNSpinner* m_busy;
};

} // namespace

// Cancel and Done share the same action, dismissing the page. Neither has anything to save,
// because each edit has already gone through the binding. The setup object is kept by reference
// and by pointer, so it must outlive the page.
EditProviderSheet::EditProviderSheet(AISetupModel& setup, const AIProviderEntry& entry, QWidget* parent)
    : QNSheetView(QStringLiteral("Edit ") + AIProcessingPaneModel::providerName(entry), QStringLiteral("Cancel"),
                  QStringLiteral("Done"), false, true, [this] { qnSheetDismiss(this)(); }, [this] { qnSheetDismiss(this)(); }, parent),
      m_setup(setup), m_id(entry.id) {
    // The binding's lambdas run long after this constructor returns, so they capture a pointer and
    // copies of the id and entry instead of the reference parameters.
    AISetupModel* s = &setup;
    const QString id = entry.id;
    const AIProviderEntry fallback = entry;
    // If the entry is removed while the page is open, the first lambda answers with the entry as
    // it was at opening. Model calls therefore still get a usable entry, but they can't reveal the
    // removal; refresh asks the setup object for that.
    EditProviderModel::Binding binding{
        [s, id, fallback] { return s->provider(id).value_or(fallback); },
        [s, id](const AIProviderEntry& e) { s->setProvider(id, e); },
        [s, id] { return s->apiKey(id); },
        [s, id](const QString& key) { s->saveAPIKey(key, id); },
    };
    // The page is the QObject parent, so the model is deleted with it.
    m_model = new EditProviderModel(setup.configManager(), setup.account(), std::move(binding), this);
    const AIProviderKind kind = m_model->kind();
    const bool chatGPT = kind == AIProviderKind::chatGPT;

    // Header.
    QWidget* trailing = nullptr;
    // Sign In needs all three conditions. A ChatGPT entry that has an email, or for which sign-in
    // isn't offered, gets the usage link instead, and other kinds pass a null trailing widget.
    if (chatGPT && !setup.account().email() && AISetupModel::offersChatGPTSignIn()) {
        auto* signIn = new AccentTextButton(QStringLiteral("Sign In"));
        signIn->setLeadingSymbol(QStringLiteral("person.crop.circle"));
        // The page is dismissed before sign-in starts, and the second call goes through the
        // captured setup pointer, not through a member of the page.
        connect(signIn, &QAbstractButton::clicked, this, [this, s] {
            qnSheetDismiss(this)();
            s->signInChatGPT();
        });
        trailing = signIn;
    } else if (chatGPT) {
        auto* usage = new AccentTextButton(QStringLiteral("Manage Usage"));
        usage->setLeadingSymbol(QStringLiteral("arrow.up.right"));
        connect(usage, &QAbstractButton::clicked, this, [] { QDesktopServices::openUrl(QUrl(QStringLiteral("https://chatgpt.com/settings/usage"))); });
        trailing = usage;
    }
    auto* header = makeProviderHeader(kind, m_model->title(), m_model->subtitle(), trailing);
    // The label is looked up by its object name. findChild returns null when there is no match,
    // which is why refresh tests the pointer.
    m_headerSubtitle = header->findChild<QNLabel*>(QStringLiteral("subtitle"));
    addContent(header);

    // Name, endpoint, key and the connection test.
    if (!chatGPT) {
        auto* card = new QNSettingsCard;
        m_name = new QNLineEdit;
        m_name->setAccessibleName(QStringLiteral("Name"));
        m_name->setText(entry.name);
        // textEdited fires for typing but not for setText. That lets refresh write into the field
        // without the text coming back as an edit; the endpoint, key and model fields rely on the
        // same rule.
        connect(m_name, &QLineEdit::textEdited, m_model, &EditProviderModel::setName);
        card->addWidget(new QNSheetField(QStringLiteral("Name"), std::nullopt, m_name));
        m_endpoint = new QNLineEdit;
        m_endpoint->setAccessibleName(QStringLiteral("Endpoint URL"));
        m_endpoint->setText(entry.endpointURL);
        connect(m_endpoint, &QLineEdit::textEdited, m_model, &EditProviderModel::setEndpointURL);
        card->addWidget(new QNSheetField(QStringLiteral("Endpoint URL"), std::nullopt, m_endpoint));

        auto* keyBox = new QWidget;
        auto* keyColumn = new QVBoxLayout(keyBox);
        keyColumn->setContentsMargins(0, 0, 0, 0);
        keyColumn->setSpacing(8);
        m_key = new QNLineEdit;
        m_key->setEchoMode(QLineEdit::Password);
        feedbackPrivate(m_key, true);
        m_key->setAccessibleName(QStringLiteral("API Key"));
        // The order matters: Ollama is tested first, so its hint stays "Not required" whatever the
        // keyring is doing. The other kinds show the keyring state while it is being read or is
        // locked, and otherwise a sample of a key's form.
        m_key->setPlaceholder(kind == AIProviderKind::ollama                            ? QStringLiteral("Not required")
                              : setup.keysState() == KeyringRead::State::reading ? QStringLiteral("Reading the keyring…")
                              : setup.keysState() == KeyringRead::State::locked  ? QStringLiteral("The keyring is locked")
                                                                                 : QStringLiteral("sk-…"));
        m_key->setText(setup.apiKey(id));
        connect(m_key, &QLineEdit::textEdited, m_model, &EditProviderModel::saveDraftKey);
        keyColumn->addWidget(m_key);
        auto* accessory = new QHBoxLayout;
        accessory->setSpacing(8);
        m_test = new QNSettingsAccentButton(QStringLiteral("Test Connection"));
        connect(m_test, &QAbstractButton::clicked, m_model, &EditProviderModel::startTest);
        m_testStatus = new StatusLine;
        accessory->addWidget(m_test, 0, Qt::AlignTop);
        // Stretch 10 against 1 gives the status line most of the spare width, so a long test
        // message has room before the link.
        accessory->addWidget(m_testStatus, 10);
        accessory->addStretch(1);
        // Kinds without a key page get no link. The URL is copied into the lambda because page
        // ends with this block.
        if (const auto page = kind.apiKeyPage()) {
            auto* link = new AccentTextButton(QStringLiteral("Get an API Key"));
            link->setLeadingSymbol(QStringLiteral("arrow.up.right.square"));
            connect(link, &QAbstractButton::clicked, this, [url = *page] { QDesktopServices::openUrl(url); });
            accessory->addWidget(link, 0, Qt::AlignTop);
        }
        keyColumn->addLayout(accessory);
        card->addWidget(new QNSheetField(QStringLiteral("API Key"), std::nullopt, keyBox));
        addContent(card);
    }

    // Model, fast mode, active model, enabled.
    auto* card = new QNSettingsCard;
    // The row holds three alternatives for the model: picker, status text and free text field.
    // Their conditions in refresh exclude one another, so exactly one is shown at a time.
    auto* modelBox = new QWidget;
    auto* modelColumn = new QVBoxLayout(modelBox);
    modelColumn->setContentsMargins(0, 0, 0, 0);
    modelColumn->setSpacing(6);
    auto* modelRow = new QHBoxLayout;
    modelRow->setSpacing(8);
    // The label starts empty and no groups are set yet; the refresh at the end of the constructor
    // supplies both. 260 caps the button's width.
    m_picker = new ModelPicker(QString(), 260);
    m_picker->setAccessibleName(QStringLiteral("Model"));
    // The group id is ignored because refresh gives the picker a single group, the provider being
    // edited.
    m_picker->setOnPick([this](const QString&, const QString& model) { m_model->setDefaultModel(model); });
    m_modelStatus = new QNLabel(QString(), QNFonts::system(12), QNColors::textMuted);
    m_modelField = new QNLineEdit;
    m_modelField->setAccessibleName(QStringLiteral("Model"));
    m_modelField->setPlaceholder(m_model->modelPlaceholder());
    connect(m_modelField, &QLineEdit::textEdited, m_model, &EditProviderModel::setDefaultModel);
    auto* fetch = new FetchButton;
    // The member has the base type because FetchButton is local to this source file. refresh casts
    // it back, so nothing but a FetchButton may be stored here.
    m_fetch = fetch;
    connect(fetch, &QAbstractButton::clicked, m_model, &EditProviderModel::fetchModels);
    modelRow->addWidget(m_picker);
    modelRow->addWidget(m_modelStatus, 1);
    modelRow->addWidget(m_modelField, 1);
    modelRow->addWidget(fetch);
    modelRow->addStretch(0);
    modelColumn->addLayout(modelRow);
    m_fetchError = new QNLabel(QString(), QNFonts::system(11), QNSystemColors::red);
    m_fetchError->setWordWrap(true);
    modelColumn->addWidget(m_fetchError);
    card->addWidget(new QNSheetField(QStringLiteral("Model"), std::nullopt, modelBox));

    if (chatGPT) {
        m_fastMode = new QNSheetToggle(QStringLiteral("Fast Mode"), QStringLiteral("Faster answers that use your ChatGPT plan faster."),
                                       ChatGPTAccount::isFastModeOn());
        // This switch bypasses the model and the provider entry: the value goes straight to the
        // user defaults under fastModeKey.
        connect(m_fastMode, &QNSheetToggle::isOnEdited, this, [](bool on) { UserDefaults::shared().setValue(ChatGPTAccount::fastModeKey, on); });
        card->addWidget(m_fastMode);
    }

    auto* activeTrailing = new QWidget;
    auto* activeLayout = new QHBoxLayout(activeTrailing);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    auto* inUse = new AccentTextButton(QStringLiteral("In Use"));
    inUse->setLeadingSymbol(QStringLiteral("checkmark.circle.fill"));
    // "In Use" is a button that serves as a label. Without mouse events and focus it can be
    // neither clicked nor reached with Tab.
    inUse->setAttribute(Qt::WA_TransparentForMouseEvents);
    inUse->setFocusPolicy(Qt::NoFocus);
    m_inUse = inUse;
    m_useModel = new QNSettingsAccentButton(QStringLiteral("Use This Model"));
    connect(m_useModel, &QAbstractButton::clicked, m_model, &EditProviderModel::useThisModel);
    activeLayout->addWidget(m_inUse);
    activeLayout->addWidget(m_useModel);
    // The subtitle is empty here because it depends on whether this model is the active one;
    // refresh writes it.
    m_activeRow = new QNSettingsRow(QString(), std::nullopt, QStringLiteral("Active Model"), QString(), activeTrailing);
    card->addWidget(m_activeRow);
    m_enabled = new QNSheetToggle(QStringLiteral("Enabled"), QStringLiteral("Turned-off providers stay connected but aren't used by AI actions."),
                                  entry.isActive);
    connect(m_enabled, &QNSheetToggle::isOnEdited, m_model, &EditProviderModel::setActive);
    card->addWidget(m_enabled);
    addContent(card);

    // Removal.
    m_remove = chatGPT ? new QNSettingsAccentButton(QStringLiteral("Sign Out"), QStringLiteral("rectangle.portrait.and.arrow.right"), true)
                       : new QNSettingsAccentButton(QStringLiteral("Remove Provider"), QStringLiteral("trash"), true);
    // Sign Out and Remove Provider share this handler, so signing out also goes through
    // removeProvider. The page closes first, and the id is a captured copy that doesn't depend on
    // the page's members.
    connect(m_remove, &QAbstractButton::clicked, this, [this, s, id] {
        qnSheetDismiss(this)();
        s->removeProvider(id);
    });
    addContent(leadingRow(m_remove));
    contentLayout()->addStretch(1);

    // The first refresh is called directly to fill in the initial state. It has to come after all
    // controls exist, since refresh uses the picker, active row and enabled toggle without a null
    // test.
    connect(m_model, &EditProviderModel::changed, this, &EditProviderSheet::refresh);
    refresh();
}

// Spontaneous events come from the window system, for example when a minimised window is restored.
// They are skipped so that only a show made by the application starts the model.
void EditProviderSheet::showEvent(QShowEvent* event) {
    QNSheetView::showEvent(event);
    if (!event->spontaneous()) m_model->start();
}

// The counterpart of showEvent: minimising the window leaves the model running, while closing or
// leaving the page stops it.
void EditProviderSheet::hideEvent(QHideEvent* event) {
    QNSheetView::hideEvent(event);
    if (!event->spontaneous()) m_model->stop();
}

void EditProviderSheet::refresh() {
    // The setup object is asked directly because the model's binding would fall back to the
    // opening entry. Returning here also keeps that stale entry out of the controls.
    if (!m_setup.provider(m_id)) { // removed by other means while open: the page shows no content
        scrollArea()->widget()->hide();
        return;
    }
    const AIProviderEntry entry = m_model->provider();
    const AIProviderKind kind = m_model->kind();
    titleLabel()->setText(QStringLiteral("Edit ") + m_model->title());
    if (m_headerSubtitle) m_headerSubtitle->setText(m_model->subtitle());
    // A field with focus is left alone, since setText would move the cursor to the end while the
    // user types. The comparison spares a field that already holds the right text. The pointer is
    // null for ChatGPT.
    if (m_name && !m_name->hasFocus() && m_name->text() != entry.name) m_name->setText(entry.name);
    if (m_endpoint && !m_endpoint->hasFocus() && m_endpoint->text() != entry.endpointURL) m_endpoint->setText(entry.endpointURL);
    // The status line is created together with the test button, so this one test covers both
    // pointers.
    if (m_test) {
        m_test->setDisabledLook(m_model->isTesting() || !m_model->hasKey());
        // A running test takes precedence over an earlier result. With neither, the line is
        // cleared, for example once the model has dropped a result.
        if (m_model->isTesting()) m_testStatus->set(StatusLine::Look::busy, QString());
        else if (const auto& r = m_model->testResult()) m_testStatus->set(r->passed ? StatusLine::Look::passed : StatusLine::Look::failed, r->message);
        else m_testStatus->set(StatusLine::Look::none, QString());
    }

    // The model chooser: a list wins, then the waiting or error text where a list is required, else a text field.
    const bool hasList = !entry.models.isEmpty();
    const bool requiresList = m_model->autoFetchModels();
    m_picker->setVisible(hasList);
    // The group and the selection use the same id, the kind's raw value. The picker marks a row
    // only when both group id and model match, so different ids would leave the default model
    // without its checkmark.
    m_picker->setGroups({ModelGroup{kind.rawValue(), kind.name(), kind, entry.models}}, ModelSelection{kind.rawValue(), entry.defaultModel});
    m_picker->setLabel(AIProviderKind::displayName(entry.defaultModel));
    m_modelStatus->setVisible(!hasList && requiresList);
    // Loading is tested before the error, so a retry after a failure reads "Loading models…"
    // instead of the old outcome. The key prompt is left for when nothing is running and nothing
    // has failed.
    m_modelStatus->setText(m_model->isFetchingModels() ? QStringLiteral("Loading models…")
                           : m_model->fetchError()    ? QStringLiteral("Models unavailable")
                                                      : QStringLiteral("Enter an API key to load models"));
    m_modelField->setVisible(!hasList && !requiresList);
    // The same focus rule as for the name. The text can also differ because a model was set by
    // other means than typing here.
    if (!m_modelField->hasFocus() && m_modelField->text() != entry.defaultModel) m_modelField->setText(entry.defaultModel);
    static_cast<FetchButton*>(m_fetch)->setFetching(m_model->isFetchingModels());
    // ChatGPT has no key field on this page, so it may fetch without one; other kinds depend on
    // hasKey. Disabling the button during a fetch keeps a second click from starting another.
    const bool canFetch = kind == AIProviderKind::chatGPT || m_model->hasKey();
    m_fetch->setEnabled(canFetch && !m_model->isFetchingModels());
    m_fetch->setToolTip(hasList ? QStringLiteral("Refresh Models") : QStringLiteral("Load Models"));
    // The button shows only an icon, so its tooltip doubles as the name for screen readers. It has
    // to be read after setToolTip, or it would lag one state behind.
    m_fetch->setAccessibleName(m_fetch->toolTip());
    m_fetchError->setVisible(m_model->fetchError().has_value());
    m_fetchError->setText(m_model->fetchError().value_or(QString()));

    if (m_fastMode) m_fastMode->setVisible(m_model->showsFastMode());
    const bool active = m_model->isActiveModel();
    // The row may have no subtitle label, hence the null test.
    if (auto* subtitle = m_activeRow->label()->subtitleLabel())
        subtitle->setText(active ? QStringLiteral("AI actions use this model unless an action picks its own.")
                                 : QStringLiteral("AI actions use another provider right now."));
    // The badge and the button swap places: the active model shows "In Use", any other offers "Use
    // This Model".
    m_inUse->setVisible(active);
    m_useModel->setVisible(!active);
    // Without a default model there is nothing to put to use, so the button looks disabled.
    m_useModel->setDisabledLook(entry.defaultModel.isEmpty());
    m_enabled->setOn(entry.isActive);
}
