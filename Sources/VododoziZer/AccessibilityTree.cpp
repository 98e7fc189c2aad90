/*
 * Turns points in a window into anchors that describe the element under them: a path of nested
 * elements, a text selector for the innermost one, and the point's fractions of its frame.
 * hitPath() gives the path, which a caller hands on to point() or selector(). selector() refreshes
 * m_privateRects first; isPrivate() and usableLabel() read that member, so they have to run from
 * inside it.
 */
#include "VododoziZer/AccessibilityTree.h"

#include "VododoziZer/Geometry.h"
#include "VododoziZer/TextLimits.h"

#include <algorithm>
#include <cmath>

namespace VododoziZer {

namespace {

const QStringList textRoles{"staticText", "text", "textArea", "textField", "secureTextField", "searchField", "cell", "row"};
const QStringList structuralRoles{"group", "view", "unknown", "scrollArea", "splitGroup", "layoutArea"};

// Inside the frame grown by 0.5: left and top edges in, right and bottom edges out.
bool containsGrown(const QRectF& frame, QPointF p) {
    // A frame from 10 to 20 takes 9.5 but not 20.5, so a point on the seam of two frames can fall
    // in both; hitPath() then decides by area.
    const QRectF g = frame.adjusted(-0.5, -0.5, 0.5, 0.5);
    return p.x() >= g.left() && p.x() < g.right() && p.y() >= g.top() && p.y() < g.bottom();
}

double area(const QRectF& r) { return std::max(0.0, r.width()) * std::max(0.0, r.height()); }

// Both tests are negated so that NaN is caught too: a bad extent gives the middle, a bad or
// negative position gives 0. With minimum 100 and extent 90, coordinate 130 gives 0.3333 and 250
// gives 1.
double fraction(double coordinate, double minimum, double extent) {
    if (!(extent > 0)) return 0.5;
    const double t = (coordinate - minimum) / extent;
    if (!(t >= 0)) return 0;
    return std::round(std::min(t, 1.0) * 10000) / 10000;
}

QString quoted(const QString& label) {
    QString escaped = label;
    // Backslashes go first; after the quotes, this step would double the backslashes added there.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

AccessibilityTree::AccessibilityTree(std::shared_ptr<AXPlatform> platform, std::optional<QList<QRectF>> privateRects)
    : m_platform(std::move(platform)), m_fixedPrivateRects(std::move(privateRects)) {}

// Descends without backtracking: at each level the smallest child holding the points wins, the
// first one on equal areas. An empty list of points matches every child that has a size.
QList<AXNode> AccessibilityTree::hitPath(const QList<QPointF>& points) const {
    QList<AXNode> path;
    AXObject current = nullptr;
    while (path.size() < maxDepth) {
        std::optional<AXNode> best;
        for (const AXNode& child : m_platform->children(current)) {
            if (!(child.frame.width() > 0 && child.frame.height() > 0)) continue;
            if (!std::all_of(points.begin(), points.end(), [&](QPointF p) { return containsGrown(child.frame, p); })) continue;
            if (!best || area(child.frame) < area(best->frame)) best = child;
        }
        if (!best) break;
        path.append(*best);
        current = best->object;
    }
    return path;
}

AnchorPoint AccessibilityTree::point(QPointF p, const QList<AXNode>& path) {
    const QRectF reference = path.isEmpty() ? QRectF(QPointF(0, 0), m_platform->windowSize()) : path.last().frame;
    return {selector(path), fraction(p.x(), reference.left(), reference.width()),
            fraction(p.y(), reference.top(), reference.height())};
}

// An element without an owning view counts as private too. Otherwise half its area must be
// covered: 100 by 20 with 50 by 20 hidden is private. Overlapping rectangles are summed twice,
// which leans towards private.
bool AccessibilityTree::isPrivate(const AXNode& node) const {
    if (node.isAnonymous) return true;
    const AXPlatform::Owner owner = m_platform->owner(node.object);
    if (owner != AXPlatform::Owner::shown) return true;
    const double own = area(node.frame);
    if (own > 0) {
        double covered = 0;
        for (const QRectF& r : m_privateRects) covered += area(node.frame.intersected(r));
        return covered >= own / 2;
    }
    const QPointF centre = node.frame.center();
    return std::any_of(m_privateRects.begin(), m_privateRects.end(), [&](const QRectF& r) { return r.contains(centre); });
}

std::optional<QString> AccessibilityTree::usableLabel(const AXNode& node) const {
    if (!node.label) return std::nullopt;
    const QString label = node.label->trimmed();
    if (label.isEmpty() || textRoles.contains(node.role) || isPrivate(node)) return std::nullopt;
    // Stricter than isPrivate(): a label may describe the covered part, so the slightest overlap
    // drops it.
    for (const QRectF& r : m_privateRects)
        if (!node.frame.intersected(r).isEmpty()) return std::nullopt;
    return truncatedUTF16(label, 60);
}

// Counts from 1 among siblings of the same role, top to bottom, then left to right, so the number
// follows the layout and not the platform's order. A sole sibling or a top-level element gets
// none.
std::optional<int> AccessibilityTree::position(const QList<AXNode>& path, qsizetype index) const {
    if (index == 0) return std::nullopt;
    const AXNode& node = path[index];
    QList<AXNode> siblings;
    for (const AXNode& child : m_platform->children(path[index - 1].object))
        if (child.role == node.role) siblings.append(child);
    if (siblings.size() < 2) return std::nullopt;
    std::stable_sort(siblings.begin(), siblings.end(), [](const AXNode& a, const AXNode& b) {
        if (a.frame.top() != b.frame.top()) return a.frame.top() < b.frame.top();
        return a.frame.left() < b.frame.left();
    });
    for (qsizetype i = 0; i < siblings.size(); ++i)
        if (siblings[i].object == node.object) return int(i + 1);
    return std::nullopt;
}

QString AccessibilityTree::selector(const QList<AXNode>& original) {
    m_privateRects = m_fixedPrivateRects ? *m_fixedPrivateRects : m_platform->privateRects();
    QList<AXNode> path = original;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (m_platform->viewPrivacy(path[i].object) != std::optional(true)) continue;
        for (qsizetype j = i; j < path.size(); ++j) path[j].isAnonymous = true;
        break;
    }
    if (path.isEmpty()) return QStringLiteral("window");

    qsizetype anchor = 0;
    bool identified = false;
    // Searches from the innermost element outwards; what lies above the one found is left out. A
    // group, a box identified as settings and a button labelled Save give #settings > button
    // "Save".
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (path[i].identifier && !isPrivate(path[i])) {
            anchor = i;
            identified = true;
            break;
        }

    QStringList segments;
    for (qsizetype i = anchor; i < path.size(); ++i) {
        const AXNode& node = path[i];
        if (i == anchor && identified) {
            segments.append(QLatin1Char('#') + truncatedUTF16(*node.identifier, 120));
            continue;
        }
        const bool last = i == path.size() - 1;
        const std::optional<QString> label = usableLabel(node);
        // Plain containers on the way say little about the target; the last element stays, since
        // it is the target.
        if (!last && (!node.identifier || isPrivate(node)) && !label && structuralRoles.contains(node.role)) continue;
        if (label) {
            segments.append(node.role + QLatin1Char(' ') + quoted(*label));
            continue;
        }
        const std::optional<int> place = position(path, i);
        segments.append(place ? QStringLiteral("%1[%2]").arg(node.role).arg(*place) : node.role);
    }
    if (!identified && segments.size() > 6) segments = segments.mid(segments.size() - 6);
    return truncatedUTF16(segments.join(QStringLiteral(" > ")), 500);
}

} // namespace VododoziZer
