#pragma once

#include "HaldenCore/Palette/CommandItem.h"
#include "Platform/DesktopSettings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The settings panes the palette offers: a fixed table of panes (identifier, title, placement, alias) with the
// panel of each in the desktop's settings application. A pane is listed when its panel is installed; the panel's
// search words become the pane's keywords. General is always offered and opens the application's main window.
namespace SystemSettingsIndex {

struct Pane {
    QString identifier;
    QString title;
    bool underGeneral = false;
    std::optional<QString> alias;
    QString gnomePanel; // "" when GNOME Settings has none
    QString kdeModule;  // "" when KDE System Settings has none
};

inline const QString generalPane = QStringLiteral("com.apple.systempreferences.GeneralSettings");
inline const QString openPrefix = QStringLiteral("systemSettings.open.");

const QList<Pane>& panes();
const Pane* pane(const QString& identifier);
// The panel name of a pane for a settings application; "" for General (the main window); none when it has none.
std::optional<QString> panelName(const Pane& pane, DesktopSettings::Application application);

// Blocking (reads desktop entries): runs off the main thread.
QList<CommandItem> loadItems(DesktopSettings& settings);
// Installed panes (identifier → search words) as items, in the table's order.
QList<CommandItem> items(const QHash<QString, QStringList>& installed);
// The pane of "systemSettings.open.<pane>[?<anchor>]" (the anchor is dropped); none for anything else.
std::optional<QString> paneIdentifier(const QString& actionId);
// Removes case-insensitive duplicates, keeping the first written form.
QStringList unique(const QStringList& values);
QString normalised(const QString& title);

} // namespace SystemSettingsIndex
