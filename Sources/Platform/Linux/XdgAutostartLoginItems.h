#pragma once

#include "Platform/LoginItems.h"

#include <QString>

// Login items as an XDG autostart entry: "<config home>/autostart/<name>.desktop" starting `executable`.
class XdgAutostartLoginItems : public LoginItems {
public:
    // `autostartFolder` empty: $XDG_CONFIG_HOME/autostart (~/.config/autostart).
    XdgAutostartLoginItems(QString executable, QString autostartFolder = {}, QString entryName = QStringLiteral("quorlin"));

    Status status() const override;
    Result<void, PlatformError> registerApplication() override;
    Result<void, PlatformError> unregisterApplication() override;

    QString entryPath() const;
    // The Exec value: the path quoted as the desktop entry format asks.
    static QString quotedExec(const QString& path);

private:
    QString m_executable;
    QString m_folder;
    QString m_name;
};
