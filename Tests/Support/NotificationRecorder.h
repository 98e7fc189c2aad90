#pragma once

#include "HaldenCore/Core/Notifications.h"

#include <QObject>
#include <QStringList>

// Records the names posted on the shared notification centre while it lives, in order.
class NotificationRecorder {
public:
    NotificationRecorder() {
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &m_context,
                         [this](const QString& name, const QVariantMap&) { names.append(name); });
    }
    int count(const QString& name) const { return int(names.count(name)); }

    QStringList names;

private:
    QObject m_context;
};
