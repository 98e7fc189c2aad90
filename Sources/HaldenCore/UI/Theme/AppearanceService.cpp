/*
 * Decides whether the interface is dark or light and whether motion is reduced, and passes changes
 * on. The user's setting comes first, then the settings portal, the desktop's interface settings
 * and last the system palette. Each source stores its own answer and calls reevaluate(), which
 * acts only when the outcome differs from m_effective. A widget can be forced to one appearance
 * for itself and its children. The kit's palette can also be installed for the whole application,
 * with a flag that keeps it from being read back as the desktop's.
 */
#include "HaldenCore/UI/Theme/AppearanceService.h"

#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/DesktopInterfaceSettings.h"

#include <QApplication>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusPendingReply>
#include <QEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

#include <functional>

Q_LOGGING_CATEGORY(lcAppearance, "com.quorlin.HaldenCore.AppearanceService")

namespace {
const char* const forcedProperty = "qnAppearance";
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// Takes off up to four layers, so a variant holding a variant holding 1 gives 1, and a plain value
// passes unchanged. The limit ends the loop on deeper nesting, where the value stays wrapped and
// the parsers find no answer.
QVariant unwrapped(const QVariant& value) {
    QVariant v = value;
    // Read() answers a variant inside a variant; ReadOne() and the signal a single one.
    for (int depth = 0; depth < 4 && v.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    return v;
}

// Reads one portal setting once and hands its value to `apply`; without an answer (no portal) nothing changes.
void readPortalSetting(const QDBusConnection& bus, const QString& settingNamespace, const QString& key, QObject* owner,
                       std::function<void(const QVariant&)> apply) {
    auto call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    call << settingNamespace << key;
    // The call is asynchronous with a limit of 2000 ms, so a slow portal does not block the
    // caller. The watcher is a child of the owner, which is also the context of the connection, so
    // no answer arrives after the owner is gone.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [key, apply = std::move(apply)](QDBusPendingCallWatcher* w) {
                         // The typed reply also turns an answer of another signature into an
                         // error, so apply() gets a variant or is not called.
                         QDBusPendingReply<QDBusVariant> reply = *w;
                         w->deleteLater();
                         if (reply.isError()) {
                             qCDebug(lcAppearance).noquote()
                                 << "no" << key << "from the settings portal:" << reply.error().message();
                             return;
                         }
                         apply(reply.argumentAt(0));
                     });
}
} // namespace

// The first call should come after the application object exists: without one the constructor
// neither reads the palette nor installs the event filter. The object is never deleted, so it can
// still be used while other statics are torn down.
AppearanceService& AppearanceService::shared() {
    static AppearanceService* service = new AppearanceService(QDBusConnection::sessionBus()); // lives for the process
    return *service;
}

AppearanceService::AppearanceService(QObject* parent) : QObject(parent) {
    // Taken before any kit palette can be installed, so it holds the desktop's colours.
    if (qApp) m_systemPalette = QGuiApplication::palette();
    watchPalette();
    m_effective = effectiveAppearance();
}

AppearanceService::AppearanceService(const QDBusConnection& bus, QObject* parent) : AppearanceService(parent) {
    // The delegated constructor has already settled on an appearance from the palette. The portal
    // answers later through the event loop and corrects it by way of reevaluate().
    if (bus.isConnected()) watchPortal(bus);
}

void AppearanceService::watchPalette() {
    if (qApp) qApp->installEventFilter(this);
}

void AppearanceService::watchPortal(QDBusConnection bus) {
    // Subscribed before the first read, so a change made between the two is not missed.
    bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QDBusMessage)));
    readPortalSetting(bus, appearanceNamespace, colorSchemeKey, this,
                      [this](const QVariant& value) { setPortalAppearance(appearanceFromPortalValue(value)); });
    // Without an answer motion stays on.
    readPortalSetting(bus, interfaceNamespace, animationsKey, this, [this](const QVariant& value) {
        if (auto reduce = reduceMotionFromPortalValue(value)) setReduceMotion(*reduce);
    });
}

void AppearanceService::onPortalSettingChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // The signal carries namespace, key and value, and comes for other settings too, which the
    // tests below drop.
    if (args.size() != 3) return;
    if (args[0].toString() == interfaceNamespace && args[1].toString() == animationsKey) {
        if (auto reduce = reduceMotionFromPortalValue(args[2])) setReduceMotion(*reduce);
        return;
    }
    if (args[0].toString() != appearanceNamespace || args[1].toString() != colorSchemeKey) return;
    // A value that names no appearance clears the portal's answer, so the next source decides. The
    // motion setting above differs: there an unusable value leaves the current state.
    setPortalAppearance(appearanceFromPortalValue(args[2]));
}

void AppearanceService::setReduceMotion(bool reduce) {
    if (reduce == m_reduceMotion) return;
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged(reduce);
}

std::optional<bool> AppearanceService::reduceMotionFromPortalValue(const QVariant& value) {
    const QVariant v = unwrapped(value);
    // Tests for a real bool, because toBool() would also convert numbers and strings. The meaning
    // is turned round: animations enabled (true) gives reduce = false.
    if (v.userType() != QMetaType::Bool) return std::nullopt;
    return !v.toBool();
}

// Passing nullopt withdraws the portal's answer and lets the interface settings or the palette
// decide.
void AppearanceService::setPortalAppearance(std::optional<QNAppearance> appearance) {
    m_portal = appearance;
    reevaluate();
}

void AppearanceService::setAppearanceSetting(const QString& setting) {
    // Any other text, an empty one included, counts as "auto".
    m_setting = (setting == QLatin1String("dark") || setting == QLatin1String("light")) ? setting : QStringLiteral("auto");
    reevaluate();
}

AppearanceService::~AppearanceService() {
    if (m_interfaceSettings) m_interfaceSettings->onChange({}); // it may outlive us
}

void AppearanceService::setDesktopInterfaceSettings(std::shared_ptr<DesktopInterfaceSettings> settings) {
    // The old settings object is shared and may live on, so its callback, which captures this, is
    // taken off before the pointer is replaced.
    if (m_interfaceSettings) m_interfaceSettings->onChange({});
    m_interfaceSettings = std::move(settings);
    // Without this the answer of the former source would remain in force when the new pointer is
    // null.
    m_interface.reset();
    if (m_interfaceSettings) {
        auto read = [this] {
            m_interface = appearanceFromInterfaceSettings(m_interfaceSettings->colorScheme(), m_interfaceSettings->gtkTheme());
            reevaluate();
        };
        m_interfaceSettings->onChange(read);
        // onChange() is there for later changes; this call fetches the present values and also
        // reevaluates.
        read();
    } else {
        reevaluate();
    }
}

std::optional<QNAppearance> AppearanceService::appearanceFromInterfaceSettings(const std::optional<QString>& colorScheme,
                                                                               const std::optional<QString>& gtkTheme) {
    // An explicit scheme beats the theme's name: "prefer-light" with "Adwaita-dark" is light,
    // while "default" with "Arc-Dark" is dark and "default" with "Adwaita" gives no answer. An
    // absent scheme equals neither string.
    if (colorScheme == QLatin1String("prefer-dark")) return QNAppearance::dark;
    if (colorScheme == QLatin1String("prefer-light")) return QNAppearance::light;
    // Themes name their dark variant "Adwaita-dark", "Yaru-dark", "Arc-Dark"…
    if (gtkTheme && gtkTheme->endsWith(QLatin1String("-dark"), Qt::CaseInsensitive)) return QNAppearance::dark;
    return std::nullopt;
}

QNAppearance AppearanceService::systemAppearance() const {
    // A portal without a preference leaves m_portal empty, so it does not hide the sources below.
    if (m_portal) return *m_portal;
    if (m_interface) return *m_interface;
    return qApp ? appearanceFromPalette(m_systemPalette) : QNAppearance::light;
}

QNAppearance AppearanceService::effectiveAppearance() const {
    if (m_setting == QLatin1String("dark")) return QNAppearance::dark;
    if (m_setting == QLatin1String("light")) return QNAppearance::light;
    return systemAppearance();
}

QNAppearance AppearanceService::appearanceFor(const QWidget* view) const {
    // The nearest forced widget wins, the view itself included; a null view gets the application's
    // appearance.
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        if (auto forced = forcedAppearance(w)) return *forced;
    }
    return m_effective;
}

// Passing nullopt lifts the force: setting an invalid QVariant removes the dynamic property. Only
// repaints are requested; effectiveAppearanceChanged is not emitted, since m_effective stays as it
// is.
void AppearanceService::forceAppearance(QWidget* view, std::optional<QNAppearance> appearance) {
    if (!view) return;
    if (appearance) view->setProperty(forcedProperty, *appearance == QNAppearance::dark ? "dark" : "light");
    else view->setProperty(forcedProperty, QVariant());
    // Standard widgets inside follow too: the forced appearance's kit palette, or the application's again.
    view->setPalette(appearance ? kitPalette(*appearance) : QPalette());
    view->update();
    // Descendants find the forced value by walking up when asked for their appearance, so they
    // have to paint again although nothing was set on them.
    for (QWidget* child : view->findChildren<QWidget*>()) child->update();
}

std::optional<QNAppearance> AppearanceService::forcedAppearance(const QWidget* view) {
    const QVariant v = view->property(forcedProperty);
    if (!v.isValid()) return std::nullopt;
    return v.toString() == QLatin1String("dark") ? QNAppearance::dark : QNAppearance::light;
}

std::optional<QNAppearance> AppearanceService::appearanceFromPortalValue(const QVariant& value) {
    const QVariant v = unwrapped(value);
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    if (!ok) return std::nullopt;
    // 1 is dark and 2 is light; 0 and other numbers give no answer, as does a value that does not
    // convert to a number.
    if (scheme == 1) return QNAppearance::dark;
    if (scheme == 2) return QNAppearance::light;
    return std::nullopt;
}

QNAppearance AppearanceService::appearanceFromPalette(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    // A background darker than its text means dark: lightness 40 under text of 230 is dark. Equal
    // values give light.
    return window.lightness() < text.lightness() ? QNAppearance::dark : QNAppearance::light;
}

bool AppearanceService::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object sees the events of other objects too, hence the test of
    // watched; widgets receive this same event type. The flag excludes the change made by
    // applyKitPalette().
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !m_installingPalette) {
        m_systemPalette = QGuiApplication::palette(); // the desktop changed its palette
        reevaluate();
        // Needed even when the appearance stayed the same, because reevaluate() then returns early
        // and the desktop's palette would remain in place of the kit's.
        if (m_appliesKitPalette) applyKitPalette(); // ours again on top
    }
    return QObject::eventFilter(watched, event);
}

void AppearanceService::reevaluate() {
    const QNAppearance now = effectiveAppearance();
    if (now == m_effective) return;
    // Stored before the steps below, since applyKitPalette() and repainting widgets read it. The
    // signal comes last, so listeners find the palette already switched.
    m_effective = now;
    if (m_appliesKitPalette) applyKitPalette();
    repaintAll();
    Q_EMIT effectiveAppearanceChanged(now);
}

void AppearanceService::repaintAll() {
    // With a core or GUI-only application object there are no widgets to repaint.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* w : QApplication::allWidgets()) w->update();
}

namespace {
// Blends by the alpha of the top colour and treats the bottom as opaque, so the result is opaque:
// white at alpha 0.1 over black gives 0.1 in each channel.
QColor over(const QColor& top, const QColor& bottom) {
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}
} // namespace

QPalette AppearanceService::kitPalette(QNAppearance appearance) {
    const QColor bg = QNColors::bg.resolve(appearance);
    const QColor text = QNColors::text.resolve(appearance);
    const QColor dim = QNColors::textDim.resolve(appearance);
    // The glass and surface tokens are flattened onto the background, so these palette roles do
    // not depend on what a standard widget is painted over.
    const QColor field = over(QNColors::glass.resolve(appearance), bg);
    const QColor border = over(QNColors::glassBorder.resolve(appearance), bg);
    QPalette p;
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, field);
    p.setColor(QPalette::AlternateBase, over(QNColors::surface.resolve(appearance), bg));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, field);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, over(QNColors::selectedGlass.resolve(appearance), bg));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dim);
    p.setColor(QPalette::Highlight, QNColors::accent.resolve(appearance));
    p.setColor(QPalette::HighlightedText, QNColors::textSelected.resolve(appearance));
    p.setColor(QPalette::Link, QNColors::accent.resolve(appearance));
    p.setColor(QPalette::BrightText, QNColors::textSelected.resolve(appearance));
    p.setColor(QPalette::Light, over(QNColors::glassHighlight.resolve(appearance), bg));
    p.setColor(QPalette::Midlight, border);
    p.setColor(QPalette::Mid, border);
    p.setColor(QPalette::Dark, border);
    // A factor of 160 divides the colour's HSV value by 1.6, so 80 becomes 50.
    p.setColor(QPalette::Shadow, bg.darker(160));
    // Has to follow the calls above: setColor() without a group writes the disabled group too and
    // would overwrite the dim text.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dim);
    return p;
}

void AppearanceService::setAppliesKitPalette(bool applies) {
    // Turning this off only stops later installs; a palette already set stays.
    m_appliesKitPalette = applies;
    if (applies) applyKitPalette();
}

void AppearanceService::applyKitPalette() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // setPalette() notifies the application object at once. With the flag up, eventFilter() does
    // not store the kit's palette in m_systemPalette, where it would make systemAppearance()
    // repeat our own last choice. The flag stays up until the widgets have been told.
    m_installingPalette = true;
    QApplication::setPalette(kitPalette(m_effective));
    // Qt hands a new application palette to existing widgets only while its event loop runs; tell them now. A
    // widget may delete others while it takes the change: those are skipped.
    const QWidgetList all = QApplication::allWidgets();
    const QList<QPointer<QWidget>> widgets(all.begin(), all.end());
    for (const QPointer<QWidget>& w : widgets) {
        if (!w) continue;
        QEvent changed(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(w, &changed);
    }
    m_installingPalette = false;
}
