#pragma once

#include "HaldenCore/UI/Theme/QNTheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QPalette>
#include <QString>

#include <memory>
#include <optional>

class DesktopInterfaceSettings;
class QWidget;

// Which appearance the interface is drawn in: the configured "dark", "light" or "auto"; auto follows the
// desktop's colour-scheme preference: the settings portal's, else GNOME's interface settings (its colour scheme,
// then a "-dark" GTK theme), else the application palette.
// A widget (usually a window) can force an appearance on itself and everything inside it.
// Tokens ask this service at paint time, so a change only repaints.
class AppearanceService : public QObject {
    Q_OBJECT
public:
    static AppearanceService& shared();

    // Watches the settings portal on `bus` when it is connected; otherwise follows the palette only.
    explicit AppearanceService(const QDBusConnection& bus, QObject* parent = nullptr);
    // Follows the palette only.
    explicit AppearanceService(QObject* parent = nullptr);
    ~AppearanceService() override;

    // "auto", "light" or "dark"; any other text counts as "auto".
    QString appearanceSetting() const { return m_setting; }
    void setAppearanceSetting(const QString& setting);

    // The desktop's preference from the portal, when it has stated one.
    std::optional<QNAppearance> portalAppearance() const { return m_portal; }
    // Read (and followed) where the portal states nothing; none stops following.
    void setDesktopInterfaceSettings(std::shared_ptr<DesktopInterfaceSettings> settings);
    // GNOME's preference: "prefer-dark"/"prefer-light", else a GTK theme named "…-dark"; none otherwise.
    static std::optional<QNAppearance> appearanceFromInterfaceSettings(const std::optional<QString>& colorScheme,
                                                                       const std::optional<QString>& gtkTheme);
    QNAppearance systemAppearance() const;
    QNAppearance effectiveAppearance() const;
    // The appearance in effect for `view`: the nearest forced one among it and its ancestors, else the effective one.
    QNAppearance appearanceFor(const QWidget* view) const;

    static void forceAppearance(QWidget* view, std::optional<QNAppearance> appearance);
    static std::optional<QNAppearance> forcedAppearance(const QWidget* view);

    // The desktop asks for less motion: the portal's org.gnome.desktop.interface "enable-animations" is false.
    // False where no portal answers.
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    // "enable-animations" as the portal sends it (possibly wrapped): the reduce-motion flag, none when unreadable.
    static std::optional<bool> reduceMotionFromPortalValue(const QVariant& value);

    // The portal's "color-scheme" value (1 dark, 2 light, 0 no preference), possibly wrapped in variants.
    static std::optional<QNAppearance> appearanceFromPortalValue(const QVariant& value);
    static QNAppearance appearanceFromPalette(const QPalette& palette);

    // The kit's colours as an application palette, so standard widgets (buttons, lists, menus, combo boxes,
    // message boxes) and window backgrounds follow the appearance like the kit's own components.
    static QPalette kitPalette(QNAppearance appearance);
    // Installs kitPalette(effective appearance) as the application palette now and at every change (the
    // application and the gallery; off by default). The desktop's own palette still decides "auto".
    void setAppliesKitPalette(bool applies);

Q_SIGNALS:
    void effectiveAppearanceChanged(QNAppearance appearance);
    void reduceMotionChanged(bool reduce);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void onPortalSettingChanged(const QDBusMessage& message);

private:
    void watchPalette();
    void watchPortal(QDBusConnection bus);
    void setPortalAppearance(std::optional<QNAppearance> appearance);
    void reevaluate();
    static void repaintAll();
    void applyKitPalette();

    QString m_setting = QStringLiteral("auto");
    std::optional<QNAppearance> m_portal;
    std::shared_ptr<DesktopInterfaceSettings> m_interfaceSettings;
    std::optional<QNAppearance> m_interface; // what the interface settings said last
    bool m_reduceMotion = false;
    QNAppearance m_effective = QNAppearance::light;
    QPalette m_systemPalette;      // the desktop's, as it was before we installed ours
    bool m_appliesKitPalette = false;
    bool m_installingPalette = false;
};
