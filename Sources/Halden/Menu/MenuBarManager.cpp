/*
 * Runs the tray icon with its menu and opens the settings window and the alarm panel. The menu is
 * rebuilt from a fresh state: menuState() gathers it, MenuModel turns it into entries,
 * attachShellActions() gives actions to entries that have none, and fill() makes the Qt menu. The
 * icon depends on two shared values, the default icon (with or without the Pro dot) and the
 * recording flag. setup() has to run before the menu is rebuilt or the tray icon shown, since it
 * creates the menu.
 */
#include "Halden/Menu/MenuBarManager.h"

#include "Halden/App/HaldenApp.h"
#include "Halden/Coordinator/ModuleTable.h"
#include "Halden/Feedback/FeedbackService.h"
#include "Halden/Keyboard/KanataRuntime.h"

#include "Halden/Settings/AlarmPanel.h"
#include "Halden/Settings/SettingsSection.h"
#include "Halden/Settings/SettingsView.h"
#include "Halden/Settings/SettingsWindow.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Services/PermissionManager.h"
#include "HaldenCore/Shortcuts/ShortcutText.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "HaldenCore/UI/Windows/WindowFront.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/SystemTray.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcMenuBar, "com.quorlin.app.MenuBarManager")

// Outside any namespace, as the resource system asks.
static void initHaldenResources() { Q_INIT_RESOURCE(halden); }

// The box shows rich text, so the inserted values are escaped. All three go into one arg() call,
// which keeps a "%1" inside a value from being replaced in turn.
QString MenuBarManager::aboutText() {
    return QStringLiteral("<h3>Quorlin</h3><p>Version %1</p><p>%2</p><p>%3 The software inside Quorlin keeps its own "
                          "licences (Settings &gt; General &gt; Open Source Licenses).</p>")
        .arg(QCoreApplication::applicationVersion().toHtmlEscaped(), HaldenApp::description().toHtmlEscaped(),
             QStringLiteral(QUORLIN_LICENSE).toHtmlEscaped());
}

QIcon MenuBarManager::applicationIcon() {
    // Registers the compiled-in resources before the lookup below. In a static library the linker
    // can drop them unless something refers to them.
    initHaldenResources();
    return QIcon(QStringLiteral(":/quorlin/quorlin.svg"));
}

MenuBarManager::MenuBarManager(ConfigManager& configManager, UpdateManager& updateManager, QObject* parent)
    : QObject(parent), m_configManager(configManager), m_updateManager(updateManager) {
    // Filled at construction, so menuEntries() can attach the actions even before setup() has run.
    installShellActions();
}

MenuBarManager::~MenuBarManager() {
    // Both windows are created without this object as parent, so Qt's ownership doesn't remove
    // them along with it.
    if (m_settingsWindow) delete m_settingsWindow.data();
    if (m_alarmWindow) delete m_alarmWindow.data();
}

QIcon MenuBarManager::proModeIcon(const QIcon& base) {
    constexpr int side = 36;
    QPixmap pixmap = base.pixmap(side, side);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QGuiApplication::palette().color(QPalette::WindowText));
    // The dot is placed in fractions of the pixmap. At 36 by 36 its centre is (18, 8.784) and its
    // radius 3.42.
    const double w = pixmap.width(), h = pixmap.height();
    painter.drawEllipse(QPointF(w / 2, h * (1 - 0.756)), 0.095 * w, 0.095 * w);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

void MenuBarManager::setup() {
    m_defaultIcon = applicationIcon();
    QApplication::setWindowIcon(m_defaultIcon);
    // kanata's Pro layout puts a dot on the icon; the recording icon wins while dictation runs.
    const QIcon base = m_defaultIcon;
    // Draws from the captured plain `base`, so switching Pro mode on again doesn't put a dot on an
    // icon that already has one. During a recording only m_defaultIcon changes, and currentIcon()
    // brings it back afterwards.
    auto followProMode = [this, base] {
        m_defaultIcon = KanataRuntime::shared().isProModeActive() ? proModeIcon(base) : base;
        if (!m_isRecording && m_statusItem) m_statusItem->setIcon(m_defaultIcon);
    };
    connect(&KanataRuntime::shared(), &KanataRuntime::isProModeActiveChanged, this, followProMode);
    // Covers a Pro mode that was already active before the connection was made. There is no tray
    // icon yet, so this only sets m_defaultIcon.
    followProMode();
    m_menu = std::make_unique<QMenu>();
    // Rebuilding at each opening keeps layers, permissions and module entries current without
    // watching them all. The call below fills the menu before its first opening.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &MenuBarManager::rebuildMenu);
    connect(&FeedbackService::shared(), &FeedbackService::availabilityChanged, this, &MenuBarManager::rebuildMenu);
    rebuildMenu();

    // The toolkit picks the kind of tray (StatusNotifierItem or XEmbed) once, when it is first asked: only then,
    // with a tray there, is the icon made. Once shown it follows a tray that restarts by itself.
    const auto tray = PlatformRegistry::shared().get<SystemTrayHost>();
    if (!tray || tray->isAvailable()) return showTrayIcon(); // without a watch the toolkit's answer now is all there is
    qCInfo(lcMenuBar) << "No system tray on this desktop; running without a tray icon";
    m_trayWatch = tray->watch([this] {
        // A tray icon already made is kept, and a further report changes nothing.
        if (m_statusItem) return;
        qCInfo(lcMenuBar) << "A system tray has appeared; showing the tray icon";
        showTrayIcon();
        // release() empties m_trayWatch without deleting the object, whose callback is still
        // running. The deletion waits for the event loop.
        m_trayWatch.release()->deleteLater(); // inside its own call
    });
}

void MenuBarManager::showTrayIcon() {
    // currentIcon() and not the default one, because a recording may have started before the tray
    // appeared.
    m_statusItem = std::make_unique<QSystemTrayIcon>(currentIcon());
    m_statusItem->setToolTip(QStringLiteral("Quorlin") + trayTitle());
    m_statusItem->setContextMenu(m_menu.get());
    // A left click opens the same menu as a right click, as the tray icon's only use.
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click is handled here, as the context menu set above answers the right
        // click. popup() returns at once and doesn't block the handler.
        if (reason == QSystemTrayIcon::Trigger) m_menu->popup(QCursor::pos());
    });
    // Without a tray the item exists but stays hidden, which is why isTrayVisible() checks both.
    if (QSystemTrayIcon::isSystemTrayAvailable()) m_statusItem->show();
    else qCInfo(lcMenuBar) << "No system tray on this desktop; running without a tray icon";
}

bool MenuBarManager::isTrayVisible() const { return m_statusItem && m_statusItem->isVisible(); }

QList<MenuEntry> MenuBarManager::menuEntries() const {
    QList<MenuEntry> entries = MenuModel::build(menuState());
    attachShellActions(entries);
    return entries;
}

MenuState MenuBarManager::menuState() const {
    // One copy of the configuration serves the whole state, so its parts agree with each other.
    const HaldenConfig config = m_configManager.config();
    MenuState state;
    state.accessibilityGranted = PermissionManager::shared().hasAccessibilityPermission();
    if (moduleShell)
        for (const ModuleTable::Row& row : ModuleTable::rows()) {
            // Rows without tray entries, and rows whose module the shell doesn't return, add
            // nothing. The others are appended in table order to the status or the module group.
            if (!row.trayEntries) continue;
            const auto module = moduleShell->module(row.id);
            if (!module) continue;
            (row.trayPlace == ModuleRow::TrayPlace::status ? state.status : state.modules) += row.trayEntries(*moduleShell, module);
        }
    // With the keyboard feature off, state.keyboard isn't set here and the runtime isn't asked for
    // its layers.
    if (config.keyboard.enabled)
        state.keyboard = MenuState::Keyboard{KanataRuntime::shared().layer(), KanataRuntime::shared().layerNames()};
    const GeneralConfig& general = config.general;
    // An unset key code or modifier falls back to its own default, one independent of the other.
    state.paletteShortcut = ShortcutText::combination(
        general.paletteShortcutKeyCode.value_or(GeneralConfig::defaultPaletteShortcutKeyCode),
        general.paletteShortcutModifiers.value_or(GeneralConfig::defaultPaletteShortcutModifiers));
    state.settingsShortcut = ShortcutText::combination(
        general.settingsShortcutKeyCode.value_or(GeneralConfig::defaultSettingsShortcutKeyCode),
        general.settingsShortcutModifiers.value_or(GeneralConfig::defaultSettingsShortcutModifiers));
    state.feedbackAvailable = FeedbackService::shared().isAvailable();
    return state;
}

void MenuBarManager::rebuildMenu() {
    m_menu->clear();
    fill(m_menu.get(), menuEntries());
}

// Calls itself for submenus. An entry with a submenu gets no click handler, even if it has a
// `perform`; enabled state, check mark and tool tip apply to both kinds.
void MenuBarManager::fill(QMenu* menu, const QList<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        if (entry.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (!entry.submenu.isEmpty()) {
            QMenu* sub = menu->addMenu(entry.title);
            fill(sub, entry.submenu);
            action = sub->menuAction();
        } else {
            // Text after a tab is drawn in the menu's shortcut column without binding the keys.
            action = menu->addAction(entry.shortcutText.isEmpty() ? entry.title
                                                                  : entry.title + u'\t' + entry.shortcutText);
            // The entry is captured by value, because the list it comes from is a temporary in
            // rebuildMenu() and is gone by the time of a click.
            if (entry.perform)
                connect(action, &QAction::triggered, this, [this, entry] { perform(entry); });
        }
        action->setEnabled(entry.enabled);
        // Unchecked entries are not made checkable, so they look like plain actions.
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!entry.toolTip.isEmpty()) action->setToolTip(entry.toolTip);
    }
    // QMenu doesn't show its actions' tool tips unless told to.
    menu->setToolTipsVisible(true);
}

void MenuBarManager::perform(const MenuEntry& entry) {
    if (entry.perform) entry.perform();
}

// What the shell's own entries do, by their action name.
void MenuBarManager::installShellActions() {
    const auto showAbout = [] {
        auto* about = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Quorlin"), aboutText());
        about->setIconPixmap(applicationIcon().pixmap(64, 64));
        // The box is opened without waiting for an answer and deletes itself when closed.
        about->setAttribute(Qt::WA_DeleteOnClose);
        WindowFront::bringForward(about);
    };
    // The keys have to match MenuEntry::action exactly. A name not found here leaves the entry
    // without an action, and clicking it does nothing.
    m_shellActions = {
        {QStringLiteral("openCommandPalette"), [this](const QVariant&) {
             // Tested at the click, so the callback may be set after this table is built; the same
             // holds for quitApplication.
             if (openCommandPalette) openCommandPalette();
         }},
        {QStringLiteral("showPreferences"), [this](const QVariant&) { showSettings(); }},
        {QStringLiteral("checkForUpdates"), [this](const QVariant&) { m_updateManager.checkForUpdates(); }},
        {QStringLiteral("showAbout"), [showAbout](const QVariant&) { showAbout(); }},
        {QStringLiteral("quit"), [this](const QVariant&) {
             qCInfo(lcMenuBar) << "Quit requested from the menu bar";
             if (quitApplication) quitApplication();
         }},
        {QStringLiteral("openAccessibilitySettings"),
         [](const QVariant&) { PermissionManager::shared().requestAccessibilityPermission(); }},
        {QStringLiteral("reloadKeyboard"), [](const QVariant&) {
             KanataRuntime::shared().reloadKeyboard([](const KanataRuntime::Outcome& outcome) {
                 if (outcome.succeeded) HaldenHUD::shared().showSuccess(outcome.message);
                 else HaldenHUD::shared().showError(outcome.message);
             });
         }},
        {QStringLiteral("sendFeedback"), [this](const QVariant&) { FeedbackService::shared().present([this] { showSettings(); }); }},
        {QStringLiteral("switchKeyboardLayer"),
         [](const QVariant& layer) { KanataRuntime::shared().changeLayer(layer.toString()); }},
    };
}

// Entries that carry nothing to do get the shell's action of their name.
void MenuBarManager::attachShellActions(QList<MenuEntry>& entries) const {
    // Submenus are handled first, even for entries that are themselves skipped below. An entry
    // that brings its own `perform` keeps it.
    for (MenuEntry& entry : entries) {
        attachShellActions(entry.submenu);
        if (entry.perform) continue;
        const auto action = m_shellActions.constFind(entry.action);
        // The handler and the entry's object are copied into the closure. An entry
        // "switchKeyboardLayer" with the object "nav" thus ends in changeLayer("nav").
        if (action != m_shellActions.cend()) entry.perform = [run = *action, object = entry.representedObject] { run(object); };
    }
}

QString MenuBarManager::trayTitle() const {
    QString title;
    if (!moduleShell) return title;
    for (const ModuleTable::Row& row : ModuleTable::rows()) {
        if (!row.trayTitle) continue;
        const auto module = moduleShell->module(row.id);
        if (!module) continue;
        // Each text brings its own leading space, so the callers can append the result directly:
        // "Quorlin" with the text "5:00" gives "Quorlin 5:00", and without texts it stays
        // "Quorlin".
        if (const QString text = row.trayTitle(*moduleShell, module); !text.isEmpty()) title += QLatin1Char(' ') + text;
    }
    return title;
}

void MenuBarManager::refreshTitle() {
    if (m_statusItem) m_statusItem->setToolTip(QStringLiteral("Quorlin") + trayTitle());
}

void MenuBarManager::setRecordingIndicator(bool recording) {
    // Stored even without a tray icon, so one shown later starts with the right picture.
    m_isRecording = recording;
    if (m_statusItem) m_statusItem->setIcon(currentIcon());
}

QIcon MenuBarManager::currentIcon() const {
    if (!m_isRecording) return m_defaultIcon;
    const QColor red = QNSystemColors::red.resolve(QNAppearance::light);
    return QIcon(SymbolIcons::pixmap(QStringLiteral("mic.fill"), 18, red, 2.0));
}

void MenuBarManager::showSettings(std::optional<SettingsSection> section) {
    // A visible window is reused: a requested section reaches it through a notification, while a
    // new window gets it through the SettingsView constructor.
    if (m_settingsWindow && m_settingsWindow->isVisible()) {
        if (section) NotificationCenter::shared().post(Notifications::settingsSectionRequested, {{QStringLiteral("object"), SettingsSections::rawValue(*section)}});
        m_settingsWindow->bringToFront();
        return;
    }
    // A window that still exists but is hidden is replaced. deleteLater() lets events it is still
    // handling finish first.
    if (m_settingsWindow) m_settingsWindow->deleteLater();
    auto* window = new SettingsWindow(UserDefaults::shared());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAutoFillBackground(true); // the application palette's window colour: the kit's background
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsView(m_configManager, section, window));
    window->placeOnPointerScreen();
    m_settingsWindow = window;
    window->bringToFront();
}

void MenuBarManager::showAlarmPanel(const QString& label, std::function<void()> stopAction) {
    // Keeps one panel at a time: a new alarm closes the one still open, and the old stopAction
    // isn't called here.
    if (m_alarmWindow) m_alarmWindow->close();
    QPointer<MenuBarManager> self = this;
    auto* panel = new AlarmPanel(label, {});
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // With the panel as context the connection ends along with it. stopAction runs before the
    // panel closes, and the QPointer skips the member if the manager is gone by then.
    QObject::connect(panel->stopButton(), &QPushButton::clicked, panel, [self, panel, stopAction] {
        if (stopAction) stopAction();
        panel->close();
        if (self) self->m_alarmWindow = nullptr;
    });
    panel->placeOnScreen();
    m_alarmWindow = panel;
    panel->show();
    panel->raise();
    panel->activateWindow();
}
