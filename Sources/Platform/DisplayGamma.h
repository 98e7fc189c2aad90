#pragma once

#include "Platform/ColourRamp.h"

#include <QList>
#include <QString>

// The colour ramps of the display outputs (X RandR CRTC gamma). Calls are safe from any thread.
class DisplayGamma {
public:
    struct Output {
        QString name;      // "DP-1", "eDP-1"
        int gammaSize = 0; // entries per channel of the output's CRTC; 0: it takes no ramps
        bool builtIn = false; // a laptop's own panel (eDP, LVDS, DSI)
    };

    virtual ~DisplayGamma() = default;
    // The connected outputs that drive a CRTC.
    virtual QList<Output> outputs() = 0;
    // Sets the ramps of an output's CRTC; false when the output is gone or refused them.
    virtual bool setRamps(const QString& output, const ColourRamp::Ramps& ramps) = 0;
    // True once for every screen change reported since the last call (outputs plugged, unplugged, rearranged).
    virtual bool takeScreenChange() = 0;

    static bool isBuiltInName(const QString& output) {
        return output.startsWith(QLatin1String("eDP")) || output.startsWith(QLatin1String("LVDS")) ||
               output.startsWith(QLatin1String("DSI"));
    }
};
