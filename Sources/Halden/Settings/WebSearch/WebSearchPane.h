#pragma once

#include "Halden/Settings/WebSearch/SiteEditor.h"
#include "HaldenCore/Sections/WebSearchConfig.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;

class QNLabel;
class QNSettingsAccentButton;
class QNSettingsAddButton;
class QNSettingsFooterText;
class QNSettingsPane;
class QNSettingsRowList;
class SettingsHighlightState;
class SiteRow;
template <class Item> class QNItemPresented;

// Settings > Web Search: the palette's sites with their icons, triggers and global shortcuts, the page that adds
// or edits a site, and the reset to the built-in sites. Row edits write the configuration at once; the page only
// on Save. The coordinator registers the sites' shortcuts again when it sees the change.
class WebSearchPane : public QWidget {
    Q_OBJECT
public:
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    explicit WebSearchPane(ConfigManager& configManager, SiteEditorPanels panels = {}, QWidget* parent = nullptr);
    ~WebSearchPane() override;

    // "Add Site", a row's edit button, and the page's two ends.
    void addSite();
    void editSite(const QString& id);
    void saveSite(const WebSearchSite& site);
    void cancelEditing();
    void deleteSite(const QString& id);
    // What "Reset" does: asks first.
    void confirmReset();

    const std::optional<WebSearchSite>& editingSite() const;
    bool isAddingNewSite() const { return m_isAddingNewSite; }
    bool showResetConfirmation() const { return m_resetAlert != nullptr; }
    SiteEditor* editor() const { return m_editorPage; }

    QNSettingsPane* pane() const { return m_pane; }
    QList<SiteRow*> rows() const { return m_rows; }
    SiteRow* row(const QString& id) const;
    QNLabel* emptyText() const { return m_empty; }
    QNSettingsAddButton* addButton() const { return m_add; }
    QNSettingsFooterText* footer() const { return m_footer; }
    QNSettingsAccentButton* resetButton() const { return m_resetButton; }
    QMessageBox* resetConfirmation() const { return m_resetAlert; }
    // The row the pane last scrolled to for a highlight; none when the target named no row.
    const std::optional<QString>& scrolledTo() const { return m_scrolledTo; }

private:
    void reload();
    void highlightChanged(const std::optional<QString>& target);

    ConfigManager& m_config;
    SiteEditorPanels m_panels;
    QNSettingsPane* m_pane;
    QNSettingsRowList* m_list;
    QNLabel* m_empty;
    QNSettingsAddButton* m_add;
    QNSettingsFooterText* m_footer;
    QNSettingsAccentButton* m_resetButton;
    QList<SiteRow*> m_rows;
    QNItemPresented<WebSearchSite>* m_editor;
    QPointer<SiteEditor> m_editorPage;
    bool m_isAddingNewSite = false;
    QPointer<QMessageBox> m_resetAlert;
    QPointer<SettingsHighlightState> m_highlight;
    std::optional<QString> m_highlightTarget;
    std::optional<QString> m_scrolledTo;
};
