/*
 * Edits a working copy of a mode in a sheet and hands the result to the save callback. Input goes
 * to the model first, and the menus and app rows are then refilled from it. Layer names, connected
 * mice and the configuration can change while the sheet is open; their signals run the same
 * refresh functions as the constructor and the user's picks. Menu selections are positions into
 * lists kept beside the menus, so options and list have to be rebuilt together.
 */
#include "Halden/Settings/Modes/ModeEditor.h"

#include "Halden/Settings/Apps/AppIconView.h"
#include "Halden/Settings/Modes/ModeProfileChoices.h"
#include "Halden/Settings/Mouse/ConnectedMice.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qreal inset = 48;

// Installs the layout on `holder`, which therefore must not have one yet.
QVBoxLayout* column(QWidget* holder, int spacing = 0) {
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A control at its natural size at the leading edge.
QWidget* leading(QWidget* control) {
    // The trailing stretch takes the spare width, so the control is not widened to fill the field.
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(control);
    line->addStretch(1);
    return holder;
}

} // namespace

// --- row ---------------------------------------------------------------------------------------------------------------

ModeAppRow::ModeAppRow(const ModeApp& app, std::function<void(const QString&)> onPathEdited, std::function<void()> onDelete,
                       QWidget* parent)
    : QWidget(parent) {
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // A bundle id decides the kind of row: with one, the app's icon and the id are shown; without
    // one, a terminal symbol and an editable path filter.
    if (app.bundleId) {
        m_appIcon = new AppIconView(*app.bundleId, 24);
        line->addWidget(m_appIcon, 0, Qt::AlignVCenter);
    } else {
        m_symbol = new QNRowIcon(QStringLiteral("terminal"), QNColors::textMuted);
        m_symbol->setFixedSize(24, 24);
        line->addWidget(m_symbol, 0, Qt::AlignVCenter);
    }
    auto* texts = new QWidget;
    QVBoxLayout* textColumn = column(texts, 2);
    m_name = new QNLabel(app.name, QNFonts::system(13), QNColors::text);
    textColumn->addWidget(m_name);
    if (app.bundleId) {
        m_bundle = new QNLabel(*app.bundleId, QNFonts::system(11), QNColors::textMuted);
        textColumn->addWidget(m_bundle);
    } else {
        auto* pathLine = new QHBoxLayout;
        pathLine->setSpacing(8);
        auto* label = new QNLabel(QStringLiteral("Path contains"), QNFonts::system(11), QNColors::textMuted);
        m_path = new QNLineEdit;
        m_path->setMonospaced(true);
        m_path->setPlaceholder(QString::fromUtf8(ModeEditorModel::pathPlaceholder));
        m_path->setText(app.pathContains.value_or(QString()));
        m_path->setAccessibleName(app.name + QStringLiteral(" path contains"));
        pathLine->addWidget(label, 0, Qt::AlignVCenter);
        pathLine->addWidget(m_path, 1, Qt::AlignVCenter);
        textColumn->addLayout(pathLine);
        // textEdited fires for the user's typing only, so the setText above does not report a
        // change.
        connect(m_path, &QLineEdit::textEdited, this, [onPathEdited = std::move(onPathEdited)](const QString& text) { onPathEdited(text); });
    }
    line->addWidget(texts, 1);
    m_item = new QNSettingsListItem(content);
    m_item->setName(app.name);
    column(this)->addWidget(m_item);
    connect(m_item, &QNSettingsListItem::deleteRequested, this, [onDelete = std::move(onDelete)] { onDelete(); });
}

// --- editor ------------------------------------------------------------------------------------------------------------

ModeEditor::ModeEditor(AppMode mode, bool isNew, ConnectedMice& mice, KanataLayerNames& layers, ConfigManager& configManager,
                       std::function<void(const AppMode&)> onSave, std::function<void()> onCancel, Environment environment,
                       QWidget* parent)
    : QNSheetView(isNew ? QStringLiteral("Add Mode") : QStringLiteral("Edit Mode"), QStringLiteral("Cancel"), QStringLiteral("Save"),
                  true, true, std::move(onCancel), [this] { save(); }, parent),
      m_model(std::move(mode), isNew), m_mice(mice), m_layerNames(layers), m_config(configManager), m_onSave(std::move(onSave)),
      m_environment(std::move(environment)) {
    // Name.
    auto* nameCard = new QNSettingsCard;
    m_name = new QNLineEdit;
    m_name->setPlaceholder(QString::fromUtf8(ModeEditorModel::namePlaceholder));
    m_name->setText(m_model.mode().name);
    m_name->setAccessibleName(QStringLiteral("Name"));
    nameCard->addWidget(new QNSheetField(QStringLiteral("Name"), std::nullopt, m_name));
    addContent(nameCard);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setName(text);
        setSaveDisabled(!m_model.canSave());
    });

    // Switches To.
    auto* switches = new QNSettingsCard(QStringLiteral("Switches To"));
    // Starts without options; refreshLayers fills it at the end of the constructor, once the field
    // it also updates exists.
    m_layers = new QNMenuButton({}, QVariant(), QNMenuButton::dropdownStyle());
    m_layers->setAccessibleName(QStringLiteral("Keyboard Layer"));
    m_layerField = new QNSheetField(QStringLiteral("Keyboard Layer"), ModeEditorModel::layerFooter(m_layerNames.state()), leading(m_layers));
    switches->addWidget(m_layerField);
    connect(m_layers, &QNMenuButton::selectionEdited, this, [this](const QVariant& v) {
        const int at = v.toInt();
        // The position is checked against the current list before it is used. Position 0 holds no
        // value, so picking "None" clears the layer.
        if (at >= 0 && at < m_layerChoices.size()) m_model.setKanataLayer(m_layerChoices[at]);
        // Refilled from the model after the pick, so that the menu shows what the model now holds.
        refreshLayers();
    });
    m_profiles = new QNMenuButton({}, 0, QNMenuButton::dropdownStyle());
    m_profiles->setAccessibleName(QStringLiteral("Mouse Profile"));
    // Built with the footer for no connected mice, so that a label exists; refreshProfiles only
    // shows or hides it afterwards.
    auto* profileField = new QNSheetField(QStringLiteral("Mouse Profile"), ModeEditorModel::mouseFooter(false), leading(m_profiles));
    m_profileFooter = profileField->footerLabel();
    m_profileBlock = profileField;
    switches->addWidget(m_profileBlock);
    connect(m_profiles, &QNMenuButton::selectionEdited, this, [this](const QVariant& v) {
        const int at = v.toInt();
        if (at >= 0 && at < m_profileRefs.size()) m_model.setMouseProfile(m_profileRefs[at]);
        refreshProfiles();
    });
    addContent(switches);

    // Apps.
    auto* appsGroup = new QWidget;
    QVBoxLayout* appsColumn = column(appsGroup);
    auto* apps = new QNSettingsCard(QStringLiteral("Apps"));
    auto* list = new QWidget;
    m_appList = column(list);
    apps->addWidget(list);
    m_addInstalled = apps->addRow(new QNSettingsAddButton(QStringLiteral("Add Installed App")));
    apps->addDivider(inset);
    // Given the mode's present apps to leave out. Later changes to the list have to be passed on
    // through setExcluding.
    m_running = apps->addRow(new RunningAppMenu(m_model.mode().apps, [this](const ModeApp& app) {
        m_model.appendApp(app);
        appsChanged();
    }, m_environment.running));
    appsColumn->addWidget(apps);
    appsColumn->addWidget(new QNSettingsFooterText(QString::fromUtf8(ModeEditorModel::appsFooter)));
    addContent(appsGroup);
    contentLayout()->addStretch(1);

    m_picker = qnSheet(this, 460, 540, {}, [this] {
        // The picker's callback holds a guarded pointer, so a pick that arrives after the editor
        // is gone does nothing.
        QPointer<ModeEditor> self(this);
        return new AppPickerSheet([self](const QString& name, const QString& bundleId) {
            if (self) self->pickInstalledApp(name, bundleId);
        }, m_environment.picker);
    });
    connect(m_addInstalled, &QAbstractButton::clicked, this, &ModeEditor::showAppPicker);
    connect(&m_layerNames, &KanataLayerNames::stateChanged, this, &ModeEditor::refreshLayers);
    connect(&m_mice, &ConnectedMice::changed, this, &ModeEditor::refreshProfiles);
    connect(&m_config, &ConfigManager::configChanged, this, &ModeEditor::refreshProfiles);

    // The widgets are all in place by now, which the refresh functions need. Setting the name
    // field's text does not emit textEdited, so the Save button's first state has to be set here.
    setSaveDisabled(!m_model.canSave());
    refreshLayers();
    refreshProfiles();
    rebuildApps();
}

void ModeEditor::showEvent(QShowEvent* event) {
    QNSheetView::showEvent(event);
    // Focus is moved once at most, so showing the sheet again does not pull the cursor back to the
    // name.
    if (m_focused || !m_model.focusesName()) return;
    m_focused = true;
    // Once the page is in place, so that the stack's own focus handling comes first.
    QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(Qt::OtherFocusReason); });
}

void ModeEditor::save() {
    // Checked here as well as on the button, so no path through this function can pass on a mode
    // the model does not accept.
    if (!m_model.canSave()) return;
    m_onSave(m_model.saved());
}

void ModeEditor::showAppPicker() { m_picker->setPresented(true); }

void ModeEditor::pickInstalledApp(const QString& name, const QString& bundleId) {
    // The rows are rebuilt only when the model reports true for the pick.
    if (m_model.pickInstalledApp(name, bundleId)) appsChanged();
}

// Runs on new layer names as well as on a pick, because the options, their labels and the footer
// all depend on the state.
void ModeEditor::refreshLayers() {
    const KanataLayerNames::State& state = m_layerNames.state();
    // Options go by position ("None" first), since the menu selects no option for an empty value.
    m_layerChoices = {std::nullopt};
    QList<QNOption> options{{0, QStringLiteral("None")}};
    for (const QString& layer : m_model.layerOptions(state)) {
        // The option takes the list's size before the append as its number, which is the index the
        // layer is about to get. With layers "nav" and "mouse", "None" is 0, "nav" 1 and "mouse"
        // 2.
        options.append({int(m_layerChoices.size()), ModeEditorModel::layerLabel(layer, state)});
        m_layerChoices.append(layer);
    }
    m_layers->setOptions(options);
    // indexOf gives -1 for a layer that is not among the choices; the max turns that into 0, so
    // the menu shows "None" while the model keeps its value.
    m_layers->setSelection(int(std::max<qsizetype>(0, m_layerChoices.indexOf(m_model.mode().kanataLayer))));
    if (QNLabel* footer = m_layerField->footerLabel()) footer->setText(ModeEditorModel::layerFooter(state));
}

void ModeEditor::refreshProfiles() {
    const HaldenConfig config = m_config.config();
    // Turning the mouse feature off only hides the field; the profile stored in the mode is left
    // as it is.
    m_profileBlock->setVisible(config.mouse.enabled);
    const QList<ModeProfileChoice> choices = ModeProfileChoices::of(m_mice, config.mouse, m_model.mode().mouseProfile);
    m_profileRefs.clear();
    // Same order as the menu options, since the selection handler looks the picked position up in
    // this list.
    for (const ModeProfileChoice& choice : choices) m_profileRefs.append(choice.ref);
    m_profiles->setOptions(ModeProfileChoices::menuOptions(choices));
    m_profiles->setSelection(ModeProfileChoices::position(choices, m_model.mode().mouseProfile));
    m_profileFooter->setVisible(ModeEditorModel::mouseFooter(!m_mice.devices().isEmpty()).has_value());
}

// For changes to which apps are listed. It refills the rows and also tells the running apps menu
// what to leave out, so the two agree.
void ModeEditor::appsChanged() {
    rebuildApps();
    m_running->setExcluding(m_model.mode().apps);
}

void ModeEditor::rebuildApps() {
    // Rows go later: the one whose delete button started this is still in its click handler.
    for (QWidget* w : std::as_const(m_rowWidgets)) {
        // Hidden at once because deleteLater waits for the event loop, and the old rows would
        // otherwise show beside the new ones until then.
        w->hide();
        w->deleteLater();
    }
    m_rowWidgets.clear();
    m_rows.clear();
    for (const ModeApp& app : m_model.mode().apps) {
        // The callbacks keep the id by value: `app` is gone after this loop, and a position would
        // shift as soon as an earlier app is removed.
        const QUuid id = app.id;
        auto* row = new ModeAppRow(app, [this, id](const QString& text) {
            m_model.setPathContains(id, text);
            // Typing in a path updates the menu but does not rebuild the rows, which would destroy
            // the field being typed in and lose its focus.
            m_running->setExcluding(m_model.mode().apps);
        }, [this, id] {
            m_model.removeApp(id);
            appsChanged();
        });
        auto* divider = new QNSettingsRowDivider(inset);
        m_appList->addWidget(row);
        m_appList->addWidget(divider);
        m_rows << row;
        // Rows and dividers are both recorded here so that the next rebuild removes them together;
        // m_rows holds the rows alone.
        m_rowWidgets << row << divider;
    }
}
