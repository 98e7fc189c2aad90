// The application's own windows and panels in the gallery: the General pane with a keyboard-focused control,
// the Appearance page with its way back, the application picker, the cheat sheet and the tray icon on light and
// dark panels.
#include "ShellGallery.h"

#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Settings/GeneralPane.h"
#include "Halden/Settings/PaneShortcutsSection.h"
#include "Halden/Settings/SettingsView.h"
#include "Halden/Settings/ShortcutBehaviorDiagram.h"
#include "Halden/Settings/ShortcutExplorerView.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "HotkeyEngine/CheatSheetContentView.h"
#include "HotkeyEngine/CheatSheetOverlay.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Settings of their own in a throw-away folder, so the gallery never touches the user's.
ConfigManager& galleryConfig() {
    static QTemporaryDir dir;
    static ConfigManager config(dir.path());
    return config;
}

UpdateManager& galleryUpdates() {
    static UpdateManager updates(nullptr);
    return updates;
}

ApplicationLookup galleryApplications() {
    return {[](const QString& id) -> std::optional<InstalledApplication> {
                if (id == QLatin1String("org.gnome.TextEditor"))
                    return InstalledApplication{QStringLiteral("org.gnome.TextEditor.desktop"), QStringLiteral("Text Editor"), {}, {}};
                return std::nullopt;
            },
            [] { return std::optional<InstalledApplication>(InstalledApplication{QStringLiteral("firefox-esr.desktop"), QStringLiteral("Firefox ESR"), {}, {}}); }};
}

QWidget* generalPane() {
    galleryConfig().updateConfig([](HaldenConfig& c) { c.finder.editorBundleId = QStringLiteral("org.gnome.TextEditor"); });
    auto* pane = new GeneralPane(galleryConfig(), galleryUpdates(), galleryApplications());
    // The palette shortcut's recorder holds the keyboard focus: its ring shows.
    QTimer::singleShot(60, pane, [pane] {
        QApplication::setActiveWindow(pane->window());
        pane->paletteRecorder()->setFocus(Qt::TabFocusReason);
    });
    return pane;
}

// The settings window's content with two integrations on; a search for "key" with its results.
QWidget* settingsView(const QString& query) {
    galleryConfig().updateConfig([](HaldenConfig& c) {
        c.setIntegrationEnabled(QStringLiteral("tasks"), true);
        c.setIntegrationEnabled(QStringLiteral("aiProcessing"), true);
    });
    auto* view = new SettingsView(galleryConfig());
    if (!query.isEmpty()) view->setSearchQuery(query);
    return view;
}

// The Shortcuts section as the settings window shows it; with a search, only what matches it.
QWidget* shortcutsView(const QString& search) {
    galleryConfig().updateConfig([](HaldenConfig& c) { c.general.paletteShortcutKeyCode.reset(); });
    auto* view = new SettingsView(galleryConfig(), SettingsSection::shortcuts);
    if (auto* explorer = view->findChild<ShortcutExplorerView*>(); explorer && !search.isEmpty())
        explorer->setSearchText(search);
    return view;
}

// The panes' own shortcut lists, until their host panes land: clipboard (families) and the link shortener.
QWidget* paneShortcutLists() {
    auto* page = new Backdrop;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);
    layout->addWidget(new PaneShortcutsSection(galleryConfig(), ShortcutCategory::clipboard));
    layout->addWidget(new PaneShortcutsSection(galleryConfig(), ShortcutCategory::integrations, QStringLiteral("YOURLS")));
    layout->addStretch(1);
    return page;
}

// The three dictation shortcut modes at their final frame, as the profile editor's choice cards show them.
QWidget* behaviorDiagrams() {
    auto* page = new Backdrop;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    const std::pair<TranscriptionShortcutMode, std::optional<QString>> modes[] = {
        {TranscriptionShortcutMode::toggle, QStringLiteral("Alt+D")},
        {TranscriptionShortcutMode::pushToTalk, QStringLiteral("Ctrl+Space")},
        {TranscriptionShortcutMode::hybrid, std::nullopt},
    };
    for (const auto& [mode, label] : modes) {
        auto* diagram = new ShortcutBehaviorDiagram(mode, false, label);
        diagram->setReduceMotion(true); // a still picture: the final frame
        layout->addWidget(diagram);
    }
    layout->addStretch(1);
    return page;
}

QWidget* appearancePage() {
    auto* pane = new GeneralPane(galleryConfig(), galleryUpdates(), galleryApplications());
    pane->appearanceRow()->click();
    return pane;
}

// The cheat sheet as Ctrl+Alt shows it: module names as group titles, Linux key words.
class CheatSheetBackdrop : public Backdrop {
public:
    CheatSheetBackdrop() {
        const auto b = [](const char* id, const char* module, quint16 key, ModifierSet mods, const char* name) {
            return ShortcutBinding{id, module, name, key, mods, ModifierMatchStrategy::sideAgnostic};
        };
        const ModifierSet ctrlAlt = ModifierSet::control | ModifierSet::option;
        const QList<ShortcutBinding> bindings{
            b("window.leftHalf", "windowManagement", KeyCode::leftArrow, ctrlAlt, "Left Half"),
            b("window.rightHalf", "windowManagement", KeyCode::rightArrow, ctrlAlt, "Right Half"),
            b("window.center", "windowManagement", KeyCode::c, ctrlAlt, "Center"),
            b("paste.1", "clipboardManager", KeyCode::one, ctrlAlt, "Paste item 1"),
            b("paste.2", "clipboardManager", KeyCode::two, ctrlAlt, "Paste item 2"),
            b("paste.3", "clipboardManager", KeyCode::three, ctrlAlt, "Paste item 3"),
            b("quorlin.openSettings", "quorlin", KeyCode::comma, ctrlAlt | ModifierSet::command, "Open Settings"),
        };
        auto* content = new CheatSheetContentView(CheatSheetDisplayHelper::modifierTitle(ctrlAlt),
                                                  CheatSheetOverlay::buildGroups(bindings, ModuleCoordinator::cheatSheetModuleNames()), this);
        content->adjustSize();
        content->move(24, 24);
    }
};

// The tray icon at panel sizes on a light and a dark panel strip.
class TrayIcons : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QNColors::bg(this));
        const QIcon icon = MenuBarManager::applicationIcon();
        const QColor panels[] = {QColor(0xF6, 0xF5, 0xF4), QColor(0x24, 0x1F, 0x31)};
        for (int row = 0; row < 2; ++row) {
            const QRect strip(20, 20 + row * 70, width() - 40, 50);
            p.fillRect(strip, panels[row]);
            int x = strip.left() + 14;
            for (int size : {16, 22, 24, 32, 48}) {
                icon.paint(&p, QRect(x, strip.center().y() - size / 2, size, size));
                x += size + 18;
            }
        }
    }
};

} // namespace

QList<GallerySection> shellGallerySections() {
    return {
        {QStringLiteral("shell-general"), QSize(760, 1000), generalPane},
        {QStringLiteral("shell-appearance"), QSize(760, 520), appearancePage},
        {QStringLiteral("shell-settings"), QSize(880, 640), [] { return settingsView({}); }},
        {QStringLiteral("shell-settings-search"), QSize(880, 640), [] { return settingsView(QStringLiteral("key")); }},
        {QStringLiteral("shell-settings-shortcuts"), QSize(880, 640), [] { return shortcutsView({}); }},
        {QStringLiteral("shell-settings-profiles"), QSize(880, 640), [] { return shortcutsView(QStringLiteral("power")); }},
        {QStringLiteral("shell-pane-shortcuts"), QSize(640, 560), paneShortcutLists},
        {QStringLiteral("shell-shortcut-diagram"), QSize(360, 200), behaviorDiagrams},
        {QStringLiteral("shell-cheatsheet"), QSize(620, 360), [] { return static_cast<QWidget*>(new CheatSheetBackdrop); }},
        {QStringLiteral("shell-tray"), QSize(420, 180), [] { return static_cast<QWidget*>(new TrayIcons); }},
    };
}
