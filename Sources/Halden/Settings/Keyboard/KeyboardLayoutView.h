#pragma once

#include "Halden/Settings/Keyboard/KeyboardLayoutGeometry.h"

#include <QWidget>

// One layer of the layout drawn as keycaps on a rounded board; a click hands the key to `keySelected`. Stateless
// beyond its inputs: the host owns the selection.
class KeyboardLayoutView : public QWidget {
    Q_OBJECT
public:
    KeyboardLayoutView(const KanataLayout& layout, const QString& layer, std::optional<qint64> selectedKey,
                       double gap = 4, QWidget* parent = nullptr);
    void setSelectedKey(std::optional<qint64> key);
    const KeyboardLayoutGeometry::Plan& plan() const;
    // Paints the planned layer into `painter`, in `themeSource`'s colours (used by the view and the benchmark).
    static void paint(QPainter& painter, const QWidget* themeSource, const KeyboardLayoutGeometry::Plan& plan);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void keySelected(const KanataLayout::Key& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    KanataLayout m_layout;
    QString m_layer;
    std::optional<qint64> m_selectedKey;
    double m_gap;
    mutable std::optional<KeyboardLayoutGeometry::Plan> m_plan; // for the current width and selection
};
