#pragma once

#include "Halden/Settings/SettingsSection.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class MouseDevice;
class ConnectedMice;
class MousePaneModel;
class QNSettingsPane;
class QNSettingsTextField;
class QAbstractButton;
class QVBoxLayout;
class QThreadPool;

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection mouse{"mouse"};
} // namespace SettingsSections

// Settings > Mouse: the first connected supported mouse's onboard profiles in tabs, the profile's buttons, DPI
// stages, polling rate and lighting, "Make Active", and the apply bar that writes the selected profile to the mouse
// (after a question when the left button would stop left clicking). Without a mouse: what is supported. The
// profile names are the only thing stored in the configuration. Device calls never run on the main thread.
class MousePane : public QWidget {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    struct Environment {
        std::shared_ptr<ConnectedMice> mice; // none: the registry's mice
        QThreadPool* pool = nullptr;         // where device calls run; none: the global pool
        // Asks whether to apply a profile without left click on the left button; true applies.
        std::function<bool(QWidget* parent, int profile)> confirmLeftButton;
    };

    explicit MousePane(ConfigManager& configManager, QWidget* parent = nullptr);
    MousePane(ConfigManager& configManager, Environment environment, QWidget* parent = nullptr);
    ~MousePane() override;

    MousePaneModel& model() const { return *m_model; }
    ConnectedMice& mice() const { return *m_mice; }
    QNSettingsPane* pane() const { return m_pane; }
    // The bar under the pane while the selected profile has unsaved changes.
    QWidget* applyBar() const { return m_applyBar; }
    QNSettingsTextField* nameField() const { return m_nameField; }

    // The question's text for a profile.
    static QString leftButtonMessage(int profile);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Editor; // the profile editor's widgets, updated in place
    void refresh();
    void buildLayout();
    void refreshTabs();
    void refreshStatus();
    void refreshEditor();
    void refreshApplyBar();
    void placeApplyBar();
    void revealApplyBar();
    void dismissApplyBar(QWidget* bar);
    void slideApplyBar(QWidget* bar, bool in, const std::function<void()>& done);
    QWidget* buildStatusCard();
    void buildEditor();
    void buildEditorPart(Editor* editor, int part);
    QWidget* buildButtonRows(int first, int count);
    QWidget* buildStagesCard();
    QWidget* buildAdvanced();
    void fillEditor();
    void askAboutLeftButton();
    void editDraft(const std::function<void(struct MouseProfileSettings&)>& change);
    void pickColor();

    std::shared_ptr<ConnectedMice> m_mice;
    std::unique_ptr<MousePaneModel> m_model;
    Environment m_environment;
    QNSettingsPane* m_pane;
    QVBoxLayout* m_outer;
    QWidget* m_content = nullptr;
    // The connected layout's parts, each built again only when what it shows changed.
    QWidget* m_tabsSlot = nullptr;
    QWidget* m_statusSlot = nullptr;
    QWidget* m_editorSlot = nullptr;
    QWidget* m_applyBar = nullptr;
    QList<QAbstractButton*> m_applyButtons; // Revert and Apply, off while the mouse is busy
    QNSettingsTextField* m_nameField = nullptr;
    std::unique_ptr<Editor> m_editor;
    // What each part was built for.
    std::optional<std::pair<bool, MouseDevice*>> m_layoutKey;
    QVariant m_tabsKey;
    QVariant m_statusKey;
    QVariant m_editorKey;
    QVariant m_applyKey;
    bool m_asking = false;
};
