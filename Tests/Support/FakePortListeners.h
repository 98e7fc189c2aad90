#pragma once

#include "Platform/PortListeners.h"

#include <QMap>

// Listeners told by the test; the ports asked about are recorded.
class FakePortListeners : public PortListeners {
public:
    QList<Listener> listeners(quint16 port) override {
        asked.append(port);
        return byPort.value(port);
    }

    QMap<quint16, QList<Listener>> byPort;
    QList<quint16> asked;
};
