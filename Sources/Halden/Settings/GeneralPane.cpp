/*
 * Builds the general settings as a stack of pages: the main page stays at index 0, while the
 * appearance and app picker pages are added on demand and deleted on closing. Controls backed by
 * the configuration write through edit, which hands a changed copy to the ConfigManager; a
 * configChanged notification then leads to refresh, which copies stored values back into the
 * widgets. Update and statistics switches talk to their own services instead. Since refresh uses
 * most widget pointers without a check, build has to run before it.
 */
#include "Halden/Settings/GeneralPane.h"

#include "CommandPalette/FileActions/FileManager.h"

#include "Halden/App/AppearanceManager.h"
#include "Halden/Settings/Apps/AppPickerSheet.h"
#include "Halden/Settings/GeneralPaneModel.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/ShortcutConflictChecker.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Services/InstallationStatistics.h"
#include "HaldenCore/Services/PermissionManager.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "Halden/Settings/AppearanceSwatch.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/LoginItems.h"
#include "Platform/PlatformRegistry.h"
#include "VododoziZer/Device.h"


#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Gives the value text of the Appearance row. A further AppAppearance value needs a case here and
// an option in buildAppearancePage; without the case, the row's value would be empty.
QString appearanceTitle(AppAppearance a) {
    switch (a) {
    case AppAppearance::automatic: return QStringLiteral("Auto");
    case AppAppearance::light: return QStringLiteral("Light");
    case AppAppearance::dark: return QStringLiteral("Dark");
    }
    // Reached when the enum holds a number outside the three cases, which a cast from an integer
    // can produce.
    return {};
}

// "Quorlin 1.0.0 (<commit>)": the build in brackets only when this build has one.
QString versionTitle() {
    return QStringLiteral("Quorlin ") +
           GeneralPaneModel::appVersionString(QCoreApplication::applicationVersion(), VododoziZer::Device::build());
}

// The licence notices shipped next to the executable, when they are there.
} // namespace

// Names the folder rather than the file, since that is what the user has to open by hand: for
// /opt/q/Licenses/NOTICES.md the message ends with /opt/q/Licenses.
QString GeneralPane::noFileManagerText(const QString& noticesPath) {
    return QStringLiteral("No file manager answered, so the licences could not be shown. They are in %1.")
        .arg(QDir::toNativeSeparators(QFileInfo(noticesPath).absolutePath()));
}

QString GeneralPane::licenceNoticesPath() {
    // The order is the priority: an installed copy wins over the one in the build folder. The
    // second entry is joined from adjacent literals, so QUORLIN_LICENSES_BUILD_DIR has to expand
    // to a quoted string.
    const QStringList candidates{
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorlin/Licenses/THIRD_PARTY_NOTICES.md"),
        QStringLiteral(QUORLIN_LICENSES_BUILD_DIR "/THIRD_PARTY_NOTICES.md"), // running from the build folder
    };
    // The path is cleaned before it is returned, so with the executable in /usr/bin the result
    // starts with /usr/share/quorlin and no longer contains "bin/..".
    for (const QString& path : candidates)
        if (QFile::exists(path)) return QDir::cleanPath(path);
    // An empty result means that neither candidate exists; the licences button tests for it and
    // shows licencesMissingText.
    return {};
}

// Delegates with the shared managers and the desktop's application lookup; the other constructor
// accepts substitutes for all three.
GeneralPane::GeneralPane(QWidget* parent)
    : GeneralPane(ConfigManager::shared(), UpdateManager::shared(), ApplicationLookup::desktop(), parent) {}

// Both managers are kept by reference and used by later signal handlers, so they must outlive the
// pane. The lookup is moved in and belongs to the pane.
GeneralPane::GeneralPane(ConfigManager& configManager, UpdateManager& updateManager, ApplicationLookup lookup,
                         QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_updateManager(updateManager), m_lookup(std::move(lookup)) {
    // Read before the closing refresh, which decides from this flag whether the permission card or
    // the "Granted" row is visible.
    m_accessibilityGranted = PermissionManager::shared().hasAccessibilityPermission();
    build();
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) { refresh(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Other states are ignored. On becoming active again, the permission and the installed
        // browsers may have been changed in another program, so the flag is read anew and the
        // browser list is marked for reloading.
        if (state != Qt::ApplicationActive) return;
        m_accessibilityGranted = PermissionManager::shared().hasAccessibilityPermission();
        m_browsersStale = true;
        refresh();
    });
    refresh();
}

// Changes a copy of the current configuration and stores it whole. The callback runs before edit
// returns, which is why callers can capture their local values by reference. Each call starts from
// the configuration as it stands then, so consecutive edits build on each other.
void GeneralPane::edit(const std::function<void(HaldenConfig&)>& change) {
    HaldenConfig config = m_configManager.config();
    change(config);
    m_configManager.setConfig(config);
}

void GeneralPane::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    m_pages->addWidget(buildMainPage());
}

QWidget* GeneralPane::currentPage() const { return m_pages->currentWidget(); }

// Returns to the main page and discards the page that was open. On the main page it does nothing,
// so a repeated call is harmless to page 0.
void GeneralPane::closePage() {
    QWidget* page = m_pages->currentWidget();
    if (m_pages->indexOf(page) == 0) return;
    m_pages->setCurrentIndex(0);
    // removeWidget takes the page out of the stack but does not delete it. deleteLater waits for
    // the event loop, because the call may come from a button or callback of that very page, whose
    // code is still running.
    m_pages->removeWidget(page);
    page->deleteLater();
}

// Creates the main page's widgets and stores those that refresh needs later. The switch states
// passed here are mostly starting values; refresh replaces them with the stored ones at the end of
// the constructor.
QWidget* GeneralPane::buildMainPage() {
    auto* pane = new QNSettingsPane(QStringLiteral("General"));

    // Permission card, while Accessibility is not granted.
    m_permissionCard = new QWidget;
    {
        // The card and its footer share one container, so refresh shows or hides both with a
        // single setVisible.
        auto* stack = new QVBoxLayout(m_permissionCard);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        auto* card = new QNSettingsCard(std::nullopt, m_permissionCard);
        auto* grant = new QNSettingsAccentButton(QStringLiteral("Grant"));
        // The click just asks for the permission. The card disappears after a later read, on
        // activation or on show, finds it granted.
        connect(grant, &QAbstractButton::clicked, this, [] { PermissionManager::shared().requestAccessibilityPermission(); });
        card->addRow(new QNSettingsRow(QStringLiteral("hand.raised"), QNSystemColors::orange,
                                       QStringLiteral("Accessibility Permission"),
                                       QStringLiteral("Not granted yet, so shortcuts and pasting can't work."), grant));
        stack->addWidget(card);
        stack->addWidget(new QNSettingsFooterText(QStringLiteral("Quorlin needs an X display with the XTEST extension to read and send keys.")));
    }
    pane->addContent(m_permissionCard);

    // Shortcut, login, appearance and updates.
    auto* main = new QNSettingsCard;
    // The row passes the address of m_paletteRecorder so that shortcutRow can store the recorder
    // there; refresh depends on that pointer. The settings shortcut further down works the same
    // way.
    main->addRow(shortcutRow(QStringLiteral("general.palette"), QStringLiteral("command"), QStringLiteral("Toggle Command Palette"),
                             &GeneralConfig::paletteShortcutKeyCode, &GeneralConfig::paletteShortcutModifiers,
                             GeneralConfig::defaultPaletteShortcutKeyCode, GeneralConfig::defaultPaletteShortcutModifiers,
                             &m_paletteRecorder));
    main->addDivider();
    m_launchAtLogin = main->addRow(new QNSettingsToggle(QStringLiteral("power"), std::nullopt, QStringLiteral("Launch at Login"),
                                                        QStringLiteral("Start Quorlin when you log in."), false));
    connect(m_launchAtLogin, &QNSettingsToggle::isOnEdited, this, &GeneralPane::applyLaunchAtLogin);
    main->addDivider();
    m_appearanceRow = main->addRow(new QNSettingsNavigationRow(QStringLiteral("circle.lefthalf.filled"), std::nullopt,
                                                               QStringLiteral("Appearance"), std::nullopt, QString()));
    connect(m_appearanceRow, &QAbstractButton::clicked, this, &GeneralPane::showAppearancePage);
    main->addDivider();
    // Decided once, while the page is built: the switches for checking and downloading exist only
    // with a self-updater, which is why refresh tests their pointers before use.
    if (m_updateManager.isAvailable()) {
        m_autoCheck = main->addRow(new QNSettingsToggle(QStringLiteral("arrow.triangle.2.circlepath"), std::nullopt,
                                                        QStringLiteral("Check for Updates Automatically"),
                                                        QStringLiteral("Look for signed updates in the background."), false));
        // Goes straight to the update manager and not through edit; refresh reads the value back
        // from the same manager.
        connect(m_autoCheck, &QNSettingsToggle::isOnEdited, &m_updateManager, &UpdateManager::setAutomaticallyChecksForUpdates);
        main->addDivider();
        auto* check = new QNSettingsAccentButton(QStringLiteral("Check Now"));
        connect(check, &QAbstractButton::clicked, this, [this] { m_updateManager.checkForUpdates(); });
        main->addRow(new QNSettingsRow(QStringLiteral("arrow.down.circle"), std::nullopt, QStringLiteral("Check for Updates"),
                                       versionTitle(), check));
    } else {
        // Without a self-updater the switches would do nothing: the package manager brings new versions.
        m_updatesRow = main->addRow(new QNSettingsRow(
            QStringLiteral("arrow.down.circle"), std::nullopt,
            versionTitle(), packageManagerUpdatesText));
    }
    pane->addContent(main);

    // Default applications.
    auto* apps = new QNSettingsCard(QStringLiteral("Default Apps"));
    m_browser = new QNMenuButton({}, QVariant(), QNMenuButton::dropdownStyle());
    // The menu's value and the stored value may differ, so storedBrowser translates on the way in
    // and browserSelection does so in refresh on the way out. A change to one of them has to be
    // matched in the other.
    connect(m_browser, &QNMenuButton::selectionEdited, this, [this](const QVariant& selection) {
        const auto stored = GeneralPaneModel::storedBrowser(selection.toString());
        edit([&](HaldenConfig& c) { c.general.defaultBrowserBundleId = stored; });
    });
    apps->addRow(new QNSettingsRow(QStringLiteral("globe"), std::nullopt, QStringLiteral("Browser"), std::nullopt, m_browser));
    apps->addDivider();
    apps->addRow(appRow(QStringLiteral("terminal"), QStringLiteral("Terminal"), &FinderConfig::terminalBundleId));
    apps->addDivider();
    apps->addRow(appRow(QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("Editor"), &FinderConfig::editorBundleId));
    pane->addContent(apps);

    // Cheat sheet.
    auto* shortcuts = new QNSettingsCard(QStringLiteral("Shortcuts"));
    m_cheatSheet = shortcuts->addRow(new QNSettingsToggle(QStringLiteral("list.bullet.rectangle"), std::nullopt, QStringLiteral("Cheat Sheet"),
                                                          QStringLiteral("Show your shortcuts while a modifier key is held."), true));
    connect(m_cheatSheet, &QNSettingsToggle::isOnEdited, this, [this](bool on) { edit([&](HaldenConfig& c) { c.general.enableCheatSheet = on; }); });
    // Kept as a member because the divider has to vanish together with the slider row when the
    // cheat sheet is off; otherwise a line would be left under the switch.
    m_holdDelayDivider = new QNSettingsRowDivider;
    shortcuts->addWidget(m_holdDelayDivider);
    // The last argument formats the value with one decimal, so 2 reads "2.0 s". The stored delay
    // is put in by refresh.
    m_holdDelayRow = shortcuts->addRow(new QNSettingsSlider(QStringLiteral("clock"), std::nullopt, QStringLiteral("Hold Delay"),
                                                            QStringLiteral("How long to hold the modifier before it shows."), 1.5, 0.5, 5.0, 0.1,
                                                            [](double v) { return QString::asprintf("%.1f s", v); }));
    connect(m_holdDelayRow, &QNSettingsSlider::valueEdited, this,
            [this](double seconds) { edit([&](HaldenConfig& c) { c.general.cheatSheetHoldDelay = seconds; }); });
    pane->addContent(shortcuts);

    // About.
    auto* about = new QNSettingsCard(QStringLiteral("About"));
    {
        auto* reveal = new QNSettingsAccentButton(QStringLiteral("Show in File Manager"));
        // The notices are looked up on each click, not when the page is built. There are two
        // separate failures: no notices found, and a file that exists but could not be revealed,
        // where the message tells the user which folder to open.
        connect(reveal, &QAbstractButton::clicked, this, [this] {
            const QString path = licenceNoticesPath();
            if (path.isEmpty()) return HaldenHUD::shared().showError(licencesMissingText);
            if (!revealFile(path)) HaldenHUD::shared().showError(noFileManagerText(path));
        });
        about->addRow(new QNSettingsRow(QStringLiteral("doc.text"), std::nullopt, QStringLiteral("Open Source Licenses"),
                                        QStringLiteral("Credits and license texts for the software inside Quorlin."), reveal));
    }
    pane->addContent(about);

    // Advanced, folded until opened; the open state is kept across launches.
    auto* advancedContent = new QWidget;
    {
        auto* advanced = new QVBoxLayout(advancedContent);
        advanced->setContentsMargins(0, 0, 0, 0);
        advanced->setSpacing(16);
        auto* card = new QNSettingsCard;
        // Repeats the availability test of the main card, so both update switches are present or
        // absent together.
        if (m_updateManager.isAvailable()) {
            m_autoDownload = card->addRow(new QNSettingsToggle(QStringLiteral("square.and.arrow.down"), std::nullopt,
                                                               QStringLiteral("Download Updates Automatically"),
                                                               QStringLiteral("Download verified updates before asking to install."), false));
            connect(m_autoDownload, &QNSettingsToggle::isOnEdited, &m_updateManager, &UpdateManager::setAutomaticallyDownloadsUpdates);
            card->addDivider();
        }
        card->addRow(shortcutRow(QStringLiteral("general.settings"), QStringLiteral("gearshape"), QStringLiteral("Open Quorlin Settings"),
                                 &GeneralConfig::settingsShortcutKeyCode, &GeneralConfig::settingsShortcutModifiers,
                                 GeneralConfig::defaultSettingsShortcutKeyCode,
                                 GeneralConfig::defaultSettingsShortcutModifiers, &m_settingsRecorder));
        // This divider and the row below are the counterpart of the permission card: refresh shows
        // them when access is granted and the card when it is not.
        m_grantedDivider = new QNSettingsRowDivider;
        card->addWidget(m_grantedDivider);
        m_grantedRow = card->addRow(new QNSettingsRow(QStringLiteral("checkmark.circle"), QNSystemColors::green,
                                                      QStringLiteral("Accessibility Permission"), QStringLiteral("Granted")));
        advanced->addWidget(card);

        auto* remote = new QNSettingsCard(QStringLiteral("Remote Control"));
        m_remoteControl = remote->addRow(new QNSettingsToggle(QStringLiteral("display"), std::nullopt, QStringLiteral("Pass Keys to Remote Control Pages"),
                                                              QStringLiteral("Release shortcuts while a Tollvane remote control page has the keyboard."), true));
        connect(m_remoteControl, &QNSettingsToggle::isOnEdited, this, [this](bool on) { edit([&](HaldenConfig& c) { c.general.remoteControlPassthrough = on; }); });
        auto* remoteStack = new QVBoxLayout;
        remoteStack->setSpacing(0);
        remoteStack->addWidget(remote);
        remoteStack->addWidget(new QNSettingsFooterText(QStringLiteral("Applies while the frontmost browser window's title contains \"Tollvane remote control\". "
                                                                       "Shortcuts the desktop reserves, such as Alt+Tab, still reach the desktop first.")));
        advanced->addLayout(remoteStack);

        auto* statistics = new QNSettingsCard(QStringLiteral("Installation Statistics"));
        // The state comes from InstallationStatistics and is written back there, so this switch is
        // not part of HaldenConfig and a configuration edit leaves it alone.
        m_statistics = statistics->addRow(new QNSettingsToggle(QStringLiteral("chart.bar.xaxis"), std::nullopt, QStringLiteral("Share Installation Statistics"),
                                                               QStringLiteral("Send an anonymous daily installation report."),
                                                               InstallationStatistics::shared().isEnabled()));
        connect(m_statistics, &QNSettingsToggle::isOnEdited, this, [](bool on) { InstallationStatistics::shared().setEnabled(on); });
        statistics->addDivider();
        auto* link = new QLabel;
        const QString privacyPage = QStringLiteral(QUORLIN_PRIVACY_PAGE_URL);
        // Without an address the label is plain text instead of a link that leads nowhere.
        // Escaping keeps a quote or an ampersand in the address from breaking the href attribute.
        link->setText(privacyPage.isEmpty() ? QStringLiteral("About Installation Statistics")
                                            : QStringLiteral("<a href=\"%1\">About Installation Statistics</a>").arg(privacyPage.toHtmlEscaped()));
        link->setTextFormat(Qt::RichText);
        // Lets the label open the address itself; otherwise QLabel would merely emit
        // linkActivated, which nothing here handles.
        link->setOpenExternalLinks(true);
        statistics->addRow(new QNSettingsRow(QStringLiteral("hand.raised.square"), std::nullopt, QStringLiteral("Privacy"), std::nullopt, link));
        auto* statisticsStack = new QVBoxLayout;
        statisticsStack->setSpacing(0);
        statisticsStack->addWidget(statistics);
        statisticsStack->addWidget(new QNSettingsFooterText(QStringLiteral("Sends a random installation ID and app version once a day while running. "
                                                                           "No clipboard content, searches, or feature activity is sent.")));
        advanced->addLayout(statisticsStack);
    }
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("general"), advancedContent);
    pane->addContent(m_advanced);
    return pane;
}

// Builds one recorder row for either shortcut. The pointers to members say which pair of
// GeneralConfig fields to use, so the palette and settings shortcuts share this code. The closures
// copy those pointers and the defaults, since they are called long after this function has
// returned.
QNSettingsRow* GeneralPane::shortcutRow(const QString& id, const QString& icon, const QString& title,
                                        std::optional<quint16> GeneralConfig::*keyCode,
                                        std::optional<ModifierSet> GeneralConfig::*modifiers, quint16 defaultKeyCode,
                                        ModifierSet defaultModifiers, ShortcutRecorderView** recorder) {
    // The getters read the configuration at the time of the call, so the recorder needs just a
    // refresh after a change. A field without a value yields the default, which means that storing
    // an empty key code brings the default key back.
    auto* view = new ShortcutRecorderView(
        [this, keyCode, defaultKeyCode] { return (m_configManager.config().general.*keyCode).value_or(defaultKeyCode); },
        [this, modifiers, defaultModifiers] { return (m_configManager.config().general.*modifiers).value_or(defaultModifiers); },
        [this, keyCode, modifiers](std::optional<quint16> key, ModifierSet mods) {
            // Two assignments, key code then modifiers; the coordinator's debounce applies them together.
            edit([&](HaldenConfig& c) { c.general.*keyCode = key; });
            // This edit fetches the configuration again and so carries the key code stored by the
            // line above. Reusing a copy taken before that line would undo it.
            edit([&](HaldenConfig& c) { c.general.*modifiers = mods; });
        },
        [this, id](quint16 key, ModifierSet mods) {
            // The candidate is checked against the configuration and overrides of that moment,
            // with the row's own id passed along to tell which shortcut is being recorded.
            return ShortcutConflictChecker::conflictName(key, mods, id, m_configManager.config(),
                                                         m_configManager.shortcutOverrides());
        });
    *recorder = view;
    return new QNSettingsRow(icon, std::nullopt, title, std::nullopt, view);
}

// Builds a row for an application stored in FinderConfig, with its name, a pick button and a clear
// button. The member pointer selects the field, so the terminal and editor rows differ just in
// their arguments.
QNSettingsRow* GeneralPane::appRow(const QString& icon, const QString& title, QString FinderConfig::*bundleId) {
    auto* trailing = new QWidget;
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* name = new QLabel(trailing);
    auto* pick = new QNSettingsEditButton(trailing);
    auto* clear = new QNSettingsDeleteButton(trailing);
    row->addWidget(name);
    row->addWidget(pick);
    row->addWidget(clear);
    // Registers the label with its field; refresh walks this list to fill in the names. A row left
    // out of it would keep an empty label.
    m_appNames.append({name, bundleId});
    connect(pick, &QAbstractButton::clicked, this, [this, bundleId] {
        // A new picker is made for each click, because closePage deletes the page. Choosing an
        // application writes its id to the field; closing goes through the dismiss action set
        // below.
        auto* page = new AppPickerSheet([this, bundleId](const QString&, const QString& id) {
            edit([&](HaldenConfig& c) { c.finder.*bundleId = id; });
        });
        // The pane's own page stack closes it.
        qnSetSheetDismiss(page, QNSheetDismissAction{[this] { closePage(); }});
        m_pages->addWidget(page);
        m_pages->setCurrentWidget(page);
    });
    // An empty id stands for no choice: refresh then disables the name label and hides this
    // button.
    connect(clear, &QAbstractButton::clicked, this, [this, bundleId] { edit([&](HaldenConfig& c) { c.finder.*bundleId = QString(); }); });
    // refresh finds the button by this name among the children of the label's parent. Both strings
    // have to change together, or the button would no longer be shown and hidden with the choice.
    clear->setObjectName(QStringLiteral("clear"));
    return new QNSettingsRow(icon, std::nullopt, title, std::nullopt, trailing);
}

QWidget* GeneralPane::buildAppearancePage() {
    // A footer with Done (no save action): the way back, also by Escape.
    auto* page = new QNSheetView(QStringLiteral("Appearance"), QStringLiteral("Done"), QStringLiteral("Done"), false, false,
                                 [this] { closePage(); });
    // The options carry the enum as an int, as do the initial selection and the casts in the two
    // callbacks below. All of them have to use the same type for a choice to match its option.
    const QList<QNChoiceOption> options{
        {QVariant::fromValue(int(AppAppearance::automatic)), QStringLiteral("Auto"), QStringLiteral("Follow the system appearance."), std::nullopt, std::nullopt},
        {QVariant::fromValue(int(AppAppearance::light)), QStringLiteral("Light"), QStringLiteral("Always use the light theme."), std::nullopt, std::nullopt},
        {QVariant::fromValue(int(AppAppearance::dark)), QStringLiteral("Dark"), QStringLiteral("Always use the dark theme."), std::nullopt, std::nullopt},
    };
    auto* choices = new QNChoiceList(int(m_configManager.config().general.appearance), options,
                                     [](const QVariant& value) -> QWidget* { return new AppearanceSwatch(AppAppearance(value.toInt())); });
    connect(choices, &QNChoiceList::selectionEdited, this, [this](const QVariant& value) { chooseAppearance(AppAppearance(value.toInt())); });
    page->addContent(choices);
    return page;
}

// Makes the page anew each time, so its selection starts from the appearance stored now. The cast
// is valid because buildAppearancePage creates a QNSheetView; it must be changed along with that
// type.
void GeneralPane::showAppearancePage() {
    auto* page = static_cast<QNSheetView*>(buildAppearancePage());
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    if (page->cancelButton()) page->cancelButton()->setFocus(Qt::OtherFocusReason); // Escape reaches the page
}

// Stores the choice and then applies it directly, so the theme changes while the page is still
// open.
void GeneralPane::chooseAppearance(AppAppearance appearance) {
    edit([&](HaldenConfig& c) { c.general.appearance = appearance; });
    AppearanceManager::apply(appearance);
}

// Stores the wish first, then brings the system's login entry in line with it, and takes the
// stored value back if that fails. For example, switching on stores true; if registerApplication
// fails, false is stored.
void GeneralPane::applyLaunchAtLogin(bool on) {
    edit([&](HaldenConfig& c) { c.general.launchAtLogin = on; });
    const auto items = PlatformRegistry::shared().get<LoginItems>();
    // Nothing to do when the system already agrees. With on set to false, any status other than
    // enabled counts as agreement, so unregisterApplication is not called.
    if (items && (items->status() == LoginItems::Status::enabled) == on) return;
    // Starts as a failure so that a platform without LoginItems takes the same way back as a
    // failed registration.
    Result<void, PlatformError> outcome = failure(PlatformError::notAvailable(QStringLiteral("Launch at login")));
    if (items) outcome = on ? items->registerApplication() : items->unregisterApplication();
    if (!outcome) edit([&](HaldenConfig& c) { c.general.launchAtLogin = !on; });
}

// Catches up with whatever may have changed while the pane was hidden: login entry, theme, update
// preferences, permission and browsers. The refresh comes last because it displays what the
// earlier steps have read.
void GeneralPane::comeOnScreen() {
    if (const auto items = PlatformRegistry::shared().get<LoginItems>()) {
        // The system's registration wins over the stored value. If the login entry was removed
        // elsewhere, the configuration still says true while registered is false, and false is
        // stored. Equal values cause no edit, and without LoginItems the stored value stands.
        const bool registered = items->status() == LoginItems::Status::enabled;
        if (registered != m_configManager.config().general.launchAtLogin)
            edit([&](HaldenConfig& c) { c.general.launchAtLogin = registered; });
    }
    AppearanceManager::apply(m_configManager.config().general.appearance);
    m_updateManager.refreshPreferences();
    m_accessibilityGranted = PermissionManager::shared().hasAccessibilityPermission();
    // Has to be set before refresh, which would otherwise keep the earlier browser list as long as
    // the stored browser is the same.
    m_browsersStale = true;
    refresh();
}

void GeneralPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    comeOnScreen();
}

// Copies the current values into the widgets. A single copy of the configuration serves the whole
// pass, while the recorders, the update manager and the statistics are asked separately.
void GeneralPane::refresh() {
    const HaldenConfig config = m_configManager.config();
    m_permissionCard->setVisible(!m_accessibilityGranted);
    m_grantedRow->setVisible(m_accessibilityGranted);
    m_grantedDivider->setVisible(m_accessibilityGranted);
    m_paletteRecorder->refresh();
    m_settingsRecorder->refresh();
    m_launchAtLogin->setOn(config.general.launchAtLogin);
    m_appearanceRow->setValue(appearanceTitle(config.general.appearance));
    if (m_autoCheck) m_autoCheck->setOn(m_updateManager.automaticallyChecksForUpdates());
    if (m_autoDownload) m_autoDownload->setOn(m_updateManager.automaticallyDownloadsUpdates());

    // The workspace answers from its cached listing (main thread only): asked again only when the pane comes
    // on screen or the stored browser changes, not on every edit.
    if (m_browsersStale || m_browsersListedFor != config.general.defaultBrowserBundleId) {
        QList<QNOption> browsers;
        for (const auto& option : GeneralPaneModel::browserOptions(m_lookup, config.general.defaultBrowserBundleId))
            browsers.append({option.bundleId, option.displayName});
        // The list also depends on the stored browser, which is passed to browserOptions;
        // therefore the id it was built for is remembered next to the stale flag.
        m_browser->setOptions(browsers);
        m_browsersStale = false;
        m_browsersListedFor = config.general.defaultBrowserBundleId;
    }
    // Set on every pass, even when the list was kept, and after setOptions so that the selection
    // refers to the current entries.
    m_browser->setSelection(GeneralPaneModel::browserSelection(config.general.defaultBrowserBundleId));

    for (const auto& [label, field] : m_appNames) {
        const QString id = config.finder.*field;
        label->setText(GeneralPaneModel::appDisplayName(m_lookup, id));
        label->setEnabled(!id.isEmpty());
        // The search starts at the label's parent, which holds the widgets of one row, so each
        // label finds its own button although both rows use the same name.
        if (auto* clear = label->parentWidget()->findChild<QWidget*>(QStringLiteral("clear"))) clear->setVisible(!id.isEmpty());
    }

    m_cheatSheet->setOn(config.general.enableCheatSheet);
    // The delay has no effect to show while the cheat sheet is off, so its row and divider follow
    // the switch. The value is still set below and is right when the row reappears.
    m_holdDelayRow->setVisible(config.general.enableCheatSheet);
    m_holdDelayDivider->setVisible(config.general.enableCheatSheet);
    m_holdDelayRow->setValue(config.general.cheatSheetHoldDelay);
    m_remoteControl->setOn(config.general.remoteControlPassthrough);
    m_statistics->setOn(InstallationStatistics::shared().isEnabled());
}
