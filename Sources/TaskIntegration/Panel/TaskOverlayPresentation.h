#pragma once

#include "TaskIntegration/Panel/TaskOverlayGeometry.h"

#include <QObject>

// The edge both panels are docked to; every assignment tells both views to redraw.
class TaskOverlayPresentation : public QObject {
    Q_OBJECT
public:
    TaskOverlayEdge edge() const { return m_edge; }
    void setEdge(TaskOverlayEdge edge) {
        m_edge = edge;
        Q_EMIT edgeChanged();
    }

Q_SIGNALS:
    void edgeChanged();

private:
    TaskOverlayEdge m_edge = TaskOverlayEdge::left;
};
