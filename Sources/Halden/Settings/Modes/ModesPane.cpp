#include "Halden/Settings/Modes/ModesPane.h"

#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/Modes/ModeProfileChoices.h"
#include "Halden/Settings/Modes/ModesPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr qreal inset = 48;

QVBoxLayout* column(QWidget* holder, int spacing = 0) {
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

ModesPane::Environment withDefaults(ModesPane::Environment environment) {
    if (!environment.mouseScan) environment.mouseScan = ConnectedMice::standardScan();
    if (!environment.watchKanataConfig) {
        environment.watchKanataConfig = [](QObject* context, std::function<void()> changed) {
            QObject::connect(&KanataRuntime::shared(), &KanataRuntime::configRevisionChanged, context, std::move(changed));
        };
    }
    return environment;
}

} // namespace

// --- icon --------------------------------------------------------------------------------------------------------------

ModeIcon::ModeIcon(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ModeIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tile = QNColors::accent(this);
    tile.setAlphaF(0.12);
    QNPaint::fill(p, QNPaint::roundedRect(QRectF(rect()), 7), tile);
    SymbolIcons::paint(p, QRectF(rect()), QStringLiteral("square.3.layers.3d"), 14, QNColors::accent(this));
}

// --- pane --------------------------------------------------------------------------------------------------------------

ModesPane::ModesPane(ConfigManager& configManager, QWidget* parent) : ModesPane(configManager, Environment{}, parent) {}

ModesPane::ModesPane(ConfigManager& configManager, Environment environment, QWidget* parent)
    : QWidget(parent), m_config(configManager), m_environment(withDefaults(std::move(environment))) {
    m_mice = new ConnectedMice(m_environment.mouseScan, m_environment.mousePool, this);
    m_layers = new KanataLayerNames(m_environment.layers, this);

    column(this);
    m_pane = new QNSettingsPane(QStringLiteral("Modes"), ModesConfig::help());
    layout()->addWidget(m_pane);

    // The modes.
    auto* group = new QWidget;
    QVBoxLayout* groupColumn = column(group);
    auto* card = new QNSettingsCard;
    m_empty = new QWidget;
    QVBoxLayout* emptyColumn = column(m_empty);
    emptyColumn->addWidget(new QNSettingsRow(QStringLiteral("square.3.layers.3d"), std::nullopt, QString::fromUtf8(ModesPaneModel::emptyTitle),
                                             QString::fromUtf8(ModesPaneModel::emptySubtitle)));
    emptyColumn->addWidget(new QNSettingsRowDivider(inset));
    card->addWidget(m_empty);
    auto* list = new QWidget;
    m_list = column(list);
    card->addWidget(list);
    m_add = card->addRow(new QNSettingsAddButton(QStringLiteral("Add Mode")));
    groupColumn->addWidget(card);
    groupColumn->addWidget(new QNSettingsFooterText(QString::fromUtf8(ModesPaneModel::footer)));
    m_pane->addContent(group);

    // Advanced: the default mouse profile, while the mouse integration is on.
    auto* advanced = new QWidget;
    QVBoxLayout* advancedColumn = column(advanced);
    auto* profileCard = new QNSettingsCard;
    m_defaultProfile = profileCard->addRow(new QNSettingsPicker(QStringLiteral("computermouse"), std::nullopt,
                                                                QStringLiteral("Default Mouse Profile"),
                                                                QStringLiteral("Used while no mode is active."), 0, {}));
    advancedColumn->addWidget(profileCard);
    m_defaultFooter = new QNSettingsFooterText(ModesPaneModel::defaultProfileFooter(false));
    advancedColumn->addWidget(m_defaultFooter);
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("modes"), advanced);
    m_pane->addContent(m_advanced);
    m_pane->contentLayout()->addStretch(1);

    // The editor page, bound to the mode being edited.
    m_editor = qnSheet<AppMode>(this, 500, 600, {}, [this](const AppMode& mode) -> QWidget* {
        auto* page = new ModeEditor(mode, m_isAddingMode, *m_mice, *m_layers, m_config,
                                    [this](const AppMode& saved) { saveMode(saved); }, [this] { cancelEditing(); },
                                    m_environment.editor);
        m_editorPage = page;
        return page;
    });

    connect(m_add, &QAbstractButton::clicked, this, &ModesPane::addMode);
    connect(m_defaultProfile, &QNSettingsPicker::selectionEdited, this, [this](const QVariant& v) { chooseDefaultProfile(v.toInt()); });
    connect(m_mice, &ConnectedMice::changed, this, &ModesPane::refreshDefaultProfile);
    connect(&m_config, &ConfigManager::configChanged, this, &ModesPane::reload);
    // The pane lives while its section is selected, covered by its pages or not.
    m_environment.watchKanataConfig(this, [this] {
        if (m_keyboardEnabled) refreshLayerNames();
    });
    reload();
}

ModesPane::~ModesPane() = default;

const std::optional<AppMode>& ModesPane::editingMode() const { return m_editor->item(); }

void ModesPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_keyboardEnabled) refreshLayerNames(); // first shown
}

void ModesPane::refreshLayerNames() {
    m_keyboardEnabled = m_config.config().keyboard.enabled;
    m_layers->refresh(*m_keyboardEnabled);
}

// --- actions -----------------------------------------------------------------------------------------------------------

void ModesPane::addMode() {
    m_isAddingMode = true;
    m_editor->setItem(ModesPaneModel::newMode());
}

void ModesPane::editMode(const QUuid& id) {
    for (const AppMode& mode : m_config.config().modes.modes) {
        if (mode.id != id) continue;
        m_isAddingMode = false;
        m_editor->setItem(mode);
        return;
    }
}

void ModesPane::deleteMode(const QUuid& id) {
    m_config.updateConfig([&id](HaldenConfig& c) { ModesPaneModel::remove(c.modes, id); });
}

void ModesPane::saveMode(const AppMode& mode) {
    m_config.updateConfig([&mode](HaldenConfig& c) { ModesPaneModel::save(c.modes, mode); });
    cancelEditing();
}

void ModesPane::cancelEditing() {
    m_isAddingMode = false;
    m_editor->setItem(std::nullopt);
}

void ModesPane::chooseDefaultProfile(int position) {
    if (position < 0 || position >= m_defaultRefs.size()) return;
    const std::optional<MouseProfileRef> ref = m_defaultRefs[position];
    m_config.updateConfig([&ref](HaldenConfig& c) { c.modes.defaultMouseProfile = ref; });
}

// --- display -----------------------------------------------------------------------------------------------------------

void ModesPane::reload() {
    const HaldenConfig config = m_config.config();
    if (m_shownModes != config.modes || m_shownMouse != config.mouse.enabled) rebuildRows(config);
    m_advanced->setVisible(config.mouse.enabled);
    refreshDefaultProfile();
    // The keyboard integration switched after the pane was first shown: the layers follow.
    if (m_keyboardEnabled && *m_keyboardEnabled != config.keyboard.enabled) refreshLayerNames();
}

void ModesPane::rebuildRows(const HaldenConfig& config) {
    m_shownModes = config.modes;
    m_shownMouse = config.mouse.enabled;
    // Rows go later: the one whose delete button started this is still in its click handler.
    for (QWidget* w : std::as_const(m_rowWidgets)) {
        w->hide();
        w->deleteLater();
    }
    m_rowWidgets.clear();
    m_rows.clear();
    for (const AppMode& mode : config.modes.modes) {
        ModeRow row;
        row.id = mode.id;
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new ModeIcon, 0, Qt::AlignVCenter);
        auto* texts = new QWidget;
        QVBoxLayout* textColumn = column(texts, 2);
        row.name = new QNLabel(mode.name, QNFonts::system(13), QNColors::text);
        row.summary = new ElidedText(ModesPaneModel::summary(mode, config.mouse.enabled), QNFonts::system(11), QNColors::textMuted);
        textColumn->addWidget(row.name);
        textColumn->addWidget(row.summary);
        line->addWidget(texts, 1);
        row.edit = new QNSettingsEditButton;
        row.edit->setToolTip(QStringLiteral("Edit Mode"));
        row.item = new QNSettingsListItem(content, row.edit);
        row.item->setName(mode.name);
        const QUuid id = mode.id;
        connect(row.edit, &QAbstractButton::clicked, this, [this, id] { editMode(id); });
        connect(row.item, &QNSettingsListItem::deleteRequested, this, [this, id] { deleteMode(id); });
        auto* divider = new QNSettingsRowDivider(inset);
        m_list->addWidget(row.item);
        m_list->addWidget(divider);
        m_rowWidgets << row.item << divider;
        m_rows << row;
    }
    m_empty->setVisible(config.modes.modes.isEmpty());
}

void ModesPane::refreshDefaultProfile() {
    const HaldenConfig config = m_config.config();
    const QList<ModeProfileChoice> choices = ModeProfileChoices::of(*m_mice, config.mouse, config.modes.defaultMouseProfile);
    m_defaultRefs.clear();
    for (const ModeProfileChoice& choice : choices) m_defaultRefs.append(choice.ref);
    m_defaultProfile->menuButton()->setOptions(ModeProfileChoices::menuOptions(choices));
    m_defaultProfile->setSelection(ModeProfileChoices::position(choices, config.modes.defaultMouseProfile));
    m_defaultFooter->label()->setText(ModesPaneModel::defaultProfileFooter(!m_mice->devices().isEmpty()));
}
