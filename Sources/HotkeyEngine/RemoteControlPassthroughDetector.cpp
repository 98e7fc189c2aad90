#include "HotkeyEngine/RemoteControlPassthroughDetector.h"

#include "Platform/PlatformRegistry.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

RemoteControlPassthroughDetector::RemoteControlPassthroughDetector(ChangeCallback onChange, QObject* parent)
    : RemoteControlPassthroughDetector(std::move(onChange), PlatformRegistry::shared().get<ActiveWindowInfo>(), parent) {}

RemoteControlPassthroughDetector::RemoteControlPassthroughDetector(ChangeCallback onChange,
                                                                   std::shared_ptr<ActiveWindowInfo> windows,
                                                                   QObject* parent)
    : QObject(parent), m_onChange(std::move(onChange)), m_windows(std::move(windows)) {
    m_queue = new QThread;
    m_queue->setObjectName(QStringLiteral("com.quorlin.remote-control-detector"));
    m_queueContext = new QObject;
    m_queueContext->moveToThread(m_queue);
    connect(m_queue, &QThread::finished, m_queueContext, &QObject::deleteLater);
    m_queue->start(QThread::LowPriority);
}

RemoteControlPassthroughDetector::~RemoteControlPassthroughDetector() {
    delete m_activationContext;
    m_queue->quit();
    m_queue->wait();
    delete m_queue;
}

bool RemoteControlPassthroughDetector::isRemoteControlTitle(const std::optional<QString>& title) {
    return title && title->contains(titleMarker, Qt::CaseSensitive);
}

void RemoteControlPassthroughDetector::start() {
    if (m_windows) {
        delete m_activationContext;
        m_activationContext = new QObject(this);
        (void)m_windows->observeActivation(m_activationContext, [this](std::optional<FrontmostApplication> front) {
            frontmostChanged(front);
        });
        const auto front = m_windows->frontmostApplication();
        frontmostChanged(front ? *front : std::nullopt);
    } else {
        frontmostChanged(std::nullopt);
    }
    QMetaObject::invokeMethod(m_queueContext, [this] {
        if (!m_timer) {
            m_timer = new QTimer(m_queueContext);
            m_timer->setTimerType(Qt::PreciseTimer);
            connect(m_timer, &QTimer::timeout, m_queueContext, [this] { evaluate(); });
        }
        m_timer->start(pollIntervalMs);
    }, Qt::QueuedConnection);
}

void RemoteControlPassthroughDetector::stop() {
    delete m_activationContext;
    m_activationContext = nullptr;
    QMetaObject::invokeMethod(m_queueContext, [this] {
        if (m_timer) m_timer->stop();
    }, Qt::QueuedConnection);
    setEnabled(false);
}

void RemoteControlPassthroughDetector::setEnabled(bool enabled) {
    QMutexLocker lock(&m_lock);
    m_state.enabled = enabled;
    if (enabled) {
        lock.unlock();
        enqueueEvaluation();
        return;
    }
    ++m_state.generation; // evaluations under way may no longer publish
    if (m_state.active) publish(false);
}

void RemoteControlPassthroughDetector::frontmostChanged(const std::optional<FrontmostApplication>& application) {
    const std::optional<qint64> pid =
        application && application->isRegular ? std::optional<qint64>(application->pid) : std::nullopt;
    {
        QMutexLocker lock(&m_lock);
        m_state.frontmostPID = pid;
        // A new application in front withdraws an active answer at once, before any title is read.
        if (m_state.active) publish(false);
    }
    enqueueEvaluation();
}

void RemoteControlPassthroughDetector::enqueueEvaluation() {
    QMetaObject::invokeMethod(m_queueContext, [this] { evaluate(); }, Qt::QueuedConnection);
}

void RemoteControlPassthroughDetector::evaluate() {
    State copy;
    {
        QMutexLocker lock(&m_lock);
        copy = m_state;
    }
    const auto unchanged = [&] { return m_state.frontmostPID == copy.frontmostPID && m_state.generation == copy.generation; };
    if (!copy.enabled || !copy.frontmostPID || *copy.frontmostPID == QCoreApplication::applicationPid()) {
        QMutexLocker lock(&m_lock);
        if (unchanged() && m_state.active) publish(false);
        return;
    }
    const std::optional<QString> title =
        m_windows ? m_windows->focusedWindowTitle(*copy.frontmostPID, titleTimeoutMs) : std::nullopt;
    const bool answer = isRemoteControlTitle(title);
    QMutexLocker lock(&m_lock);
    if (unchanged() && answer != m_state.active) publish(answer);
}

void RemoteControlPassthroughDetector::publish(bool answer) {
    if (answer == m_state.active) return;
    m_state.active = answer;
    QMetaObject::invokeMethod(this, [this, answer] {
        if (m_onChange) m_onChange(answer);
    }, Qt::QueuedConnection);
}
