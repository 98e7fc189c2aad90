#pragma once

#include "Halden/Settings/Modes/KanataLayerNames.h"
#include "Halden/Settings/Modes/ModeEditor.h"
#include "Halden/Settings/Mouse/ConnectedMice.h"
#include "Halden/Settings/SettingsSection.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class ElidedText;
struct HaldenConfig;
class QNLabel;
class QNSettingsAddButton;
class QNSettingsAdvanced;
class QNSettingsEditButton;
class QNSettingsListItem;
class QNSettingsPane;
class QNSettingsPicker;
class QNSettingsRow;
class QNSettingsFooterText;
class QVBoxLayout;
template <class Item> class QNItemPresented;

// The small tile every mode shows: the layers symbol in the accent colour on a faint accent square.
class ModeIcon : public QWidget {
    Q_OBJECT
public:
    explicit ModeIcon(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection modes{"modes"};
} // namespace SettingsSections

// Settings > Modes: the stored per-app modes with their summaries, add, edit (on the mode editor page) and delete,
// and the default mouse profile under Advanced. Every change assigns the whole configuration; the modes module
// follows through the coordinator's reload. The pane owns the connected mice and the kanata layer names.
class ModesPane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    struct Environment {
        ConnectedMice::Scan mouseScan;          // empty: the registry's mice
        QThreadPool* mousePool = nullptr;
        KanataLayerNames::Environment layers;   // empty members: the shared runtime's file, the standard reader
        // Calls `changed` whenever kanata's layout files change, while `context` lives (default: the shared
        // runtime's configuration revision).
        std::function<void(QObject* context, std::function<void()> changed)> watchKanataConfig;
        ModeEditor::Environment editor;
    };
    // One entry of the list, as shown.
    struct ModeRow {
        QUuid id;
        QNSettingsListItem* item = nullptr;
        QNLabel* name = nullptr;
        ElidedText* summary = nullptr; // one line, cut at the end
        QNSettingsEditButton* edit = nullptr;
    };

    explicit ModesPane(ConfigManager& configManager, QWidget* parent = nullptr);
    ModesPane(ConfigManager& configManager, Environment environment, QWidget* parent = nullptr);
    ~ModesPane() override;

    // What "Add Mode" does: opens the editor on a new mode.
    void addMode();
    // What a mode's edit button does.
    void editMode(const QUuid& id);
    // What a mode's delete action does: at once, every mode with that id.
    void deleteMode(const QUuid& id);
    // The editor's Save: replaces the mode with that id, or appends it, then closes the editor.
    void saveMode(const AppMode& mode);
    // The editor's Cancel: closes it, writing nothing.
    void cancelEditing();
    // What choosing an entry of the default-profile picker does (0 is "None").
    void chooseDefaultProfile(int position);

    ConnectedMice& mice() const { return *m_mice; }
    KanataLayerNames& layerNames() const { return *m_layers; }
    QNSettingsPane* pane() const { return m_pane; }
    QWidget* emptyRow() const { return m_empty; } // "No Modes Yet" and its divider
    const QList<ModeRow>& rows() const { return m_rows; }
    QNSettingsAddButton* addButton() const { return m_add; }
    QNSettingsAdvanced* advanced() const { return m_advanced; }
    QNSettingsPicker* defaultProfilePicker() const { return m_defaultProfile; }
    QNSettingsFooterText* defaultProfileFooter() const { return m_defaultFooter; }
    const std::optional<AppMode>& editingMode() const;
    bool isAddingMode() const { return m_isAddingMode; }
    ModeEditor* editor() const { return m_editorPage; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reload();
    void rebuildRows(const HaldenConfig& config);
    void refreshDefaultProfile();
    void refreshLayerNames();

    ConfigManager& m_config;
    Environment m_environment;
    ConnectedMice* m_mice;
    KanataLayerNames* m_layers;
    QNSettingsPane* m_pane = nullptr;
    QWidget* m_empty = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<ModeRow> m_rows;
    QList<QWidget*> m_rowWidgets;
    std::optional<ModesConfig> m_shownModes;
    std::optional<bool> m_shownMouse;
    QNSettingsAddButton* m_add = nullptr;
    QNSettingsAdvanced* m_advanced = nullptr;
    QNSettingsPicker* m_defaultProfile = nullptr;
    QNSettingsFooterText* m_defaultFooter = nullptr;
    QList<std::optional<MouseProfileRef>> m_defaultRefs; // by menu position
    QNItemPresented<AppMode>* m_editor = nullptr;
    QPointer<ModeEditor> m_editorPage;
    bool m_isAddingMode = false;
    std::optional<bool> m_keyboardEnabled; // as last given to the layer names; none before the pane was first shown
};
