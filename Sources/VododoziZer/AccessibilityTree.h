#pragma once

#include "VododoziZer/Protocol.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace VododoziZer {

// An element of a window's accessibility hierarchy, as the platform gives it out; null stands for the window.
using AXObject = const void*;

struct AXNode {
    AXObject object = nullptr;
    QRectF frame;    // window coordinates
    QString role;    // one of the role words ("button", "textField", "group", …), never empty
    std::optional<QString> identifier;
    std::optional<QString> label;
    bool isAnonymous = false; // set on a selector's own copy of the path at and below a private view
};

// Where the tree reads one window's elements.
class AXPlatform {
public:
    enum class Owner { none, shown, privateView };

    virtual ~AXPlatform() = default;
    virtual QSizeF windowSize() const = 0;
    // The readable children of an element (null: the window's top-level elements); at most the first 500 are read.
    virtual QList<AXNode> children(AXObject object) const = 0;
    // The view that owns the element, and whether it is private.
    virtual Owner owner(AXObject object) const = 0;
    // For an element that is a view's own: whether that view is private; none for any other element.
    virtual std::optional<bool> viewPrivacy(AXObject object) const = 0;
    // The whole window when it is private, else the private rectangles of its views.
    virtual QList<QRectF> privateRects() const = 0;
};

// Anchors points to the elements under them: the hit path of elements containing the points, a selector of the
// innermost one that never carries a private element's identifier or label, and the points' fractions of its frame.
class AccessibilityTree {
public:
    static constexpr int maxDepth = 60;

    explicit AccessibilityTree(std::shared_ptr<AXPlatform> platform, std::optional<QList<QRectF>> privateRects = std::nullopt);

    // From the top level down to the innermost element that contains every point; empty when none does.
    QList<AXNode> hitPath(const QList<QPointF>& points) const;
    AnchorPoint point(QPointF p, const QList<AXNode>& path);
    QString selector(const QList<AXNode>& path);

    const AXPlatform& platform() const { return *m_platform; }

private:
    bool isPrivate(const AXNode& node) const;
    std::optional<QString> usableLabel(const AXNode& node) const;
    std::optional<int> position(const QList<AXNode>& path, qsizetype index) const;

    std::shared_ptr<AXPlatform> m_platform;
    std::optional<QList<QRectF>> m_fixedPrivateRects;
    QList<QRectF> m_privateRects;
};

// The platform of one of Quorlin's own windows, through Qt's accessibility interfaces; `ignored` widgets (the
// overlay's own canvas) and what is inside them give no elements.
std::shared_ptr<AXPlatform> qtAccessibilityPlatform(QWidget* window, QList<QWidget*> ignored = {});

} // namespace VododoziZer
