#include "HaldenCore/UI/Theme/AppearanceService.h"

#include <QApplication>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusPendingReply>
#include <QEvent>
#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcAppearance, "com.quorlin.HaldenCore.AppearanceService")

namespace {
const char* const forcedProperty = "qnAppearance";
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
} // namespace

AppearanceService& AppearanceService::shared() {
    static AppearanceService* service = new AppearanceService(QDBusConnection::sessionBus()); // lives for the process
    return *service;
}

AppearanceService::AppearanceService(QObject* parent) : QObject(parent) {
    watchPalette();
    m_effective = effectiveAppearance();
}

AppearanceService::AppearanceService(const QDBusConnection& bus, QObject* parent) : AppearanceService(parent) {
    if (bus.isConnected()) watchPortal(bus);
}

void AppearanceService::watchPalette() {
    if (qApp) qApp->installEventFilter(this);
}

void AppearanceService::watchPortal(QDBusConnection bus) {
    bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QDBusMessage)));
    auto call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    call << appearanceNamespace << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QDBusVariant> reply = *w;
        w->deleteLater();
        if (reply.isError()) {
            qCDebug(lcAppearance) << "no colour-scheme from the settings portal:" << reply.error().message();
            return;
        }
        setPortalAppearance(appearanceFromPortalValue(reply.argumentAt(0)));
    });
}

void AppearanceService::onPortalSettingChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() != 3 || args[0].toString() != appearanceNamespace || args[1].toString() != colorSchemeKey) return;
    setPortalAppearance(appearanceFromPortalValue(args[2]));
}

void AppearanceService::setPortalAppearance(std::optional<QNAppearance> appearance) {
    m_portal = appearance;
    reevaluate();
}

void AppearanceService::setAppearanceSetting(const QString& setting) {
    m_setting = (setting == QLatin1String("dark") || setting == QLatin1String("light")) ? setting : QStringLiteral("auto");
    reevaluate();
}

QNAppearance AppearanceService::systemAppearance() const {
    if (m_portal) return *m_portal;
    return qApp ? appearanceFromPalette(QGuiApplication::palette()) : QNAppearance::light;
}

QNAppearance AppearanceService::effectiveAppearance() const {
    if (m_setting == QLatin1String("dark")) return QNAppearance::dark;
    if (m_setting == QLatin1String("light")) return QNAppearance::light;
    return systemAppearance();
}

QNAppearance AppearanceService::appearanceFor(const QWidget* view) const {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        if (auto forced = forcedAppearance(w)) return *forced;
    }
    return m_effective;
}

void AppearanceService::forceAppearance(QWidget* view, std::optional<QNAppearance> appearance) {
    if (!view) return;
    if (appearance) view->setProperty(forcedProperty, *appearance == QNAppearance::dark ? "dark" : "light");
    else view->setProperty(forcedProperty, QVariant());
    view->update();
    for (QWidget* child : view->findChildren<QWidget*>()) child->update();
}

std::optional<QNAppearance> AppearanceService::forcedAppearance(const QWidget* view) {
    const QVariant v = view->property(forcedProperty);
    if (!v.isValid()) return std::nullopt;
    return v.toString() == QLatin1String("dark") ? QNAppearance::dark : QNAppearance::light;
}

std::optional<QNAppearance> AppearanceService::appearanceFromPortalValue(const QVariant& value) {
    QVariant v = value;
    // Read() answers a variant inside a variant; ReadOne() and the signal a single one.
    for (int depth = 0; depth < 4 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    if (!ok) return std::nullopt;
    if (scheme == 1) return QNAppearance::dark;
    if (scheme == 2) return QNAppearance::light;
    return std::nullopt;
}

QNAppearance AppearanceService::appearanceFromPalette(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    return window.lightness() < text.lightness() ? QNAppearance::dark : QNAppearance::light;
}

bool AppearanceService::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) reevaluate();
    return QObject::eventFilter(watched, event);
}

void AppearanceService::reevaluate() {
    const QNAppearance now = effectiveAppearance();
    if (now == m_effective) return;
    m_effective = now;
    repaintAll();
    Q_EMIT effectiveAppearanceChanged(now);
}

void AppearanceService::repaintAll() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* w : QApplication::allWidgets()) w->update();
}
