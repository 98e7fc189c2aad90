#pragma once

#include "HaldenCore/Sections/AppLauncherConfig.h"

#include <QList>
#include <QString>

#include <optional>

// The Applications pane's list edits, without a screen.
namespace ApplicationsPaneModel {

// Rows and the settings search name a binding "app.<id>".
inline const QString rowPrefix = QStringLiteral("app.");
inline const QString footer = QStringLiteral("New apps get Ctrl+Alt+Super plus a letter from their name. Click a shortcut to change it.");

// The positions of the bindings the pane lists (every one without a web address), in stored order.
QList<qsizetype> listedPositions(const QList<AppLauncherBinding>& bindings);

// A row's hold on its binding: the position, valid only while it still holds a binding with this id. When the
// list changes underneath (an import, an edit of the file), a stale position is neither read nor written.
struct BindingRef {
    qsizetype position = -1;
    QString id;
    bool operator==(const BindingRef&) const = default;
};
const AppLauncherBinding* resolve(const QList<AppLauncherBinding>& bindings, const BindingRef& ref);
AppLauncherBinding* resolve(QList<AppLauncherBinding>& bindings, const BindingRef& ref);

// The binding a picked application gets: a new UUID, Ctrl+Alt+Super and the first free letter of its name (the
// keys of every binding count as taken). Nothing looks for an existing binding of the same application.
AppLauncherBinding newBinding(const QList<AppLauncherBinding>& bindings, const QString& name, const QString& bundleId);
// Removes every binding with this id, website ones included; whether any was removed.
bool removeId(QList<AppLauncherBinding>& bindings, const QString& id);
// The alias as stored from the field's text: trimmed of spaces and tabs, none when nothing is left.
std::optional<QString> storedAlias(const QString& text);

} // namespace ApplicationsPaneModel
