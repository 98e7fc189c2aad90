/*
 * Builds the profile form and keeps a private model in step with it. The constructor loads the
 * model first and creates each control from the model's values; after that, edits travel the other
 * way, from the controls' signals into the model. Member pointers tell the shared row builders
 * which adjustment to read and write. Finished rows are filed by title in m_controls, where the
 * edit handlers and the lookup methods find them. Saving passes a profile built from the model to
 * the callback, and storing it is left to the receiver.
 */
#include "Halden/Settings/Display/ProfileEditorSheet.h"

#include "Halden/Settings/Display/BetterDisplayPaneModel.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNReveal.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"

#include <QVBoxLayout>

namespace {

const QString proNote = QStringLiteral("Needs the display tool's Pro edition");
constexpr qreal inset = 48;

// Zero margins and spacing let dividers and rows sit flush, as if added to the card one by one.
// The layout makes the widgets children of the holder, so hiding or deleting the holder takes them
// along.
QWidget* stack(std::initializer_list<QWidget*> widgets) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* w : widgets) layout->addWidget(w);
    return holder;
}

// A card followed directly by its footer.
QWidget* withFooter(QWidget* card, const QString& footer) { return stack({card, new QNSettingsFooterText(footer)}); }

// The icon choices, named for people; an icon the profile holds that is not among them stays offered.
QList<QNOption> iconOptions(const QString& current) {
    static const QHash<QString, QString> names{
        {"display", "Display"}, {"sun.max", "Sun"},         {"sun.haze", "Hazy Sun"},       {"moon.stars", "Moon and Stars"},
        {"moon", "Moon"},       {"sparkles", "Sparkles"},   {"eye", "Eye"},                 {"paintbrush", "Paintbrush"},
        {"theatermasks", "Theatre Masks"}, {"film", "Film"}, {"book", "Book"}};
    QList<QNOption> options;
    // A symbol without an entry in `names` is labelled with its own name, so a new one in the
    // model's list still shows up here.
    for (const QString& icon : ProfileEditorModel::iconOptions()) options.append({icon, names.value(icon, icon)});
    if (!ProfileEditorModel::iconOptions().contains(current)) options.append({current, current});
    return options;
}

} // namespace

// The base class needs the title before m_model exists, so a temporary model built from a copy of
// the profile supplies it. That is why `profile` is moved only afterwards, into m_model. The save
// callback captures `this` while members are still unset, which works because it runs only once
// Save is used.
ProfileEditorSheet::ProfileEditorSheet(std::optional<DisplayProfile> profile, bool showsProNotes,
                                       std::function<void(const DisplayProfile&)> onSave, std::function<void()> onCancel,
                                       QWidget* parent)
    : QNSheetView(ProfileEditorModel(profile).title(), QStringLiteral("Cancel"), QStringLiteral("Save"), true, true,
                  std::move(onCancel), [this] { save(); }, parent),
      m_model(std::move(profile)), m_showsProNotes(showsProNotes), m_onSave(std::move(onSave)) {
    // Must come before any control is made: each takes its starting value from the model, and the
    // icon list needs the loaded icon to keep an unlisted one on offer.
    m_model.load();

    auto* identity = new QNSettingsCard;
    m_name = new QNLineEdit;
    m_name->setPlaceholder(QStringLiteral("Profile Name"));
    m_name->setText(m_model.name);
    m_name->setAccessibleName(QStringLiteral("Name"));
    identity->addWidget(new QNSheetField(QStringLiteral("Name"), std::nullopt, m_name));
    m_icon = identity->addRow(new QNSettingsPicker(QStringLiteral("photo"), std::nullopt, QStringLiteral("Icon"), std::nullopt,
                                                   m_model.iconName, iconOptions(m_model.iconName)));
    addContent(identity);
    // textEdited is emitted for typing, not for setText(), so filling the field from code does not
    // change the model. Each keystroke refreshes because the name decides whether Save is
    // possible.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.name = text;
        refresh();
    });
    // No refresh here: the icon affects neither Save nor what is shown.
    connect(m_icon, &QNSettingsPicker::selectionEdited, this, [this](const QVariant& icon) { m_model.iconName = icon.toString(); });

    auto* display = new QNSettingsCard(QStringLiteral("Display Adjustments"));
    const QList<ProfileEditorModel::Slider>& sliders = ProfileEditorModel::displaySliders();
    for (qsizetype i = 0; i < sliders.size(); ++i) {
        // Dividers go between rows, so five sliders get four and none sits above the first.
        if (i > 0) display->addDivider(inset);
        display->addWidget(sliderAdjustment(sliders[i]));
    }
    addContent(withFooter(display, QStringLiteral("Control the monitor signal directly — brightness, color temperature, "
                                                  "and more over DDC/CI or the display tool.")));

    auto* system = new QNSettingsCard(QStringLiteral("System Adjustments"));
    system->addWidget(settingAdjustment(QStringLiteral("Night Light"), QStringLiteral("moon.circle"), &ProfileEditorModel::nightShift));
    // The block carries its own divider, so hiding the intensity leaves no stray line. The divider
    // before Dark Mode is separate and stays.
    m_intensityBlock = stack({new QNSettingsRowDivider(inset), sliderAdjustment(ProfileEditorModel::intensitySlider())});
    system->addWidget(m_intensityBlock);
    system->addDivider(inset);
    system->addWidget(settingAdjustment(QStringLiteral("Dark Mode"), QStringLiteral("moon.fill"), &ProfileEditorModel::darkMode));
    system->addDivider(inset);
    system->addWidget(settingAdjustment(QStringLiteral("True Tone"), QStringLiteral("sun.dust"), &ProfileEditorModel::trueTone));
    addContent(withFooter(system, QStringLiteral("Desktop-wide settings — Night Light warms colors through the desktop's "
                                                 "own night light, Dark Mode switches its appearance. These stack with display "
                                                 "adjustments.")));
    contentLayout()->addStretch(1);
    // Comes last because refresh() uses m_intensityBlock. It sets the starting state: a new
    // profile has an empty name and opens with Save disabled.
    refresh();
}

QWidget* ProfileEditorSheet::sliderAdjustment(const ProfileEditorModel::Slider& s) {
    const QString title = QString::fromUtf8(s.title);
    const QString unit = QString::fromUtf8(s.unit);
    // Used for the starting values here; the handlers below go through the member pointer instead.
    ProfileEditorModel::Adjustment& adjustment = m_model.*(s.adjustment);
    Control control;
    control.toggle = new QNSettingsToggle(QString::fromUtf8(s.icon), std::nullopt, title,
                                          s.needsPro && m_showsProNotes ? std::optional<QString>(proNote) : std::nullopt,
                                          adjustment.enabled);
    // The read-out function is called long after this method returns, so it holds its own copy of
    // the unit.
    control.slider = new QNSettingsSlider(QStringLiteral("slider.horizontal.3"), std::nullopt, QStringLiteral("Amount"),
                                          std::nullopt, adjustment.value, s.lower, s.upper, s.step,
                                          [unit](double value) { return ProfileEditorModel::valueText(value, unit); });
    // A stored value outside the slider's range shows as stored until the slider moves.
    control.slider->setValue(adjustment.value);
    control.valueBlock = stack({new QNSettingsRowDivider(inset), control.slider});
    control.valueBlock->setVisible(adjustment.enabled);
    const auto field = s.adjustment;
    connect(control.toggle, &QNSettingsToggle::isOnEdited, this, [this, field, title](bool on) {
        (m_model.*field).enabled = on;
        // The block is looked up by title when the switch is used, because `control` is a local
        // that goes into m_controls only further down. Turning the switch off hides the value but
        // leaves it in the model, so it is back when the switch is turned on again.
        qnRevealAnimated(m_controls.value(title).valueBlock, on, QNMotion::revealTransition(), QNMotion::reveal());
    });
    connect(control.slider, &QNSettingsSlider::valueEdited, this, [this, field](double value) { (m_model.*field).value = value; });
    // The hash stores a copy, so the control has to be complete by now. `choice` stays null for a
    // slider adjustment.
    m_controls.insert(title, control);
    return stack({control.toggle, control.valueBlock});
}

// Works like sliderAdjustment() with an On/Off choice in place of the slider. There is no
// per-setting Pro flag: with m_showsProNotes, each of these rows carries the note.
QWidget* ProfileEditorSheet::settingAdjustment(const QString& title, const QString& icon,
                                               ProfileEditorModel::Setting ProfileEditorModel::*setting) {
    const ProfileEditorModel::Setting& current = m_model.*setting;
    Control control;
    control.toggle = new QNSettingsToggle(icon, std::nullopt, title, m_showsProNotes ? std::optional<QString>(proNote) : std::nullopt,
                                          current.enabled);
    // The choice starts from `on`, which is true unless the profile stores off, so switching on an
    // adjustment that was not set begins at "On".
    control.choice = new QNSegmentedControl({{true, QStringLiteral("On")}, {false, QStringLiteral("Off")}}, current.on, title);
    auto* row = new QNSettingsRow(QStringLiteral("slider.horizontal.3"), std::nullopt, QStringLiteral("Setting"), std::nullopt,
                                  control.choice);
    control.valueBlock = stack({new QNSettingsRowDivider(inset), row});
    control.valueBlock->setVisible(current.enabled);
    connect(control.toggle, &QNSettingsToggle::isOnEdited, this, [this, setting, title](bool on) {
        (m_model.*setting).enabled = on;
        m_controls.value(title).valueBlock->setVisible(on);
        // Needed for Night Light, whose switch decides whether the intensity block shows; for the
        // other two it changes nothing.
        refresh();
    });
    connect(control.choice, &QNSegmentedControl::selectionEdited, this,
            [this, setting](const QVariant& value) { (m_model.*setting).on = value.toBool(); });
    // Here it is `slider` that stays null.
    m_controls.insert(title, control);
    return stack({control.toggle, control.valueBlock});
}

// Save and the intensity follow the model; value rows are shown or hidden by their own switches.
void ProfileEditorSheet::refresh() {
    setSaveDisabled(!m_model.canSave());
    // This changes visibility only. With the intensity switched on at 0.5 and Night Light then
    // switched off, the block disappears, yet the saved profile still holds 0.5 with no Night
    // Light value.
    m_intensityBlock->setVisible(m_model.nightShift.enabled);
}

void ProfileEditorSheet::save() {
    // save() is public and can be called while the button is disabled, so the name is checked
    // again.
    if (!m_model.canSave()) return;
    m_onSave(m_model.saved(&BetterDisplayPaneModel::newId));
}

// An unknown title gives a default Control, so these three return null for it, as they do for a
// control the adjustment lacks: slider("Dark Mode") is null.
QNSettingsToggle* ProfileEditorSheet::toggle(const QString& title) const { return m_controls.value(title).toggle; }
QNSettingsSlider* ProfileEditorSheet::slider(const QString& title) const { return m_controls.value(title).slider; }
QNSegmentedControl* ProfileEditorSheet::choice(const QString& title) const { return m_controls.value(title).choice; }

bool ProfileEditorSheet::isValueShown(const QString& title) const {
    const QWidget* block = m_controls.value(title).valueBlock;
    // isHidden() tells whether the block itself was hidden. isVisible() would also be false
    // whenever the sheet is not on screen.
    return block && !block->isHidden();
}

bool ProfileEditorSheet::isIntensityShown() const { return !m_intensityBlock->isHidden(); }
