#pragma once

#include "Support/FakeKanataPeer.h"

#include <QString>
#include <QStringList>

#include <mutex>

// kanata as the modes see it, on a FakeKanataPeer: ChangeLayer moves its layer and announces the change to every
// listener; RequestCurrentLayerName answers with the layer. Knobs: ignore some switches, or fall silent.
class KanataStandIn {
public:
    explicit KanataStandIn(QString layer = QStringLiteral("base"));

    quint16 port() const { return m_peer.port(); }
    FakeKanataPeer& peer() { return m_peer; }

    QString layer();
    // The user changes the layer at the keyboard: kanata announces it.
    void userSwitches(const QString& layer);
    // Switches to this layer are accepted but change nothing.
    void ignoreSwitchesTo(const QString& layer);
    // Answers nothing any more and takes its time reading.
    void fallSilent();
    // The layers asked for by ChangeLayer, in order.
    QStringList requestedLayers();
    // Waits until this many listeners are connected.
    bool waitForListeners(int count, int timeoutMs = 5000);

    static QByteArray layerChange(const QString& layer);

    // Called on the connection's thread as each ChangeLayer line arrives (benchmarks time it).
    std::function<void(const QString& layer)> onChangeLayer;

private:
    QByteArray respond(const QByteArray& line);

    FakeKanataPeer m_peer;
    std::mutex m_mutex;
    QString m_layer;
    QStringList m_ignored;
    bool m_silent = false;
};
