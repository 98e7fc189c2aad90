#pragma once

#include "HaldenCore/Sections/WebSearchConfig.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <functional>
#include <optional>

class AccentTextButton;
class ConfigManager;
class QNLineEdit;
class QNSettingsCard;
class ShortcutRecorderView;
class SiteIconView;
class SiteLogoWell;

// The file panels the editor opens: the icon image ("Choose Image…") and the logo (a click on the well).
struct SiteEditorPanels {
    using Chooser = std::function<std::optional<QString>()>;
    Chooser chooseIcon;
    Chooser chooseLogo;
};

// The page that adds or edits one site. It works on its own copy; only Save hands the finished site on.
class SiteEditor : public QNSheetView {
    Q_OBJECT
public:
    SiteEditor(ConfigManager& configManager, const WebSearchSite& site, bool isNew, std::function<void(const WebSearchSite&)> onSave,
               std::function<void()> onCancel, SiteEditorPanels panels = {}, QWidget* parent = nullptr);

    const WebSearchSite& site() const { return m_site; }
    bool isNew() const { return m_isNew; }
    // What Save does (also when disabled: then nothing).
    void save();
    // What "Choose Image…" does.
    void pickImage();

    SiteLogoWell* logoWell() const { return m_logo; }
    QNLineEdit* nameField() const { return m_name; }
    QNLineEdit* urlField() const { return m_url; }
    QWidget* triggerField() const { return m_triggerField; }
    QNLineEdit* triggerEdit() const { return m_trigger; }
    QNLineEdit* aliasField() const { return m_alias; }
    ShortcutRecorderView* recorder() const { return m_recorder; }
    QWidget* imageField() const { return m_imageField; }
    SiteIconView* preview() const { return m_preview; }
    AccentTextButton* chooseImageButton() const { return m_chooseImage; }
    AccentTextButton* removeImageButton() const { return m_removeImage; }
    QWidget* symbolField() const { return m_symbolField; }
    QNLineEdit* symbolEdit() const { return m_symbol; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QNSettingsCard* buildSiteCard();
    QNSettingsCard* buildShortcutCard();
    QNSettingsCard* buildIconCard();
    // Follows the working copy: Save, the trigger field and its footer, the icon card.
    void refresh();

    ConfigManager& m_config;
    WebSearchSite m_site;
    bool m_isNew;
    std::function<void(const WebSearchSite&)> m_onSave;
    SiteEditorPanels m_panels;
    SiteLogoWell* m_logo = nullptr;
    QNLineEdit* m_name = nullptr;
    QNLineEdit* m_url = nullptr;
    QWidget* m_triggerField = nullptr;
    QNLineEdit* m_trigger = nullptr;
    class QNLabel* m_triggerFooter = nullptr;
    QNLineEdit* m_alias = nullptr;
    ShortcutRecorderView* m_recorder = nullptr;
    QWidget* m_imageField = nullptr;
    SiteIconView* m_preview = nullptr;
    AccentTextButton* m_chooseImage = nullptr;
    AccentTextButton* m_removeImage = nullptr;
    QWidget* m_symbolField = nullptr;
    QNLineEdit* m_symbol = nullptr;
};
