/*
 * Builds the AI settings widgets from one shared set of sample services, which is created the
 * first time a page asks for it and then lives until the process ends. The section list at the end
 * pairs a name and a size with a function, and the widget is made when that function is called.
 * Panes and sheets go through a page stack host, while the model picker's popup is laid out on a
 * plain backdrop. Pages that use the services see the same settings, so a change made through one
 * of them is there for the next.
 */
#include "AIGallery.h"

#include "Halden/Settings/AI/AIProcessingPane.h"
#include "Halden/Settings/AI/AISetupModel.h"
#include "Halden/Settings/AI/ConnectProviderSheet.h"
#include "Halden/Settings/AI/EditProviderSheet.h"
#include "Halden/Settings/AI/ModelPicker.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Sheets/QNPageStackHost.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Settings of their own in a throw-away folder, with a few providers and actions; no keyring.
struct AIGalleryServices {
    // Each member is built from references to earlier ones, and config needs the folder's path, so
    // this list follows the order of the declarations below.
    AIGalleryServices() : config(dir.path()), keychain(nullptr), session(&keychain), account(session, config),
                          openRouter(config, keychain), setup(config, keychain, account, openRouter) {
        // The body runs after the members are built, so setup and the account objects were
        // constructed on settings that did not hold the sample yet.
        config.updateConfig([](HaldenConfig& c) {
            // Turns a provider kind into a settings entry. The model list is the kind's curated
            // ids; when there are none, the model argument becomes the single element, so first()
            // has something to return. With no model argument, as in the three calls below, the
            // first model of the list is the selected one.
            const auto kindEntry = [](const QString& id, AIProviderKind kind, const QString& model, bool active) {
                QStringList models;
                for (const auto& m : kind.curatedModels()) models.append(m.id);
                if (models.isEmpty()) models.append(model);
                return AIProviderEntry{id, kind.name(), kind.endpointURL(), models, model.isEmpty() ? models.first() : model, active};
            };
            // The order matters: editPage takes the entry at index 1, which is GQ-1. MS-1 is the
            // one inactive provider, and LM-1 is written out by hand because its address and model
            // do not come from a provider kind.
            c.aiProcessing.providers = {kindEntry("OR-1", AIProviderKind::openRouter, QString(), true),
                                        kindEntry("GQ-1", AIProviderKind::groq, QString(), true),
                                        kindEntry("MS-1", AIProviderKind::mistral, QString(), false),
                                        AIProviderEntry{"LM-1", "LM Studio", "http://127.0.0.1:1234/v1", {"qwen2.5-7b-instruct"}, "qwen2.5-7b-instruct", true}};
            // This has to be the id of an entry in the list above; OR-1 is the first.
            c.aiProcessing.defaultProviderId = QStringLiteral("OR-1");
            // The two actions differ on purpose in what they fill in: this one has a shortcut,
            // questions and three versions, the next one leaves those at their defaults and has
            // another output mode.
            CustomAIAction shorten;
            shorten.id = QStringLiteral("8D7E5B0C-6D1A-4A53-9E1C-1B2F4E7A9C01");
            shorten.displayName = QStringLiteral("Shorten");
            shorten.systemPrompt = QStringLiteral("Make the text shorter.");
            shorten.outputMode = QStringLiteral("showPreview");
            shorten.askQuestions = true;
            shorten.numberOfVersions = 3;
            shorten.keyCode = 1;
            shorten.modifiers = ModifierSet::control | ModifierSet::option;
            CustomAIAction command;
            command.id = QStringLiteral("ai.terminal");
            command.displayName = QStringLiteral("Terminal Command");
            command.systemPrompt = QStringLiteral("Write one shell command.");
            command.outputMode = QStringLiteral("explainedPreview");
            c.aiProcessing.customActions = {shorten, command};
            c.aiProcessing.userConstants = {{QStringLiteral("C1"), QStringLiteral("Name"), QStringLiteral("Ada Lovelace")},
                                            {QStringLiteral("C2"), QStringLiteral("Language"), QStringLiteral("English")}};
            c.aiProcessing.enabledBuiltInConstants = {QStringLiteral("date")};
        });
    }
    // C++ initialises members in the order of declaration and destroys them in reverse. The folder
    // therefore exists before config is given its path, and is removed after everything that may
    // still use it is gone. Keep it first, and keep a member below those it refers to.
    QTemporaryDir dir;
    ConfigManager config;
    KeychainManager keychain;
    ChatGPTSession session;
    ChatGPTAccount account;
    OpenRouterSignIn openRouter;
    AISetupModel setup;
};

// A function-local static: nothing is created until the first page needs it, and the references
// handed to panes stay valid for as long as the process runs its event loop.
AIGalleryServices& services() {
    static AIGalleryServices s;
    return s;
}

// A pane inside a page stack host, as the settings window shows it.
QWidget* hosted(QWidget* pane, const QString& title) {
    // The host's constructor takes the navigation, so the navigation is made first without a
    // parent and given to the host afterwards. From then on deleting the host deletes it as well.
    auto* navigation = new QNSettingsPageNavigation;
    auto* host = new QNPageStackHost(navigation);
    navigation->setParent(host);
    QNSettingsPageNavigation::install(host, navigation);
    host->setSectionTitle(title);
    host->setPane(pane);
    return host;
}

// Expects to run with the application object in place, since it creates widgets. The tab is chosen
// before the pane goes into its host.
QWidget* paneOnTab(AIProcessingPaneModel::Tab tab) {
    AIGalleryServices& s = services();
    auto* pane = new AIProcessingPane({s.config, s.keychain, s.account, s.openRouter});
    pane->setTab(tab);
    return hosted(pane, QStringLiteral("AI Processing"));
}

QWidget* connectPage() {
    // No key yet: the page waits for one and sends nothing.
    auto* page = new ConnectProviderSheet(AIProviderKind::groq, QString(), {});
    return hosted(page, QStringLiteral("AI Processing"));
}

QWidget* editPage() {
    // Index 1 is GQ-1 in the sample settings. Reordering the providers changes which one this page
    // edits, and a list of fewer than two would make the index invalid.
    AIGalleryServices& s = services();
    return hosted(new EditProviderSheet(s.setup, s.config.config().aiProcessing.providers[1]), QStringLiteral("AI Processing"));
}

// The model picker's popover, drawn in place.
QWidget* pickerPopup() {
    AIGalleryServices& s = services();
    auto* backdrop = new QWidget;
    backdrop->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* popup = new ModelPickerPopup(s.setup.modelGroups(), s.setup.modelSelection(), {}, nullptr);
    // Plain widget flags replace the window type the popup may have set for itself; as a window of
    // its own it would not be drawn as part of the backdrop.
    popup->setWindowFlags(Qt::Widget);
    // Two single steps move the highlight on from where it starts, so the picture shows a row that
    // was reached by moving.
    popup->moveHighlight(1);
    popup->moveHighlight(1);
    layout->addWidget(popup, 0, Qt::AlignLeft | Qt::AlignTop);
    // The stretch takes the height that is left over, which keeps the popup at the top at its own
    // size.
    layout->addStretch(1);
    return backdrop;
}

} // namespace

// The three tab entries wrap paneOnTab in a lambda because it needs an argument; the other
// functions take none and are named directly.
QList<GallerySection> aiGallerySections() {
    return {
        {QStringLiteral("ai-setup"), QSize(820, 900), [] { return paneOnTab(AIProcessingPaneModel::Tab::setup); }},
        {QStringLiteral("ai-behavior"), QSize(820, 900), [] { return paneOnTab(AIProcessingPaneModel::Tab::behavior); }},
        {QStringLiteral("ai-actions"), QSize(820, 600), [] { return paneOnTab(AIProcessingPaneModel::Tab::actions); }},
        {QStringLiteral("ai-connect"), QSize(560, 760), connectPage},
        {QStringLiteral("ai-edit"), QSize(560, 820), editPage},
        {QStringLiteral("ai-picker"), QSize(400, 480), pickerPopup},
    };
}
