#pragma once

#include "CommandPalette/Tools/QuickToggles.h"
#include "HaldenCore/Palette/HaldenModule.h"
#include "Platform/DesktopSettings.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

class QThreadPool;

// The palette's way to the machine's settings: the eight quick toggles (flipped in place) and one entry per
// settings pane the desktop's settings application has. Main thread; toggles are read and set on the toggle
// queue, the pane index is read on the thread pool.
class SystemSettingsModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("systemSettings");
    static inline const QString togglePrefix = QStringLiteral("systemSettings.toggle.");

    struct Dependencies {
        std::function<std::shared_ptr<SystemSwitches>()> switches;  // default: the platform registry's
        std::function<std::shared_ptr<DesktopSettings>()> settings; // default: the platform registry's
        std::function<void(const QString&)> showSuccess;            // default: the heads-up display
        std::function<void(const QString&)> showError;
        std::function<void(int ms)> sleep;                          // Bluetooth's polling; default: a real sleep
        QThreadPool* toggleQueue = nullptr;                         // default: QuickToggles::queue()
    };

    SystemSettingsModule();
    explicit SystemSettingsModule(Dependencies dependencies, QObject* parent = nullptr);
    ~SystemSettingsModule() override;

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Settings"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    // Called on the main thread whenever the module's entries changed.
    std::function<void()> onItemsLoaded;

    const QList<CommandItem>& items() const { return m_items; }
    const QHash<QuickToggle, bool>& toggleStates() const { return m_toggleStates; }

    // The toggle entries (in their order, each absorbing the pane entry it opens) followed by the other panes.
    static QList<CommandItem> items(const QHash<QuickToggle, bool>& toggleStates, QList<CommandItem> settings,
                                    const QList<QuickToggle>& toggles = QuickToggles::allCases());
    // The toggles whose switch has a service on this system (all while no switches are installed: each then
    // reports itself not available when used). The display's switches (Dark Mode, Night Light) that the last
    // read found missing on this desktop are left out: nothing could change them here.
    QList<QuickToggle> offeredToggles() const;
    static QString displayName(QuickToggle toggle);
    static QStringList builtInKeywords(QuickToggle toggle);

    static inline const QString unavailableText = QStringLiteral("The desktop's Settings application is not available on this system.");

private:
    void refreshToggleStates();
    void flip(QuickToggle toggle);
    void openPane(const QString& actionId);
    template <class T> void onToggleQueue(std::function<T()> work, std::function<void(T)> done);

    Dependencies m_deps;
    QList<CommandItem> m_items;
    QHash<QuickToggle, bool> m_toggleStates;
    QSet<QuickToggle> m_missing; // display switches the last read found not available here
    QMetaObject::Connection m_paletteObserver;
};
