#pragma once

#include "Halden/Settings/Integrations/WhatsAppPaneModel.h"
#include "Halden/Settings/SettingsSection.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class AddressBook;
class ConfigManager;
class QNLabel;
class QNLineEdit;
class QNPagePresented;
class QNSettingsAccentButton;
class QNSettingsAddButton;
class QNSettingsAdvanced;
class QNSettingsCard;
class QNSettingsListItem;
class QNSettingsRow;
class QNSettingsTriggerRow;
class QNSpinner;
class QAbstractButton;
class QVBoxLayout;

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection whatsapp{"whatsapp"};
} // namespace SettingsSections

// Settings > WhatsApp: the contacts the palette offers (added by hand with their checks, listed three at a time
// until expanded, deleted), the import from the desktop's address book (all at once or chosen on a page, numbers
// already present skipped) and the palette trigger. Every change is one write of the configuration.
class WhatsAppPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    explicit WhatsAppPane(ConfigManager& configManager, QWidget* parent = nullptr);
    // `addressBook` none: the registry's.
    WhatsAppPane(ConfigManager& configManager, std::shared_ptr<AddressBook> addressBook, QWidget* parent = nullptr);
    ~WhatsAppPane() override;

    // What the buttons do.
    void addContact();
    void startContactsImport();
    void importAllCandidates();
    void showSelectionPage();
    void importCandidatesByID(const QSet<QUuid>& ids);
    void clearImportCandidates();

    bool isImporting() const { return m_isImporting; }
    std::optional<QString> importStatus() const { return m_importStatus; }
    const QList<WhatsAppPaneModel::ImportCandidate>& importCandidates() const { return m_candidates; }
    bool isContactsExpanded() const { return m_expanded; }

    QNLineEdit* nameField() const { return m_name; }
    QNLineEdit* phoneField() const { return m_phone; }
    QNLabel* errorLabel() const { return m_error; }
    QNSettingsAddButton* addButton() const { return m_add; }
    // The rows of the contacts shown now (the first three while collapsed).
    QList<QNSettingsListItem*> contactRows() const;
    QNSettingsRow* emptyRow() const { return m_emptyRow; }
    QAbstractButton* collapseButton() const { return m_collapse; }
    QNSettingsRow* importRow() const { return m_importRow; }
    QNSettingsAccentButton* importButton() const { return m_import; }
    QNSpinner* importSpinner() const { return m_spinner; }
    QNSettingsTriggerRow* triggerRow() const { return m_trigger; }
    QNSettingsAdvanced* advanced() const { return m_advanced; }
    // The import choice, while it is asked.
    QMessageBox* importChoice() const { return m_choice; }
    QNPagePresented* selectionPage() const { return m_selectionPage; }

private:
    QWidget* buildContactsCard();
    QWidget* buildImportCard();
    void rebuildContacts();
    void addContactRow(QVBoxLayout* layout, qsizetype index);
    void fillMoreRows();
    void refreshImport();
    void askImportChoice();
    void deleteContact(const QString& id);
    void reload();

    ConfigManager& m_configManager;
    std::shared_ptr<AddressBook> m_addressBook;
    std::optional<QString> m_importStatus;
    bool m_isImporting = false;
    bool m_expanded = false;
    QList<WhatsAppPaneModel::ImportCandidate> m_candidates;
    QList<WhatsAppContact> m_shownContacts;
    bool m_hasShownContacts = false;

    QNSettingsCard* m_contactsCard = nullptr;
    QVBoxLayout* m_contactsLayout = nullptr;
    QWidget* m_contactsList = nullptr;
    QList<QNSettingsListItem*> m_rows;
    QWidget* m_moreRows = nullptr; // the rows past the first three
    QNSettingsRow* m_emptyRow = nullptr;
    QAbstractButton* m_collapse = nullptr;
    QNLineEdit* m_name = nullptr;
    QNLineEdit* m_phone = nullptr;
    QNLabel* m_error = nullptr;
    QNSettingsAddButton* m_add = nullptr;
    QVBoxLayout* m_importLayout = nullptr;
    QNSettingsRow* m_importRow = nullptr;
    QNSettingsAccentButton* m_import = nullptr;
    QNSpinner* m_spinner = nullptr;
    QNSettingsTriggerRow* m_trigger = nullptr;
    QNSettingsAdvanced* m_advanced = nullptr;
    QPointer<QMessageBox> m_choice;
    QNPagePresented* m_selectionPage = nullptr;
};
