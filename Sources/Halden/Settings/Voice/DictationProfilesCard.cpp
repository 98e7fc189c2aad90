/*
 * Shows the stored dictation profiles as rows and keeps them in step with the configuration.
 * Shortcut recordings and deletions go straight to DictationProfilesModel, which writes them
 * through the config manager; the manager's and the engine store's signals then lead to reload(),
 * which refreshes the rows or builds them anew. Editing and adding only pass a profile to the
 * callback. A row can therefore be refreshed or removed as a result of its own write, and its
 * handlers copy what they need first.
 */
#include "Halden/Settings/Voice/DictationProfilesCard.h"

#include "Halden/Settings/RecorderListItem.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "Halden/Settings/Voice/DictationProfilesModel.h"
#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsRowList.h"

#include <QVBoxLayout>

namespace PM = DictationProfilesModel;

DictationProfileRow::DictationProfileRow(ConfigManager& configManager, const DictationProfile& profile, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_profile(profile) {
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    m_name = new QNLabel(QString(), QNFonts::system(13), QNColors::text);
    m_summary = new QNLabel(QString(), QNFonts::system(11), QNColors::textMuted);
    // Long names and summaries wrap rather than widen the pane.
    m_name->setWordWrap(true);
    m_summary->setWordWrap(true);
    lines->addWidget(m_name);
    lines->addWidget(m_summary);

    // The recorder gets functions, not values: key and modifiers are looked up afresh at each
    // call, so an override added or removed elsewhere shows without rebuilding the row.
    m_recorder = new ShortcutRecorderView(
        [this] { return PM::effectiveShortcut(m_profile, m_configManager.config(), m_configManager.shortcutOverrides()).keyCode; },
        [this] { return PM::effectiveShortcut(m_profile, m_configManager.config(), m_configManager.shortcutOverrides()).modifiers; },
        [this](std::optional<quint16> key, ModifierSet modifiers) {
            // The key and the modifiers are two writes; a cleared key keeps the modifiers.
            const DictationProfile profile = m_profile;
            // The local copy keeps both writes on the same profile, since the first one can lead
            // to display(), which replaces m_profile.
            PM::writeKeyCode(m_configManager, profile, key);
            if (key) PM::writeModifiers(m_configManager, profile, modifiers);
        },
        [this](quint16 key, ModifierSet modifiers) {
            return PM::conflict(m_profile, key, modifiers, m_configManager.config(), m_configManager.shortcutOverrides());
        });
    const RecorderListItem entry = addRecorderListItem(this, content, m_recorder, QStringLiteral("Edit Profile"));
    m_item = entry.item;
    m_edit = entry.edit;

    connect(m_edit, &QAbstractButton::clicked, this, [this] { Q_EMIT editRequested(m_profile); });
    connect(m_item, &QNSettingsListItem::deleteRequested, this, [this] {
        // The id is copied because remove() takes it by reference and the removal can make the
        // card drop this row, and m_profile with it, before the call is over.
        const QUuid id = m_profile.id;
        PM::remove(m_configManager, id);
    });
}

void DictationProfileRow::display(const DictationProfile& profile, const QString& summary) {
    // Replaced before the recorder refreshes, because the recorder's functions read m_profile. The
    // Edit button also hands out this latest copy.
    m_profile = profile;
    m_name->setText(profile.name);
    m_item->setName(profile.name);
    m_summary->setText(summary);
    m_recorder->refresh();
}

DictationProfilesCard::DictationProfilesCard(ConfigManager& configManager, OndelEngineStore& store,
                                             std::function<void(const DictationProfile&)> edit, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_store(store), m_edit(std::move(edit)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* card = new QNSettingsCard(QStringLiteral("Dictation Profiles"));
    m_list = new QNSettingsRowList(48);
    card->addWidget(m_list);
    m_addDivider = new QNSettingsRowDivider(48);
    card->addWidget(m_addDivider);
    m_add = card->addRow(new QNSettingsAddButton(QStringLiteral("Add Profile")));
    layout->addWidget(card);
    layout->addWidget(new QNSettingsFooterText(QStringLiteral("Each profile is a shortcut with its own speech model, engine cleanup and AI pass.")));

    // The new profile is not stored yet, so no row appears until the editor saves it. Each click
    // makes a fresh id.
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_edit(PM::newProfile()); });
    // A row depends on all three sources: the profile itself, the override that may replace its
    // keys, and the model list that turns a model id into a name.
    connect(&m_configManager, &ConfigManager::configChanged, this, &DictationProfilesCard::reload);
    connect(&m_configManager, &ConfigManager::shortcutOverridesChanged, this, &DictationProfilesCard::reload);
    connect(&m_store, &OndelEngineStore::modelsChanged, this, &DictationProfilesCard::reload);
    // Fills the card at once; the signals above only tell of later changes.
    reload();
}

void DictationProfilesCard::reload() {
    const QList<DictationProfile> profiles = m_configManager.config().transcription.profiles;
    QList<QUuid> ids, shown;
    for (const DictationProfile& p : profiles) ids << p.id;
    for (const DictationProfileRow* r : std::as_const(m_rows)) shown << r->profileId();
    // Ids are compared in order. Renaming B in [A, B] keeps the row widgets and only updates their
    // text, so a recorder in use is not destroyed; going to [A, C] or [B, A] rebuilds every row.
    if (ids != shown) {
        m_list->clear();
        // Emptied along with the list widget, so that no pointer to a removed row or divider is
        // left behind.
        m_rows.clear();
        m_dividers.clear();
        for (const DictationProfile& p : profiles) {
            auto* row = new DictationProfileRow(m_configManager, p);
            connect(row, &DictationProfileRow::editRequested, this, [this](const DictationProfile& profile) { m_edit(profile); });
            // append() can return no divider, so m_dividers may be shorter than m_rows and must
            // not be indexed by row.
            if (QWidget* divider = m_list->append(row)) m_dividers << divider;
            m_rows << row;
        }
    }
    // Pairing by index holds because the ids were just found equal or the rows were just built
    // from this same list.
    for (qsizetype i = 0; i < m_rows.size(); ++i) m_rows[i]->display(profiles[i], PM::summary(profiles[i], m_store.models()));
    // With no profiles both go, leaving the Add button alone on the card without a line above it.
    m_list->setVisible(!profiles.isEmpty());
    m_addDivider->setVisible(!profiles.isEmpty());
}
