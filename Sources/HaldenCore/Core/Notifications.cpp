/*
 * Passes named notifications between parts of the process through a single signal, which post()
 * emits on the application's thread.
 */
#include "HaldenCore/Core/Notifications.h"

#include <QCoreApplication>
#include <QThread>

NotificationCenter& NotificationCenter::shared() {
    static NotificationCenter* center = new NotificationCenter; // lives for the process
    return *center;
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The lambda holds copies of name and userInfo, as post() returns before it runs.
        QMetaObject::invokeMethod(app, [this, name, userInfo] { Q_EMIT posted(name, userInfo); }, Qt::QueuedConnection);
        return;
    }
    Q_EMIT posted(name, userInfo);
}

QMetaObject::Connection NotificationCenter::observe(const QString& name, QObject* context,
                                                    std::function<void(const QVariantMap&)> handler) {
    // Each connection hears every post and filters by name; giving context to connect() ends it
    // when context is destroyed.
    return connect(this, &NotificationCenter::posted, context,
                   [name, handler = std::move(handler)](const QString& posted, const QVariantMap& info) {
                       if (posted == name) handler(info);
                   });
}
