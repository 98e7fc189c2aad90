#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// Names of the notifications that cross subsystems.
namespace Notifications {
inline const QString configChanged = QStringLiteral("com.quorlin.configChanged");
inline const QString shortcutsChanged = QStringLiteral("com.quorlin.shortcutsChanged");
inline const QString shortcutRecordingDidBegin = QStringLiteral("quorlin.shortcutRecordingDidBegin");
inline const QString shortcutRecordingDidEnd = QStringLiteral("quorlin.shortcutRecordingDidEnd");
inline const QString paletteDidShow = QStringLiteral("com.quorlin.paletteDidShow");
inline const QString paletteDidHide = QStringLiteral("com.quorlin.paletteDidHide");
inline const QString paletteItemExecuted = QStringLiteral("com.quorlin.paletteItemExecuted");
inline const QString fileIndexStatusDidChange = QStringLiteral("com.quorlin.fileIndexStatusDidChange");
inline const QString settingsSectionRequested = QStringLiteral("com.quorlin.settingsSectionRequested");
inline const QString clipboardMonitorSuppress = QStringLiteral("com.quorlin.clipboardMonitor.suppress");
inline const QString clipboardMonitorResume = QStringLiteral("com.quorlin.clipboardMonitor.resume");
} // namespace Notifications

// The process's notification centre. Posts on the main thread are delivered synchronously;
// posts from other threads are delivered on the main thread.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& shared();

    void post(const QString& name, const QVariantMap& userInfo = {});

    // Calls `handler` for every post of `name` while `context` lives.
    QMetaObject::Connection observe(const QString& name, QObject* context,
                                    std::function<void(const QVariantMap&)> handler);

Q_SIGNALS:
    void posted(const QString& name, const QVariantMap& userInfo);
};
