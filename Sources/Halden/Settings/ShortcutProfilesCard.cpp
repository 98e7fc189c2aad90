/*
 * Builds the card that lists shortcut profiles and runs the actions behind its buttons. rebuild()
 * creates the rows from m_savedProfiles and connects their buttons to confirmAndApply(),
 * importProfile(), exportProfile() and removeProfile(). Those ask through the
 * ShortcutProfileDialogs object, hand the work to the ConfigManager and show its error if it
 * fails. A successful import or removal goes through reloadProfiles(), which reads the saved list
 * again and replaces the whole card above the fixed footer.
 */
#include "Halden/Settings/ShortcutProfilesCard.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/PermissionManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Holds no state: the parent for the modal window comes with each call.
class StandardDialogs : public ShortcutProfileDialogs {
public:
    bool confirm(QWidget* parent, const QString& message, const QString& informative) override {
        QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::NoButton, parent);
        box.setInformativeText(informative);
        QPushButton* use = box.addButton(QStringLiteral("Use Profile"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(use);
        box.exec();
        // Compares the clicked button, so leaving the box with Esc or by closing it counts as a
        // refusal.
        return box.clickedButton() == use;
    }
    std::optional<QString> openFile(QWidget* parent, const QString& title) override {
        const QString file = QFileDialog::getOpenFileName(parent, title, QString(), QStringLiteral("JSON (*.json)"));
        // Qt reports a cancelled dialog as an empty string, which becomes nullopt here so callers
        // have one test for it.
        return file.isEmpty() ? std::nullopt : std::optional(file);
    }
    std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& proposedName) override {
        QFileDialog dialog(parent, title, proposedName, QStringLiteral("JSON (*.json)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Added when the typed name has no suffix: "mine" is returned as "mine.json".
        dialog.setDefaultSuffix(QStringLiteral("json"));
        dialog.selectFile(proposedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().first();
    }
    void showError(QWidget* parent, const QString& message) override {
        QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Ok, parent);
        box.exec();
    }
};

// The saved profile's row content: a document symbol and the name on one line.
class ProfileName : public QWidget {
public:
    // The label doesn't wrap and takes the spare width, which keeps the name on a single line
    // beside the icon.
    explicit ProfileName(const QString& name) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto* icon = new QNRowIcon(QStringLiteral("doc"), QNColors::textMuted);
        layout->addWidget(icon);
        auto* label = new QNLabel(name, QNFonts::system(13), QNColors::text);
        label->setWordWrap(false);
        layout->addWidget(label, 1);
    }
};

} // namespace

const QString ShortcutProfilesCard::applyInformativeText = QStringLiteral(
    "This replaces your keyboard shortcuts and HyperKey setting. Download your current shortcuts first if you want a "
    "backup. Caps Lock HyperKey requires accessibility access. Other integration settings stay as they are.");

const QString ShortcutProfilesCard::footerText = QStringLiteral(
    "Profiles contain shortcut mappings and the HyperKey setting. Other integration settings and API keys are excluded.");

std::shared_ptr<ShortcutProfileDialogs> ShortcutProfileDialogs::standard() { return std::make_shared<StandardDialogs>(); }

// Without a dialogs object the standard ones are used. The footer goes into the layout first;
// reloadProfiles() then inserts the card at index 0 above it, so the card exists before the widget
// is first shown.
ShortcutProfilesCard::ShortcutProfilesCard(ConfigManager& configManager, std::shared_ptr<ShortcutProfileDialogs> dialogs,
                                           PermissionManager* permissions, QWidget* parent)
    : QWidget(parent), m_configManager(configManager),
      m_dialogs(dialogs ? std::move(dialogs) : ShortcutProfileDialogs::standard()), m_permissions(permissions),
      m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("shortcuts.profiles"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(new QNSettingsFooterText(footerText));
    reloadProfiles();
}

// Looks up the shared manager at the time of use, so a card built without one doesn't touch it
// until a profile needs the permission.
PermissionManager& ShortcutProfilesCard::permissions() const {
    return m_permissions ? *m_permissions : PermissionManager::shared();
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored, and don't trigger a reload. A show from within the application does, which picks up
// profiles that changed while the card was hidden.
void ShortcutProfilesCard::showEvent(QShowEvent* event) {
    // Read afresh each time the card comes into view.
    if (!event->spontaneous()) reloadProfiles();
    QWidget::showEvent(event);
}

// Replaces the list and the card together, so the rows match m_savedProfiles. Pointers to the old
// card or its rows must not be kept across this call.
void ShortcutProfilesCard::reloadProfiles() {
    m_savedProfiles = m_configManager.savedKeyboardProfiles();
    rebuild();
}

void ShortcutProfilesCard::rebuild() {
    if (m_card) {
        // rebuild() can run inside a signal from a row of this very card, as when deleteRequested
        // leads to removeProfile(). Deleting at once would destroy the sender during its own
        // signal, so deletion waits for the event loop, and hide() keeps the old card from showing
        // until then.
        m_layout->removeWidget(m_card);
        m_card->hide();
        m_card->deleteLater();
    }
    m_card = new QNSettingsCard(QStringLiteral("Shortcut Profiles"));
    const KeyboardShortcutProfile power = KeyboardShortcutProfile::powerLayout();
    auto* use = new QNSettingsAccentButton(QStringLiteral("Use"));
    connect(use, &QAbstractButton::clicked, this, [this, power] { confirmAndApply(power); });
    m_card->addWidget(new QNSettingsRow(QStringLiteral("bolt"), std::nullopt, power.name,
                                        QStringLiteral("Caps Lock HyperKey, and Ctrl+A, D and F for window halves and "
                                                       "fullscreen"),
                                        use));
    for (const StoredKeyboardShortcutProfile& stored : m_savedProfiles) {
        // The divider comes before the row, so the power layout's row at the top has none above
        // it.
        m_card->addDivider(48);
        auto* useSaved = new QNSettingsAccentButton(QStringLiteral("Use"));
        // Captures a copy of the profile, because m_savedProfiles may be replaced while the button
        // still exists.
        connect(useSaved, &QAbstractButton::clicked, this, [this, p = stored.profile] { confirmAndApply(p); });
        auto* item = new QNSettingsListItem(new ProfileName(stored.profile.name), useSaved);
        // The visible text is "Use" on every such button; the accessible name tells them apart for
        // a screen reader.
        useSaved->setAccessibleName(QStringLiteral("Use ") + stored.profile.name);
        item->setName(stored.profile.name);
        item->setObjectName(QStringLiteral("profile.") + stored.id);
        // The captured copy also keeps the reference passed to removeProfile() valid while that
        // call replaces m_savedProfiles.
        connect(item, &QNSettingsListItem::deleteRequested, this, [this, stored] { removeProfile(stored); });
        m_card->addWidget(item);
    }
    m_card->addDivider(48);
    auto* download = new QNSettingsAccentButton(QStringLiteral("Download…"));
    connect(download, &QAbstractButton::clicked, this, [this] { exportProfile(); });
    m_card->addWidget(new QNSettingsRow(QStringLiteral("square.and.arrow.up"), std::nullopt,
                                        QStringLiteral("Download Current Shortcuts"),
                                        QStringLiteral("Save them as a profile file to share or back up"), download));
    m_card->addDivider(48);
    auto* add = new QNSettingsAddButton(QStringLiteral("Add Profile File…"));
    connect(add, &QAbstractButton::clicked, this, [this] { importProfile(); });
    m_card->addWidget(add);
    // Index 0 keeps the card above the footer after each rebuild.
    m_layout->insertWidget(0, m_card);
}

// Nothing changes until the user confirms. The accessibility permission is requested last, and
// only if the profile was applied, turns the HyperKey on and the permission isn't there yet; a
// failed apply shows its error and asks for nothing.
void ShortcutProfilesCard::confirmAndApply(const KeyboardShortcutProfile& profile) {
    if (!m_dialogs->confirm(this, QStringLiteral("Use ") + profile.name + u'?', applyInformativeText)) return;
    if (auto applied = m_configManager.applyKeyboardProfile(profile); !applied) {
        m_dialogs->showError(this, applied.error().description());
        return;
    }
    if (profile.hyperKey.enabled && !permissions().hasAccessibilityPermission())
        permissions().requestAccessibilityPermission();
}

// A cancelled file dialog ends here without a message. If adding fails, the error is shown and the
// present list stays as it is.
void ShortcutProfilesCard::importProfile() {
    const auto file = m_dialogs->openFile(this, QStringLiteral("Add Shortcut Profile"));
    if (!file) return;
    if (auto added = m_configManager.addKeyboardProfile(*file); !added) {
        m_dialogs->showError(this, added.error().description());
        return;
    }
    reloadProfiles();
}

// Only a failure is reported. Success is silent and, unlike an import, doesn't reload the card.
void ShortcutProfilesCard::exportProfile() {
    const auto file =
        m_dialogs->saveFile(this, QStringLiteral("Download Current Shortcuts"), QStringLiteral("quorlin-shortcuts.json"));
    if (!file) return;
    if (auto written = m_configManager.exportKeyboardProfile(*file); !written)
        m_dialogs->showError(this, written.error().description());
}

// Removes by id without asking first. The row disappears through the reload, so after a failure it
// stays in the list.
void ShortcutProfilesCard::removeProfile(const StoredKeyboardShortcutProfile& stored) {
    if (auto removed = m_configManager.removeKeyboardProfile(stored.id); !removed) {
        m_dialogs->showError(this, removed.error().description());
        return;
    }
    reloadProfiles();
}
