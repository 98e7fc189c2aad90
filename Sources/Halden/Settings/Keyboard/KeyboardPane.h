#pragma once

#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "Halden/Settings/SettingsSection.h"

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class EspansoRuntime;
class EspansoSectionModel;
class KanataRuntime;
class KeyboardPaneModel;
class KeyboardSetupView;
class KeyMappingView;
class QNSegmentedControl;
struct KeyboardPaneEnvironment;

struct SettingsPaneEntry;

namespace SettingsSections {
inline constexpr SettingsSection keyboard{"keyboard"};
} // namespace SettingsSections

// The Keyboard section of the settings window: Setup, Key Mapping and Text Replacements.
class KeyboardPane : public QNSettingsPane {
    Q_OBJECT
public:
    // Its section in the settings window: sidebar row, pane, search rows.
    static SettingsPaneEntry entry();
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    KeyboardPane(KanataRuntime& runtime, EspansoRuntime& espanso, QWidget* parent = nullptr);
    KeyboardPane(KanataRuntime& runtime, EspansoRuntime& espanso, const KeyboardPaneEnvironment& environment,
                 QWidget* parent = nullptr);
    ~KeyboardPane() override;

    KeyboardPaneModel& model() { return *m_model; }
    EspansoSectionModel& replacements() { return *m_replacements; }
    KeyboardSetupView* setupView() const { return m_setup; }
    KeyMappingView* mappingView() const { return m_mapping; }
    QNSegmentedControl* tabs() const { return m_tabs; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sync();

    KeyboardPaneModel* m_model;
    EspansoSectionModel* m_replacements;
    QNSegmentedControl* m_tabs;
    QWidget* m_notice;
    KeyboardSetupView* m_setup;
    QWidget* m_replacementsView;
    KeyMappingView* m_mapping;
    QWidget* m_footer;
    QString m_noticeShown;
    QString m_footerShown;
    bool m_visible = false;
};
