#pragma once

#include "CommandPalette/Tools/ShortcutsModule.h"
#include "Halden/Settings/SettingsSection.h"

#include <QPointer>
#include <QWidget>

class QNSettingsAccentButton;
class QNSettingsRow;
class QNSpinner;

// What the status row says, from the module's status and whether a listing runs.
namespace AppleShortcutsPaneModel {
QString statusText(const ShortcutsModule::Status& status, bool isLoading);
bool isFailure(const ShortcutsModule::Status& status);
} // namespace AppleShortcutsPaneModel

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection appleShortcuts{"appleShortcuts"};
} // namespace SettingsSections

// Settings > Apple Shortcuts: how many shortcuts the module found or why listing failed, "Refresh" and
// "Open Shortcuts". It writes no configuration; without its module it shows "Not loaded yet" and does nothing.
class AppleShortcutsPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    explicit AppleShortcutsPane(std::shared_ptr<ShortcutsModule> module, QWidget* parent = nullptr);

    QNSettingsRow* statusRow() const { return m_status; }
    QNSettingsAccentButton* refreshButton() const { return m_refresh; }
    QNSettingsAccentButton* openButton() const { return m_open; }
    QNSpinner* spinner() const { return m_spinner; }

private:
    void refresh();

    std::shared_ptr<ShortcutsModule> m_module;
    QNSettingsRow* m_status = nullptr;
    QNSpinner* m_spinner = nullptr;
    QNSettingsAccentButton* m_refresh = nullptr;
    QNSettingsAccentButton* m_open = nullptr;
};
