#pragma once

#include "Halden/Settings/Integrations/ConnectionRow.h"
#include "Halden/Settings/SettingsSection.h"

#include <QWidget>

#include <memory>
#include <optional>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class PaneShortcutsSection;
class QNSettingsSecureField;
class QNSettingsTextField;
class YourlsModule;

// What the YOURLS pane shows for its signature and connection state.
namespace YourlsPaneModel {
inline const QString connected = QStringLiteral("✓ Connected");
inline const QString testing = QStringLiteral("Testing…");
inline const QString unavailable = QStringLiteral("Integration is unavailable");
inline const QString placeholder = QStringLiteral("Signature");
// "Test" while the field holds exactly the last saved text, else "Save & Test".
QString buttonTitle(const QString& signature, const QString& savedSignature);
// A signature of blanks cannot be tested, nor can a second test start while one runs.
bool canTest(const QString& signature, bool isTesting);
// Untested without a status; only the exact "✓ Connected" is green.
ConnectionLook look(const std::optional<QString>& statusMessage);
} // namespace YourlsPaneModel

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection yourls{"yourls"};
} // namespace SettingsSections

// Settings > YOURLS: the server's base URL (stored as typed), the API signature kept in the keyring through the
// module, a connection test and the module's shortcut. Without its module the pane saves nothing and reports
// "Integration is unavailable".
class YourlsPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    YourlsPane(ConfigManager& configManager, std::shared_ptr<YourlsModule> module, QWidget* parent = nullptr);

    // Stores the field's signature, then tests it against the server.
    void testConnection();

    QNSettingsTextField* baseURLField() const { return m_baseURL; }
    QNSettingsSecureField* signatureField() const { return m_signatureField; }
    ConnectionRow* connectionRow() const { return m_connection; }
    PaneShortcutsSection* shortcuts() const { return m_shortcuts; }
    bool isTesting() const { return m_isTesting; }
    // The pane waits for the keyring's answer about the stored signature.
    bool isReadingKeyring() const { return m_readingKeyring; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadSignature();
    void refresh();

    ConfigManager& m_configManager;
    std::shared_ptr<YourlsModule> m_module;
    QString m_signature;
    QString m_savedSignature;
    std::optional<QString> m_statusMessage;
    bool m_isTesting = false;
    int m_loadGeneration = 0; // a signature read from an earlier visit is stale
    bool m_readingKeyring = false;
    QNSettingsTextField* m_baseURL = nullptr;
    QNSettingsSecureField* m_signatureField = nullptr;
    ConnectionRow* m_connection = nullptr;
    PaneShortcutsSection* m_shortcuts = nullptr;
};
