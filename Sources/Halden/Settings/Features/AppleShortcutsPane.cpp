/*
 * Shows the state of a ShortcutsModule in a settings pane and passes two button clicks on to it.
 * The pane keeps no copy of the listing's state: refresh() reads the status and the loading flag
 * from the module and repaints the row, once at construction and again on each statusChanged
 * signal. The text and the failure test are plain functions of the status, so they work without
 * any widget.
 */
#include "Halden/Settings/Features/AppleShortcutsPane.h"
#include "HaldenCore/Sections/ShortcutsConfig.h"

#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include "Halden/Settings/SettingsPanes.h"

// A Loaded or Failed status is shown even while a listing runs, so isLoading decides the text only
// in the remaining state. A count of 1 gives "1 shortcut", a count of 0 gives "0 shortcuts".
QString AppleShortcutsPaneModel::statusText(const ShortcutsModule::Status& status, bool isLoading) {
    if (const auto* loaded = std::get_if<ShortcutsModule::Loaded>(&status))
        return loaded->count == 1 ? QStringLiteral("1 shortcut") : QString::number(loaded->count) + QStringLiteral(" shortcuts");
    if (const auto* failed = std::get_if<ShortcutsModule::Failed>(&status))
        return QStringLiteral("Couldn't list shortcuts: ") + failed->message;
    return isLoading ? QStringLiteral("Loading…") : QStringLiteral("Not loaded yet");
}

bool AppleShortcutsPaneModel::isFailure(const ShortcutsModule::Status& status) {
    return std::holds_alternative<ShortcutsModule::Failed>(status);
}

AppleShortcutsPane::AppleShortcutsPane(std::shared_ptr<ShortcutsModule> module, QWidget* parent)
    : QWidget(parent), m_module(std::move(module)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("Apple Shortcuts"), ShortcutsConfig::help());
    layout->addWidget(pane);

    auto* trailing = new QWidget;
    auto* line = new QHBoxLayout(trailing);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_spinner = new QNSpinner(12, 1.5, 80);
    m_refresh = new QNSettingsAccentButton(QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"));
    line->addWidget(m_spinner, 0, Qt::AlignVCenter);
    line->addWidget(m_refresh, 0, Qt::AlignVCenter);

    auto* card = new QNSettingsCard;
    m_status = card->addRow(new QNSettingsRow(QStringLiteral("checkmark.circle.fill"), QNSystemColors::green,
                                              QStringLiteral("Shortcuts Found"), QString(), trailing));
    card->addDivider();
    m_open = new QNSettingsAccentButton(QStringLiteral("Open Shortcuts"), QStringLiteral("arrow.up.forward.app"));
    card->addRow(new QNSettingsRow(QStringLiteral("square.stack.3d.up"), std::nullopt, QStringLiteral("Shortcuts App"),
                                   QStringLiteral("Create and edit your shortcuts."), m_open));
    pane->addContent(card);
    pane->addContent(new QNSettingsFooterText(
        QStringLiteral("Search a shortcut by name in the palette. Enter runs it and Alt+Enter opens it in Shortcuts.")));

    // Without a module the buttons stay unconnected. The pane is the context object of the
    // connections, so Qt drops them together with the pane even if the shared module lives on.
    if (m_module) {
        connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_module->reload(); });
        connect(m_open, &QAbstractButton::clicked, this, [this] { m_module->openShortcutsApp(); });
        connect(m_module.get(), &ShortcutsModule::statusChanged, this, [this] { refresh(); });
    }
    // The signal reports only later changes, so the present state is painted here. The widgets
    // that refresh() touches must exist by now.
    refresh();
}

void AppleShortcutsPane::refresh() {
    // A default Status takes the place of a missing module, so the rest of the method needs no
    // special case for it.
    const ShortcutsModule::Status status = m_module ? m_module->status() : ShortcutsModule::Status{};
    const bool loading = m_module && m_module->isLoading();
    const bool failed = AppleShortcutsPaneModel::isFailure(status);
    m_status->icon()->setSymbol(failed ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"),
                                failed ? QNSystemColors::orange : QNSystemColors::green);
    m_status->label()->subtitleLabel()->setText(AppleShortcutsPaneModel::statusText(status, loading));
    m_spinner->setVisible(loading);
    // While a listing runs, this button cannot start another; without a module it stays disabled.
    m_refresh->setEnabled(m_module && !loading);
}

// The module is looked up when the function runs, not when the entry is made, so making the entry
// needs no module.
SettingsPaneEntry AppleShortcutsPane::entry() {
    return {SettingsSections::appleShortcuts, "Apple Shortcuts", "square.stack.3d.up", "shortcuts", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext&) {
                return new AppleShortcutsPane(SettingsModules::shared().get<ShortcutsModule>(QStringLiteral("shortcuts")));
            },
            nullptr};
}
