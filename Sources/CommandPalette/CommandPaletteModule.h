#pragma once

#include "CommandPalette/AppEnumerator.h"
#include "CommandPalette/PalettePanel.h"
#include "CommandPalette/PaletteViewModel.h"
#include "HaldenCore/Palette/HaldenModule.h"

#include <QObject>

#include <functional>
#include <memory>

class PanelWindowing;

// The feature module that owns the palette: its panel, view model and application enumerator. Declares the
// toggle shortcut, opens the palette plain or with a mode prefix, merges the launcher's application items with
// the installed applications and launches the applications picked in the palette.
class CommandPaletteModule : public QObject, public HaldenModule {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("commandPalette");
    // After activation, the panel is made ready for its first opening (PalettePanel::prepare).
    static constexpr int prepareDelayMs = 1500;
    // How often a closed panel that drew an answer looks whether the answer engine has stopped.

    struct Services {
        std::shared_ptr<ApplicationCatalogue> catalogue;
        std::shared_ptr<ApplicationWindows> windows;
        std::shared_ptr<PanelWindowing> windowing;
        // Opening addresses and folders; the desktop's default handler unless replaced.
        std::function<void(const QUrl&)> openURL;
        // From the platform registry.
        static Services standard();
    };

    // Opens with the desktop's handler; when none takes the address the HUD says so.
    static bool openWithDesktop(const QUrl& url);

    // The standard view model, files and platform services.
    CommandPaletteModule();
    CommandPaletteModule(std::unique_ptr<PaletteViewModel> viewModel, Services services);
    ~CommandPaletteModule() override;

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Command Palette"); }
    bool isEnabled() const override { return m_isEnabled; }
    void setEnabled(bool enabled) override { m_isEnabled = enabled; }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override;
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    void show();
    void showFiltered(const QString& prefix);
    // The configured toggle combination, so the focused panel recognises it while hot keys are suspended.
    void updateToggleShortcut(quint16 keyCode, ModifierSet modifiers);

    PaletteViewModel& viewModel() { return *m_viewModel; }
    PalettePanel* panel() const { return m_panel.get(); }
    AppEnumerator& appEnumerator() { return *m_appEnumerator; }

    // The coordinator's item provider.
    std::function<QList<CommandItem>()> gatherAllItems;
    // Gathers the items again while the palette is open; a closed palette gathers them when it opens.
    void refreshItemsIfShowing();

    // Merges the launcher's application items into the enumerated ones (the hint carried over by desktop id).
    static QList<CommandItem> deduplicateAppItems(const QList<CommandItem>& items);

private:
    void makePanel();
    void gatherItems();
    void handlePaletteExecution(const QVariantMap& userInfo);

    bool m_isEnabled = true;
    std::unique_ptr<PaletteViewModel> m_viewModel;
    Services m_services;
    std::unique_ptr<AppEnumerator> m_appEnumerator;
    std::unique_ptr<PalettePanel> m_panel;
    PaletteContentView::Environment m_contentEnvironment;
    PaletteKeyCommands::Environment m_keyEnvironment;
    QMetaObject::Connection m_executionObserver;
};
