#pragma once

#include "Platform/DesktopSettings.h"

#include <functional>

// GNOME Settings (a panel is installed when "gnome-<panel>-panel.desktop" is; opened by "gnome-control-center
// <panel>"), else KDE System Settings ("kcm_<module>.desktop"; "systemsettings kcm_<module>"). A panel's search
// words are its desktop entry's Keywords.
class XdgDesktopSettings : public DesktopSettings {
public:
    struct Options {
        QStringList applicationFolders;                                  // where desktop entries live, in order
        std::function<QString(const QString&)> findExecutable;           // "" when the program is not installed
        std::function<bool(const QString&, const QStringList&)> startDetached;
        static Options standard();
    };

    explicit XdgDesktopSettings(Options options = Options::standard());

    Application application() override;
    std::optional<QStringList> panelKeywords(const QString& panel) override;
    Result<void, PlatformError> openPanel(const QString& panel) override;

private:
    QString program(Application application) const;
    Options m_options;
};
