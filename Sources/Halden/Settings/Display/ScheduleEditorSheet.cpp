/*
 * Builds the form for one schedule entry: a profile picker, two time dropdowns and a display name.
 * The model is loaded first and the controls start from it; each control's edit signal then writes
 * its own field back. Save depends on a profile being selected, so its button is updated once at
 * the end of construction and again when the profile changes. Saving passes the model's entry to
 * the callback.
 */
#include "Halden/Settings/Display/ScheduleEditorSheet.h"

#include "Halden/Settings/Display/BetterDisplayPaneModel.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr qreal inset = 48;

// The dropdown's values, with a stored one that is not among them kept in order, so it shows and survives.
QList<QNOption> choices(QList<int> values, qint64 current) {
    // The range is tested before the cast, since int(current) could otherwise turn a large value
    // into a different one. A stored minute of 32 is added and sorted in between 30 and 35; one
    // already listed is not added twice.
    if (current >= 0 && current <= std::numeric_limits<int>::max() && !values.contains(int(current))) {
        values.append(int(current));
        std::sort(values.begin(), values.end());
    }
    QList<QNOption> options;
    // Options carry qint64, the type of the model's hour and minute.
    for (int v : values) options.append({qint64(v), ScheduleEditorModel::twoDigits(v)});
    // A value that does not fit the int list goes at the end unsorted, labelled with its own
    // digits: -1 shows as "-1".
    if (current < 0 || current > std::numeric_limits<int>::max()) options.append({current, ScheduleEditorModel::twoDigits(current)});
    return options;
}

} // namespace

// As in the profile sheet, a temporary model supplies the title before m_model exists, so `entry`
// is copied there and moved later. It gets an empty profile list because title() looks only at the
// entry.
ScheduleEditorSheet::ScheduleEditorSheet(std::optional<DisplayScheduleEntry> entry, QList<DisplayProfile> profiles,
                                         std::function<void(const DisplayScheduleEntry&)> onSave,
                                         std::function<void()> onCancel, QWidget* parent)
    : QNSheetView(ScheduleEditorModel(entry, {}).title(), QStringLiteral("Cancel"), QStringLiteral("Save"), true, true,
                  std::move(onCancel), [this] { save(); }, parent),
      m_model(std::move(entry), std::move(profiles)), m_onSave(std::move(onSave)) {
    m_model.load();

    QList<QNOption> profileOptions;
    // The id is the option's value and the name just its label, so profiles with equal names
    // remain separate choices.
    for (const DisplayProfile& p : m_model.profiles()) profileOptions.append({p.id, p.name});
    auto* card = new QNSettingsCard;
    m_profile = card->addRow(new QNSettingsPicker(QStringLiteral("rectangle.stack"), std::nullopt, QStringLiteral("Profile"),
                                                  std::nullopt, m_model.selectedProfileId, profileOptions));
    card->addDivider(inset);

    auto* time = new QWidget;
    auto* line = new QHBoxLayout(time);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    m_hour = new QNDropdown(choices(ScheduleEditorModel::hourChoices(), m_model.hour), m_model.hour);
    m_hour->setAccessibleName(QStringLiteral("Hour"));
    auto* colon = new QNLabel(QStringLiteral(":"), QNFonts::system(13), QNColors::textMuted);
    m_minute = new QNDropdown(choices(ScheduleEditorModel::minuteChoices(), m_model.minute), m_model.minute);
    m_minute->setAccessibleName(QStringLiteral("Minute"));
    line->addWidget(m_hour, 0, Qt::AlignVCenter);
    line->addWidget(colon, 0, Qt::AlignVCenter);
    line->addWidget(m_minute, 0, Qt::AlignVCenter);
    card->addRow(new QNSettingsRow(QStringLiteral("clock"), std::nullopt, QStringLiteral("Time"), std::nullopt, time));
    card->addDivider(inset);

    m_display = new QNLineEdit;
    m_display->setPlaceholder(QStringLiteral("All displays"));
    m_display->setText(m_model.displayName);
    m_display->setFixedWidth(200);
    m_display->setAccessibleName(QStringLiteral("Display"));
    card->addRow(new QNSettingsRow(QStringLiteral("display"), std::nullopt, QStringLiteral("Display"), std::nullopt, m_display));

    // Card and footer share one block without spacing, so the hint sits directly under the card it
    // explains.
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(card);
    column->addWidget(new QNSettingsFooterText(
        QStringLiteral("Leave empty to apply to all displays. Use the monitor's model name or its output name (as xrandr lists it, e.g. HDMI-1), or \"Built-in Display\" for a laptop panel.")));
    addContent(block);
    contentLayout()->addStretch(1);

    // The only handler that touches Save, because canSave() looks at nothing but the profile id.
    connect(m_profile, &QNSettingsPicker::selectionEdited, this, [this](const QVariant& id) {
        m_model.selectedProfileId = id.toString();
        setSaveDisabled(!m_model.canSave());
    });
    connect(m_hour, &QNMenuButton::selectionEdited, this, [this](const QVariant& v) { m_model.hour = v.toLongLong(); });
    connect(m_minute, &QNMenuButton::selectionEdited, this, [this](const QVariant& v) { m_model.minute = v.toLongLong(); });
    // The text is kept as typed; saved() trims it, so a space typed in the middle of a name is not
    // lost while editing.
    connect(m_display, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.displayName = text; });
    // Covers the start, before any edit: a new entry with no profiles to choose from opens with
    // Save disabled.
    setSaveDisabled(!m_model.canSave());
}

void ScheduleEditorSheet::save() {
    // Repeats the button's condition for calls that do not come from the button.
    if (!m_model.canSave()) return;
    m_onSave(m_model.saved(&BetterDisplayPaneModel::newId));
}
