/*
 * Builds the Windows pane and keeps it in step with the windowManagement section. Switches write
 * their own field through ConfigManager, and refresh(), run once at the end of construction and
 * again on configChanged, copies the stored values back into them. The main switch also decides
 * whether two parts are shown: the "Smart Open" block and the group with shortcuts and advanced
 * options. m_revealNext carries one fact from the switch's handler to refresh(): whether that
 * change should be animated.
 */
#include "Halden/Settings/Features/WindowManagementPane.h"

#include "Halden/Settings/PaneShortcutsSection.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/UI/Settings/QNReveal.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <QVBoxLayout>

namespace {

using Field = bool WindowManagementConfig::*;

// A switch bound to one field of the section: it shows the stored value and writes only that field.
QNSettingsToggle* boundToggle(ConfigManager& configManager, const QString& icon, const QString& title, const QString& subtitle,
                              Field field, QWidget* context) {
    auto* toggle = new QNSettingsToggle(icon, std::nullopt, title, subtitle, configManager.config().windowManagement.*field);
    // The handler keeps a reference to the config manager, which must therefore outlive `context`;
    // once `context` is destroyed, Qt removes the connection. The field is captured by value
    // because the parameter is gone when the switch is flipped.
    QObject::connect(toggle, &QNSettingsToggle::isOnEdited, context, [&configManager, field](bool on) {
        configManager.updateConfig([field, on](HaldenConfig& c) { c.windowManagement.*field = on; });
    });
    return toggle;
}

} // namespace

WindowManagementPane::WindowManagementPane(ConfigManager& configManager, QWidget* parent)
    : QWidget(parent), m_configManager(configManager) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("Windows"));
    layout->addWidget(pane);

    auto* main = new QNSettingsCard;
    // Not made with boundToggle(), because its handler has to raise m_revealNext around the write.
    m_enabled = main->addRow(new QNSettingsToggle(QStringLiteral("rectangle.grid.2x2"), std::nullopt, QStringLiteral("Window Management"),
                                                  QStringLiteral("Snap and arrange windows with shortcuts."),
                                                  configManager.config().windowManagement.enabled));
    // The switch's own flip slides the rest in or out; a change from elsewhere shows at once.
    connect(m_enabled, &QNSettingsToggle::isOnEdited, this, [this](bool on) {
        // The flag is up just while updateConfig() runs, so a refresh() inside that call animates.
        // It must be set before the write and lowered after it, or later changes from elsewhere
        // would slide too.
        m_revealNext = true;
        m_configManager.updateConfig([on](HaldenConfig& c) { c.windowManagement.enabled = on; });
        m_revealNext = false;
    });
    // The divider and "Smart Open" come and go together.
    m_smartOpenBlock = new QWidget;
    auto* smartOpen = new QVBoxLayout(m_smartOpenBlock);
    smartOpen->setContentsMargins(0, 0, 0, 0);
    smartOpen->setSpacing(0);
    smartOpen->addWidget(new QNSettingsRowDivider);
    m_smartOpen = boundToggle(configManager, QStringLiteral("sparkles"), QStringLiteral("Smart Open"),
                              QStringLiteral("Open new apps on the half of the screen your current window isn't using."),
                              &WindowManagementConfig::smartOpen, this);
    smartOpen->addWidget(m_smartOpen);
    // Added as one widget, so refresh() hides the divider along with the switch and leaves no line
    // at the bottom of the card.
    main->addWidget(m_smartOpenBlock);
    pane->addContent(main);

    // Holds what follows the first card, so a single widget is shown or hidden. The main switch
    // stays outside it, or turning the feature off would hide the means to turn it on again.
    m_group = new QWidget;
    auto* column = new QVBoxLayout(m_group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(new PaneShortcutsSection(configManager, ShortcutCategory::windowManagement));
    auto* snapping = new QNSettingsCard;
    m_snapAnimations = snapping->addRow(boundToggle(configManager, QStringLiteral("wand.and.stars"), QStringLiteral("Snap Animations"),
                                                    QStringLiteral("Animate windows as they snap into place."),
                                                    &WindowManagementConfig::snapAnimations, this));
    snapping->addDivider();
    m_snapOverlay = snapping->addRow(boundToggle(configManager, QStringLiteral("square.dashed"), QStringLiteral("Snap Overlay"),
                                                 QStringLiteral("Preview the target position with a translucent overlay."),
                                                 &WindowManagementConfig::snapOverlay, this));
    // Remembered under "windows", not under the section's own id.
    column->addWidget(new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("windows"), snapping));
    pane->addContent(m_group);

    // A change made elsewhere (an import, a reset, another window) shows at once.
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) { refresh(); });
    // The switches already show stored values, but the two parts get their first visibility here:
    // with the feature off, this call hides them. It has to come after the switches and parts are
    // created, since refresh() uses them all.
    refresh();
}

void WindowManagementPane::refresh() {
    // A copy, so the switches and both parts are set from one state even if the configuration
    // changes meanwhile.
    const WindowManagementConfig wm = m_configManager.config().windowManagement;
    m_enabled->setOn(wm.enabled);
    m_smartOpen->setOn(wm.smartOpen);
    m_snapAnimations->setOn(wm.snapAnimations);
    m_snapOverlay->setOn(wm.snapOverlay);
    for (QWidget* part : {m_smartOpenBlock, m_group}) {
        // Skips a part already in the right state: enabled and not hidden gives false != true, so
        // nothing is done and no slide is replayed when some other setting changes. isHidden() is
        // the part's own state; isVisible() would also be false while the window is not yet on
        // screen.
        if (part->isHidden() != wm.enabled) continue;
        // Slides in or out for the user's own flip; otherwise the part appears or vanishes in one
        // step.
        if (m_revealNext) qnRevealAnimated(part, wm.enabled, QNMotion::revealTransition(), QNMotion::reveal());
        else part->setVisible(wm.enabled);
    }
}
