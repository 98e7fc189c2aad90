#pragma once

#include "Platform/DisplayGamma.h"
#include "Platform/X11/XcbConnection.h"

#include <mutex>

// Colour ramps through X RandR on a connection of its own; screen changes arrive as RandR notifications.
// Without an X server or RandR there are no outputs.
class X11DisplayGamma : public DisplayGamma {
public:
    QList<Output> outputs() override;
    bool setRamps(const QString& output, const ColourRamp::Ramps& ramps) override;
    bool takeScreenChange() override;

private:
    struct Crtc {
        Output output;
        quint32 crtc = 0;
    };
    bool ready();
    void drain();
    QList<Crtc> crtcs();

    std::mutex m_lock;
    XcbConnection m_connection;
    bool m_tried = false, m_ready = false;
    quint8 m_firstEvent = 0;
    bool m_changed = false;
};
