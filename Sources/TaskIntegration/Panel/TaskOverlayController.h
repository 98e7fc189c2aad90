#pragma once

#include "TaskIntegration/Panel/VaultLookup.h"
#include "TaskIntegration/Panel/TaskOverlayGeometry.h"
#include "TaskIntegration/Panel/TaskOverlayPresentation.h"
#include "TaskIntegration/Panel/TaskOverlayState.h"
#include "TaskIntegration/TaskIntegrationModule.h"

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QSizeF>
#include <QVariantAnimation>

#include <functional>
#include <memory>

class PanelWindowing;
class QScreen;
class QWidget;
class TaskOverlayView;
class UserDefaults;

// Owns the two task panels (the tab and the expanded panel), places them at the saved edge and height, and
// switches between them with the reveal. Main thread only.
class TaskOverlayController : public QObject, public TaskOverlayPresenter {
public:
    static inline const QString placementKey = QStringLiteral("tasks.overlayPlacement");

    struct Environment {
        UserDefaults* defaults = nullptr;               // none: the shared user defaults
        std::shared_ptr<PanelWindowing> windowing;      // none: no window-manager hints
        TaskOverlayState::Beeper beep;                  // empty: the system beep
        VaultLookup vaults;                             // empty: note links have no folder button
    };

    explicit TaskOverlayController(TaskStore& store);
    TaskOverlayController(TaskStore& store, Environment environment);
    ~TaskOverlayController() override;

    // TaskOverlayPresenter
    void show() override;
    void showExpanded() override;
    void hide() override;

    void toggleExpanded();
    void updateExpandedHeight(double height);
    void screenParametersChanged();
    void saveAndSnapPlacement();

    TaskOverlayPlacement loadPlacement() const;
    void save(const TaskOverlayPlacement& placement);

    QWidget* collapsedPanel() const { return m_collapsedPanel.get(); }
    QWidget* expandedPanel() const { return m_expandedPanel.get(); }
    TaskOverlayView* collapsedView() const { return m_collapsedView; }
    TaskOverlayView* expandedView() const { return m_expandedView; }
    bool isExpanded() const { return m_expanded; }
    bool isTransitioning() const { return m_transitioning; }
    QSizeF expandedSize() const { return m_expandedSize; }
    TaskOverlayPresentation& presentation() { return m_presentation; }

private:
    struct MaskPaths {
        QPainterPath small;
        QPainterPath full;
    };

    void makePanels();
    std::unique_ptr<QWidget> makePanel(QSizeF size, TaskOverlayMode mode, TaskOverlayView*& view);
    std::optional<MaskPaths> expandedMaskPaths() const;
    void setExpandedMask(const QPainterPath& path);
    // The tab's shape, cut to the part of it still shown (1: all of it).
    void setTabMask(double shown);
    void position(const TaskOverlayPlacement& placement, QScreen* screen);
    QScreen* screenOf(QWidget* panel) const;
    QScreen* currentScreen() const;
    void order(QWidget* panel);
    void beginTextEntry();
    UserDefaults& defaults() const;

    TaskStore& m_store;
    Environment m_environment;
    QSizeF m_expandedSize{TaskOverlayMetrics::expandedWidth, TaskOverlayMetrics::minimumExpandedHeight};
    std::unique_ptr<QWidget> m_collapsedPanel;
    std::unique_ptr<QWidget> m_expandedPanel;
    TaskOverlayView* m_collapsedView = nullptr;
    TaskOverlayView* m_expandedView = nullptr;
    bool m_maskReady = false;
    TaskOverlayPresentation m_presentation;
    bool m_expanded = false;
    bool m_transitioning = false;
    QPointer<QVariantAnimation> m_reveal;
    QPointer<QVariantAnimation> m_tabChange; // the tab's fade, or its withdrawal without a compositor
};
