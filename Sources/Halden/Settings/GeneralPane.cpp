#include "Halden/Settings/GeneralPane.h"

#include "Halden/App/AppearanceManager.h"
#include "Halden/Settings/AppPickerPage.h"
#include "Halden/Settings/GeneralPaneModel.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/ShortcutConflictChecker.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/Services/InstallationStatistics.h"
#include "HaldenCore/Services/PermissionManager.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/LoginItems.h"
#include "Platform/PlatformRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

const QString GeneralPane::disclosureKey = QStringLiteral("settings.disclosure.general");

namespace {

const QString accessibilityAddress =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");

QString appearanceTitle(AppAppearance a) {
    switch (a) {
    case AppAppearance::automatic: return QStringLiteral("Auto");
    case AppAppearance::light: return QStringLiteral("Light");
    case AppAppearance::dark: return QStringLiteral("Dark");
    }
    return {};
}

QLabel* footer(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(11);
    label->setFont(f);
    label->setContentsMargins(16, 6, 16, 0);
    return label;
}

QPushButton* accentButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The licence notices shipped next to the executable, when they are there.
QString licenceNoticesPath() {
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorlin/Licenses/THIRD_PARTY_NOTICES.md");
    return QFile::exists(path) ? QDir::cleanPath(path) : QString();
}

} // namespace

GeneralPane::GeneralPane(QWidget* parent)
    : GeneralPane(ConfigManager::shared(), UpdateManager::shared(), ApplicationLookup::desktop(), parent) {}

GeneralPane::GeneralPane(ConfigManager& configManager, UpdateManager& updateManager, ApplicationLookup lookup,
                         QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_updateManager(updateManager), m_lookup(std::move(lookup)) {
    m_accessibilityGranted = PermissionManager::shared().hasAccessibilityPermission();
    build();
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) { refresh(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) return;
        m_accessibilityGranted = PermissionManager::shared().hasAccessibilityPermission();
        refresh();
    });
    refresh();
}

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

void GeneralPane::closePage() {
    QWidget* page = m_pages->currentWidget();
    if (m_pages->indexOf(page) == 0) return;
    m_pages->setCurrentIndex(0);
    m_pages->removeWidget(page);
    page->deleteLater();
}

QWidget* GeneralPane::buildMainPage() {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("General"), content);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(20);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);

    // Permission card, while Accessibility is not granted.
    m_permissionCard = new QWidget(content);
    {
        auto* stack = new QVBoxLayout(m_permissionCard);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        auto* card = new QNSettingsCard(std::nullopt, m_permissionCard);
        auto* grant = accentButton(QStringLiteral("Grant"), card);
        connect(grant, &QPushButton::clicked, this, [] { PermissionManager::shared().requestAccessibilityPermission(); });
        card->addRow(new QNSettingsRow(QStringLiteral("hand.raised"), QNColorToken::pair(0xFF9F0A, 0xFF9500),
                                       QStringLiteral("Accessibility Permission"),
                                       QStringLiteral("Not granted yet, so shortcuts and pasting can't work."), grant));
        stack->addWidget(card);
        stack->addWidget(footer(QStringLiteral("Turn on Quorlin in System Settings › Privacy & Security › Accessibility."), m_permissionCard));
    }
    column->addWidget(m_permissionCard);

    // Shortcut, login, appearance and updates.
    auto* main = new QNSettingsCard(std::nullopt, content);
    main->addRow(shortcutRow(QStringLiteral("general.palette"), QStringLiteral("command"), QStringLiteral("Toggle Quorlin Search"),
                             &GeneralConfig::paletteShortcutKeyCode, &GeneralConfig::paletteShortcutModifiers, KeyCode::space,
                             ModifierSet::leftOption, &m_paletteRecorder));
    main->addDivider();
    m_launchAtLogin = main->addRow(new QNSettingsToggle(QStringLiteral("power"), std::nullopt, QStringLiteral("Launch at Login"),
                                                        QStringLiteral("Start Quorlin when you log in."), false));
    connect(m_launchAtLogin, &QNSettingsToggle::isOnEdited, this, &GeneralPane::applyLaunchAtLogin);
    main->addDivider();
    {
        auto* value = new QWidget;
        auto* row = new QHBoxLayout(value);
        row->setContentsMargins(0, 0, 0, 0);
        m_appearanceValue = new QLabel(value);
        auto* open = new QNSymbolButton(QStringLiteral("chevron.right"), 12, QNColors::textMuted, value);
        connect(open, &QAbstractButton::clicked, this, &GeneralPane::showAppearancePage);
        row->addWidget(m_appearanceValue);
        row->addWidget(open);
        main->addRow(new QNSettingsRow(QStringLiteral("circle.lefthalf.filled"), std::nullopt, QStringLiteral("Appearance"),
                                       std::nullopt, value));
    }
    main->addDivider();
    m_autoCheck = main->addRow(new QNSettingsToggle(QStringLiteral("arrow.triangle.2.circlepath"), std::nullopt,
                                                    QStringLiteral("Check for Updates Automatically"),
                                                    QStringLiteral("Look for signed updates in the background."), false));
    connect(m_autoCheck, &QNSettingsToggle::isOnEdited, &m_updateManager, &UpdateManager::setAutomaticallyChecksForUpdates);
    main->addDivider();
    {
        auto* check = accentButton(QStringLiteral("Check Now"), main);
        connect(check, &QPushButton::clicked, this, [this] { m_updateManager.checkForUpdates(); });
        main->addRow(new QNSettingsRow(QStringLiteral("arrow.down.circle"), std::nullopt, QStringLiteral("Check for Updates"),
                                       // No separate build number is kept: the build part reads "—".
                                       QStringLiteral("Quorlin ") + GeneralPaneModel::appVersionString(QCoreApplication::applicationVersion(), QString()),
                                       check));
    }
    column->addWidget(main);

    // Default applications.
    auto* apps = new QNSettingsCard(QStringLiteral("Default Apps"), content);
    m_browser = new QComboBox(apps);
    connect(m_browser, &QComboBox::activated, this, [this](int index) {
        const auto stored = GeneralPaneModel::storedBrowser(m_browser->itemData(index).toString());
        edit([&](HaldenConfig& c) { c.general.defaultBrowserBundleId = stored; });
    });
    apps->addRow(new QNSettingsRow(QStringLiteral("globe"), std::nullopt, QStringLiteral("Browser"), std::nullopt, m_browser));
    apps->addDivider();
    apps->addRow(appRow(QStringLiteral("terminal"), QStringLiteral("Terminal"), &FinderConfig::terminalBundleId));
    apps->addDivider();
    apps->addRow(appRow(QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("Editor"), &FinderConfig::editorBundleId));
    column->addWidget(apps);

    // Cheat sheet.
    auto* shortcuts = new QNSettingsCard(QStringLiteral("Shortcuts"), content);
    m_cheatSheet = shortcuts->addRow(new QNSettingsToggle(QStringLiteral("list.bullet.rectangle"), std::nullopt, QStringLiteral("Cheat Sheet"),
                                                          QStringLiteral("Show your shortcuts while a modifier key is held."), true));
    connect(m_cheatSheet, &QNSettingsToggle::isOnEdited, this, [this](bool on) { edit([&](HaldenConfig& c) { c.general.enableCheatSheet = on; }); });
    m_holdDelayDivider = new QNSettingsRowDivider;
    shortcuts->addWidget(m_holdDelayDivider);
    {
        auto* slider = new QWidget;
        auto* row = new QHBoxLayout(slider);
        row->setContentsMargins(0, 0, 0, 0);
        m_holdDelay = new QSlider(Qt::Horizontal, slider);
        m_holdDelay->setRange(5, 50); // tenths of a second
        m_holdDelay->setMinimumWidth(160);
        m_holdDelayValue = new QLabel(slider);
        row->addWidget(m_holdDelay);
        row->addWidget(m_holdDelayValue);
        connect(m_holdDelay, &QSlider::valueChanged, this, [this](int tenths) {
            m_holdDelayValue->setText(QString::asprintf("%.1f s", tenths / 10.0));
            if (m_refreshing) return;
            edit([&](HaldenConfig& c) { c.general.cheatSheetHoldDelay = tenths / 10.0; });
        });
        m_holdDelayRow = shortcuts->addRow(new QNSettingsRow(QStringLiteral("clock"), std::nullopt, QStringLiteral("Hold Delay"),
                                                             QStringLiteral("How long to hold the modifier before it shows."), slider));
    }
    column->addWidget(shortcuts);

    // About.
    auto* about = new QNSettingsCard(QStringLiteral("About"), content);
    {
        auto* reveal = accentButton(QStringLiteral("Show in Finder"), about);
        connect(reveal, &QPushButton::clicked, this, [] {
            const QString path = licenceNoticesPath();
            if (path.isEmpty()) return;
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                               QStringLiteral("/org/freedesktop/FileManager1"),
                                                               QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
            call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
            QDBusConnection::sessionBus().asyncCall(call);
        });
        about->addRow(new QNSettingsRow(QStringLiteral("doc.text"), std::nullopt, QStringLiteral("Open Source Licenses"),
                                        QStringLiteral("Credits and license texts for the software inside Quorlin."), reveal));
    }
    column->addWidget(about);

    // Advanced, folded until opened; the open state is kept across launches.
    auto* disclosure = new QToolButton(content);
    disclosure->setText(QStringLiteral("Advanced"));
    disclosure->setCheckable(true);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setAutoRaise(true);
    column->addWidget(disclosure);
    m_advanced = new QWidget(content);
    {
        auto* advanced = new QVBoxLayout(m_advanced);
        advanced->setContentsMargins(0, 0, 0, 0);
        advanced->setSpacing(16);
        auto* card = new QNSettingsCard(std::nullopt, m_advanced);
        m_autoDownload = card->addRow(new QNSettingsToggle(QStringLiteral("square.and.arrow.down"), std::nullopt,
                                                           QStringLiteral("Download Updates Automatically"),
                                                           QStringLiteral("Download verified updates before asking to install."), false));
        connect(m_autoDownload, &QNSettingsToggle::isOnEdited, &m_updateManager, &UpdateManager::setAutomaticallyDownloadsUpdates);
        card->addDivider();
        card->addRow(shortcutRow(QStringLiteral("general.settings"), QStringLiteral("gearshape"), QStringLiteral("Open Quorlin Settings"),
                                 &GeneralConfig::settingsShortcutKeyCode, &GeneralConfig::settingsShortcutModifiers, KeyCode::comma,
                                 ModifierSet::command | ModifierSet::option, &m_settingsRecorder));
        m_grantedDivider = new QNSettingsRowDivider;
        card->addWidget(m_grantedDivider);
        m_grantedRow = card->addRow(new QNSettingsRow(QStringLiteral("checkmark.circle"), QNSystemColors::green,
                                                      QStringLiteral("Accessibility Permission"), QStringLiteral("Granted")));
        advanced->addWidget(card);

        auto* remote = new QNSettingsCard(QStringLiteral("Remote Control"), m_advanced);
        m_remoteControl = remote->addRow(new QNSettingsToggle(QStringLiteral("display"), std::nullopt, QStringLiteral("Pass Keys to Remote Control Pages"),
                                                              QStringLiteral("Release shortcuts while a Tollvane remote control page has the keyboard."), true));
        connect(m_remoteControl, &QNSettingsToggle::isOnEdited, this, [this](bool on) { edit([&](HaldenConfig& c) { c.general.remoteControlPassthrough = on; }); });
        auto* remoteStack = new QVBoxLayout;
        remoteStack->setSpacing(0);
        remoteStack->addWidget(remote);
        remoteStack->addWidget(footer(QStringLiteral("Applies while the frontmost browser window's title contains \"Tollvane remote control\". "
                                                     "macOS-reserved shortcuts such as ⌘Tab and ⌘Space still reach macOS first."), m_advanced));
        advanced->addLayout(remoteStack);

        auto* statistics = new QNSettingsCard(QStringLiteral("Installation Statistics"), m_advanced);
        m_statistics = statistics->addRow(new QNSettingsToggle(QStringLiteral("chart.bar.xaxis"), std::nullopt, QStringLiteral("Share Installation Statistics"),
                                                               QStringLiteral("Send an anonymous daily installation report."),
                                                               InstallationStatistics::shared().isEnabled()));
        connect(m_statistics, &QNSettingsToggle::isOnEdited, this, [](bool on) { InstallationStatistics::shared().setEnabled(on); });
        statistics->addDivider();
        auto* link = new QLabel(m_advanced);
        const QString privacyPage = QStringLiteral(QUORLIN_PRIVACY_PAGE_URL);
        link->setText(privacyPage.isEmpty() ? QStringLiteral("About Installation Statistics")
                                            : QStringLiteral("<a href=\"%1\">About Installation Statistics</a>").arg(privacyPage.toHtmlEscaped()));
        link->setTextFormat(Qt::RichText);
        link->setOpenExternalLinks(true);
        statistics->addRow(new QNSettingsRow(QStringLiteral("hand.raised.square"), std::nullopt, QStringLiteral("Privacy"), std::nullopt, link));
        auto* statisticsStack = new QVBoxLayout;
        statisticsStack->setSpacing(0);
        statisticsStack->addWidget(statistics);
        statisticsStack->addWidget(footer(QStringLiteral("Sends a random installation ID and app version once a day while running. "
                                                         "No clipboard content, searches, or feature activity is sent."), m_advanced));
        advanced->addLayout(statisticsStack);
    }
    column->addWidget(m_advanced);
    const bool open = UserDefaults::shared().value(disclosureKey, false).toBool();
    disclosure->setChecked(open);
    disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_advanced->setVisible(open);
    connect(disclosure, &QToolButton::toggled, this, [this, disclosure](bool on) {
        UserDefaults::shared().setValue(disclosureKey, on);
        disclosure->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        m_advanced->setVisible(on);
    });

    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QNSettingsRow* GeneralPane::shortcutRow(const QString& id, const QString& icon, const QString& title,
                                        std::optional<quint16> GeneralConfig::*keyCode,
                                        std::optional<ModifierSet> GeneralConfig::*modifiers, quint16 defaultKeyCode,
                                        ModifierSet defaultModifiers, ShortcutRecorderView** recorder) {
    auto* view = new ShortcutRecorderView(
        [this, keyCode, defaultKeyCode] { return (m_configManager.config().general.*keyCode).value_or(defaultKeyCode); },
        [this, modifiers, defaultModifiers] { return (m_configManager.config().general.*modifiers).value_or(defaultModifiers); },
        [this, keyCode, modifiers](std::optional<quint16> key, ModifierSet mods) {
            // Two assignments, key code then modifiers; the coordinator's debounce applies them together.
            edit([&](HaldenConfig& c) { c.general.*keyCode = key; });
            edit([&](HaldenConfig& c) { c.general.*modifiers = mods; });
        },
        [this, id](quint16 key, ModifierSet mods) {
            return ShortcutConflictChecker::conflictName(key, mods, id, m_configManager.config(),
                                                         m_configManager.shortcutOverrides())
                .has_value();
        });
    *recorder = view;
    return new QNSettingsRow(icon, std::nullopt, title, std::nullopt, view);
}

QNSettingsRow* GeneralPane::appRow(const QString& icon, const QString& title, QString FinderConfig::*bundleId) {
    auto* trailing = new QWidget;
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* name = new QLabel(trailing);
    auto* pick = new QNSymbolButton(QStringLiteral("pencil"), 13, QNColors::textMuted, trailing);
    auto* clear = new QNSymbolButton(QStringLiteral("trash"), 13, QNColors::textMuted, trailing);
    row->addWidget(name);
    row->addWidget(pick);
    row->addWidget(clear);
    m_appNames.append({name, bundleId});
    connect(pick, &QAbstractButton::clicked, this, [this, bundleId] {
        auto* page = new AppPickerPage([this, bundleId](const QString&, const QString& id) {
            edit([&](HaldenConfig& c) { c.finder.*bundleId = id; });
            closePage();
        }, [this] { closePage(); });
        m_pages->addWidget(page);
        m_pages->setCurrentWidget(page);
    });
    connect(clear, &QAbstractButton::clicked, this, [this, bundleId] { edit([&](HaldenConfig& c) { c.finder.*bundleId = QString(); }); });
    clear->setObjectName(QStringLiteral("clear"));
    return new QNSettingsRow(icon, std::nullopt, title, std::nullopt, trailing);
}

QWidget* GeneralPane::buildAppearancePage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 24);
    auto* title = new QLabel(QStringLiteral("Appearance"), page);
    QFont f = title->font();
    f.setPointSizeF(17);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    column->addWidget(title);
    const QList<std::tuple<AppAppearance, QString, QString>> options{
        {AppAppearance::automatic, QStringLiteral("Auto"), QStringLiteral("Follow the macOS appearance.")},
        {AppAppearance::light, QStringLiteral("Light"), QStringLiteral("Always use the light theme.")},
        {AppAppearance::dark, QStringLiteral("Dark"), QStringLiteral("Always use the dark theme.")},
    };
    const AppAppearance current = m_configManager.config().general.appearance;
    for (const auto& [value, name, description] : options) {
        auto* choice = new QPushButton(name + QStringLiteral(" — ") + description, page);
        choice->setCheckable(true);
        choice->setChecked(value == current);
        choice->setAutoExclusive(true);
        choice->setObjectName(name);
        connect(choice, &QPushButton::clicked, this, [this, value] { chooseAppearance(value); });
        column->addWidget(choice);
    }
    column->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), page);
    connect(done, &QPushButton::clicked, this, &GeneralPane::closePage);
    column->addWidget(done, 0, Qt::AlignRight);
    return page;
}

void GeneralPane::showAppearancePage() {
    QWidget* page = buildAppearancePage();
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
}

void GeneralPane::chooseAppearance(AppAppearance appearance) {
    edit([&](HaldenConfig& c) { c.general.appearance = appearance; });
    AppearanceManager::apply(appearance);
}

void GeneralPane::applyLaunchAtLogin(bool on) {
    edit([&](HaldenConfig& c) { c.general.launchAtLogin = on; });
    const auto items = PlatformRegistry::shared().get<LoginItems>();
    if (items && (items->status() == LoginItems::Status::enabled) == on) return;
    Result<void, PlatformError> outcome = failure(PlatformError::notAvailable(QStringLiteral("Launch at login")));
    if (items) outcome = on ? items->registerApplication() : items->unregisterApplication();
    if (!outcome) edit([&](HaldenConfig& c) { c.general.launchAtLogin = !on; });
}

void GeneralPane::comeOnScreen() {
    if (const auto items = PlatformRegistry::shared().get<LoginItems>()) {
        const bool registered = items->status() == LoginItems::Status::enabled;
        if (registered != m_configManager.config().general.launchAtLogin)
            edit([&](HaldenConfig& c) { c.general.launchAtLogin = registered; });
    }
    AppearanceManager::apply(m_configManager.config().general.appearance);
    m_updateManager.refreshPreferences();
    m_accessibilityGranted = PermissionManager::shared().hasAccessibilityPermission();
    refresh();
}

void GeneralPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    comeOnScreen();
}

void GeneralPane::refresh() {
    m_refreshing = true;
    const HaldenConfig config = m_configManager.config();
    m_permissionCard->setVisible(!m_accessibilityGranted);
    m_grantedRow->setVisible(m_accessibilityGranted);
    m_grantedDivider->setVisible(m_accessibilityGranted);
    m_paletteRecorder->refresh();
    m_settingsRecorder->refresh();
    m_launchAtLogin->setOn(config.general.launchAtLogin);
    m_appearanceValue->setText(appearanceTitle(config.general.appearance));
    m_autoCheck->setOn(m_updateManager.automaticallyChecksForUpdates());
    m_autoDownload->setOn(m_updateManager.automaticallyDownloadsUpdates());

    m_browser->clear();
    for (const auto& option : GeneralPaneModel::browserOptions(m_lookup, config.general.defaultBrowserBundleId))
        m_browser->addItem(option.displayName, option.bundleId);
    m_browser->setCurrentIndex(m_browser->findData(GeneralPaneModel::browserSelection(config.general.defaultBrowserBundleId)));

    for (const auto& [label, field] : m_appNames) {
        const QString id = config.finder.*field;
        label->setText(GeneralPaneModel::appDisplayName(m_lookup, id));
        label->setEnabled(!id.isEmpty());
        if (auto* clear = label->parentWidget()->findChild<QWidget*>(QStringLiteral("clear"))) clear->setVisible(!id.isEmpty());
    }

    m_cheatSheet->setOn(config.general.enableCheatSheet);
    m_holdDelayRow->setVisible(config.general.enableCheatSheet);
    m_holdDelayDivider->setVisible(config.general.enableCheatSheet);
    m_holdDelay->setValue(int(std::lround(config.general.cheatSheetHoldDelay * 10)));
    m_holdDelayValue->setText(QString::asprintf("%.1f s", config.general.cheatSheetHoldDelay));
    m_remoteControl->setOn(config.general.remoteControlPassthrough);
    m_statistics->setOn(InstallationStatistics::shared().isEnabled());
    m_refreshing = false;
}
