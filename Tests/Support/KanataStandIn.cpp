/*
 * Plays the server side of a JSON line protocol about keyboard layers: m_peer hands each received
 * line to `respond`, which answers it or pushes a layer change. The current layer, the ignored
 * layers and the silence flag are shared with the test's calls and are guarded by m_mutex, which
 * is released before anything is pushed.
 */
#include "Support/KanataStandIn.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

KanataStandIn::KanataStandIn(QString layer) : m_layer(std::move(layer)) {
    m_peer.setScript({});
    m_peer.setResponder([this](const QByteArray& line) { return respond(line); });
}

// "nav" becomes {"LayerChange":{"new":"nav"}} and a newline; compact JSON keeps the message on one
// line.
QByteArray KanataStandIn::layerChange(const QString& layer) {
    return QJsonDocument(QJsonObject{{QStringLiteral("LayerChange"), QJsonObject{{QStringLiteral("new"), layer}}}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

QByteArray KanataStandIn::respond(const QByteArray& line) {
    const QJsonObject message = QJsonDocument::fromJson(line).object();
    std::unique_lock lock(m_mutex);
    if (m_silent) {
        // Unlocked before the sleep, so the test's own calls do not wait out the half second.
        lock.unlock();
        QThread::msleep(500);
        return {};
    }
    if (message.contains(QStringLiteral("ChangeLayer"))) {
        const QString layer = message.value(QStringLiteral("ChangeLayer")).toObject().value(QStringLiteral("new")).toString();
        // Runs with m_mutex held, so the callback must not call `layer` or other methods that lock
        // it. It hears of ignored and already current layers too.
        if (onChangeLayer) onChangeLayer(layer);
        // Neither case changes the layer, so no change is announced.
        if (m_ignored.contains(layer) || layer == m_layer) return {};
        m_layer = layer;
        lock.unlock();
        m_peer.push(layerChange(layer));
        return {};
    }
    if (message.contains(QStringLiteral("RequestCurrentLayerName")))
        return QJsonDocument(QJsonObject{{QStringLiteral("CurrentLayerName"), QJsonObject{{QStringLiteral("name"), m_layer}}}})
                   .toJson(QJsonDocument::Compact) +
               '\n';
    return {};
}

QString KanataStandIn::layer() {
    std::lock_guard lock(m_mutex);
    return m_layer;
}

// Pushes even when the layer is ignored or already current. The new layer is stored first, so a
// client that asks on hearing the change gets the new name.
void KanataStandIn::userSwitches(const QString& layer) {
    {
        std::lock_guard lock(m_mutex);
        m_layer = layer;
    }
    m_peer.push(layerChange(layer));
}

void KanataStandIn::ignoreSwitchesTo(const QString& layer) {
    std::lock_guard lock(m_mutex);
    m_ignored.append(layer);
}

void KanataStandIn::fallSilent() {
    std::lock_guard lock(m_mutex);
    m_silent = true;
}

// Built from the received lines, not from the layer state, so requests that changed nothing are
// listed as well.
QStringList KanataStandIn::requestedLayers() {
    QStringList layers;
    for (const QByteArray& line : m_peer.receivedLines()) {
        const QJsonObject message = QJsonDocument::fromJson(line).object();
        if (message.contains(QStringLiteral("ChangeLayer")))
            layers << message.value(QStringLiteral("ChangeLayer")).toObject().value(QStringLiteral("new")).toString();
    }
    return layers;
}

// Polls every 5 ms and blocks the calling thread without running its events. The count is looked
// at before the time, so enough open connections succeed even with a timeout of 0.
bool KanataStandIn::waitForListeners(int count, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (m_peer.openConnections() < count) {
        if (timer.elapsed() > timeoutMs) return false;
        QThread::msleep(5);
    }
    return true;
}
