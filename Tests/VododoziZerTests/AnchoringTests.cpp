/*
 * Checks how a point in a window becomes an anchor: a selector for the element under it and the
 * point's position as fractions of that element's frame. FakeAXPlatform holds a hand-built element
 * tree, AccessibilityTree finds the path of elements under the point with hitPath(), and point()
 * turns that path into the anchor. The tests cover the choice of element, what a selector may
 * reveal near private content, positions among siblings, and the limits on path length and
 * fractions.
 */
#include "VododoziZer/AccessibilityTree.h"

#include <gtest/gtest.h>

#include <map>

using namespace VododoziZer;

namespace {

// A window's elements as the test builds them.
class FakeAXPlatform : public AXPlatform {
public:
    struct Element {
        QRectF frame;
        QString role;
        std::optional<QString> identifier, label;
        std::optional<bool> viewPrivate = false; // none: not a view's own element
        Owner owner = Owner::shown;
        QList<int> children;
    };

    explicit FakeAXPlatform(QSizeF size = {400, 300}) : m_size(size) {}

    // Ids start at 1, so a parent of 0 means the top level. A parent must be added before its
    // children. Siblings keep the order of the calls, which the tests use to separate listed order
    // from visual order.
    int add(int parent, QRectF frame, const QString& role, std::optional<QString> identifier = {}, std::optional<QString> label = {}) {
        const int id = int(m_elements.size()) + 1;
        m_elements[id] = {frame, role, std::move(identifier), std::move(label), false, Owner::shown, {}};
        (parent ? m_elements[parent].children : m_top).append(id);
        return id;
    }
    // Lets a test change an element after adding it. Use only ids from add(): std::map would
    // create an element for an unknown id, and no parent would list it.
    Element& operator[](int id) { return m_elements[id]; }
    QList<QRectF> rects;

    QSizeF windowSize() const override { return m_size; }
    QList<AXNode> children(AXObject object) const override {
        // Every non-null object is the address of an Element handed out below, which is what makes
        // this cast valid. Null asks for the top level.
        const QList<int>& ids = object ? static_cast<const Element*>(object)->children : m_top;
        QList<AXNode> nodes;
        for (int id : ids) {
            const Element& e = m_elements.at(id);
            nodes.append({&e, e.frame, e.role, e.identifier, e.label, false});
        }
        return nodes;
    }
    Owner owner(AXObject object) const override { return static_cast<const Element*>(object)->owner; }
    std::optional<bool> viewPrivacy(AXObject object) const override { return static_cast<const Element*>(object)->viewPrivate; }
    QList<QRectF> privateRects() const override { return rects; }

private:
    QSizeF m_size;
    std::map<int, Element> m_elements; // nodes keep their address
    QList<int> m_top;
};

struct Anchor {
    QString selector;
    double fx, fy;
};

// Builds a new tree for each point, so nothing read for one point carries over to the next.
Anchor anchorAt(const std::shared_ptr<FakeAXPlatform>& platform, QPointF p) {
    AccessibilityTree tree(platform);
    const AnchorPoint a = tree.point(p, tree.hitPath({p}));
    return {a.selector, a.fx, a.fy};
}

} // namespace

TEST(FeedbackAnchoring, SelectorsAndFractions) {
    struct Case {
        const char* name;
        std::function<void(FakeAXPlatform&)> build;
        QPointF point;
        const char* selector;
        double fx, fy;
    };
    // Frames grow by 0.5 for the hit test, with the right edge excluded: a button from x 10 to 110
    // takes 9.5 and 110.4 but not 110.5. Fractions still use the real frame and are clamped, so
    // 9.5 gives 0 and 110.4 gives 1. If no element is hit, the window is the anchor and its size
    // the divisor: 200 / 400 is 0.5.
    const Case cases[] = {
        {"no element: the whole window", [](FakeAXPlatform& w) { w.add(0, {0, 0, 100, 100}, "group"); },
         {200, 150}, "window", 0.5, 0.5},
        {"0.5 left of the frame counts", [](FakeAXPlatform& w) { w.add(0, {10, 10, 100, 50}, "button"); },
         {9.5, 20}, "button", 0, 0.2},
        {"just inside the grown right edge", [](FakeAXPlatform& w) { w.add(0, {10, 10, 100, 50}, "button"); },
         {110.4, 35}, "button", 1, 0.5},
        {"0.5 past the right edge does not", [](FakeAXPlatform& w) { w.add(0, {10, 10, 100, 50}, "button"); },
         {110.5, 35}, "window", 110.5 / 400, 35.0 / 300},
        {"equal areas: the earlier sibling", [](FakeAXPlatform& w) {
             w.add(0, {0, 0, 100, 100}, "button", {}, QStringLiteral("First"));
             w.add(0, {0, 0, 100, 100}, "button", {}, QStringLiteral("Second"));
         }, {50, 50}, "button \"First\"", 0.5, 0.5},
        {"the smaller element wins", [](FakeAXPlatform& w) {
             // Small has an area of 400 against 40000, so it wins although it is listed later.
             w.add(0, {0, 0, 200, 200}, "button", {}, QStringLiteral("Big"));
             w.add(0, {40, 40, 20, 20}, "button", {}, QStringLiteral("Small"));
         }, {50, 50}, "button \"Small\"", 0.5, 0.5},
        {"an identified innermost element is the whole selector", [](FakeAXPlatform& w) {
             // An identifier on the hit element makes the path above it unnecessary, so neither
             // "#settings" nor the list appears.
             const int g = w.add(0, {0, 0, 300, 200}, "group", QStringLiteral("settings"));
             const int l = w.add(g, {10, 10, 200, 150}, "list", {}, QStringLiteral("Items"));
             w.add(l, {20, 20, 50, 20}, "button", QStringLiteral("save"), QStringLiteral("Save"));
         }, {30, 30}, "#save", 0.2, 0.5},
        {"below an identified container: its segment, then the rest", [](FakeAXPlatform& w) {
             const int g = w.add(0, {0, 0, 300, 200}, "group", QStringLiteral("settings"));
             // This group has neither identifier nor label, so it gets no segment in the selector.
             const int inner = w.add(g, {0, 0, 250, 150}, "group");
             w.add(inner, {20, 20, 50, 20}, "button", {}, QStringLiteral("Save"));
         }, {45, 30}, "#settings > button \"Save\"", 0.5, 0.5},
        {"labels are escaped on one line", [](FakeAXPlatform& w) {
             // The line break becomes a space, and quotes and backslashes each get a backslash in
             // front.
             w.add(0, {0, 0, 100, 40}, "button", {}, QStringLiteral("Say \"hi\"\nC:\\temp"));
         }, {50, 20}, "button \"Say \\\"hi\\\" C:\\\\temp\"", 0.5, 0.5},
        {"an 80-character label is cut to 59 units and an ellipsis", [](FakeAXPlatform& w) {
             w.add(0, {0, 0, 100, 40}, "checkBox", {}, QString(80, QLatin1Char('L')));
         }, {50, 20}, nullptr, 0.5, 0.5},
        {"text fields never show their label", [](FakeAXPlatform& w) {
             w.add(0, {0, 0, 100, 40}, "textField", {}, QStringLiteral("Name"));
         }, {50, 20}, "textField", 0.5, 0.5},
        {"a private view's element keeps only its role", [](FakeAXPlatform& w) {
             const int form = w.add(0, {0, 0, 300, 200}, "group", {}, QStringLiteral("Form"));
             const int secret = w.add(form, {0, 0, 200, 100}, "group", {}, QStringLiteral("Secret"));
             // Privacy passes down: the field's own flag is false, yet it loses its identifier and
             // label. The private group loses its label too and drops out as a plain group, while
             // Form, outside it, keeps its name.
             w[secret].viewPrivate = true;
             w.add(secret, {10, 10, 100, 30}, "secureTextField", QStringLiteral("password"), QStringLiteral("Password"));
         }, {60, 25}, "group \"Form\" > secureTextField", 0.5, 0.5},
        {"half under private rectangles: anonymous", [](FakeAXPlatform& w) {
             w.add(0, {0, 0, 100, 40}, "button", QStringLiteral("half"), QStringLiteral("Half"));
             // Covers 2000 of the button's 4000 square units. The point at x 75 lies outside the
             // rectangle, so it is the covered share of the element that counts.
             w.rects = {{0, 0, 50, 40}};
         }, {75, 20}, "button", 0.75, 0.5},
        {"a label touching a private rectangle is not used", [](FakeAXPlatform& w) {
             w.add(0, {0, 0, 100, 40}, "button", {}, QStringLiteral("Near"));
             // Overlaps only the corner from x 90 to 100 and y 0 to 10. That is far less than
             // half, but enough to drop the label.
             w.rects = {{90, 0, 20, 10}};
         }, {20, 20}, "button", 0.2, 0.5},
        {"no owning view: anonymous", [](FakeAXPlatform& w) {
             const int b = w.add(0, {0, 0, 100, 40}, "button", QStringLiteral("orphan"), QStringLiteral("Orphan"));
             w[b].owner = AXPlatform::Owner::none;
         }, {20, 20}, "button", 0.2, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto platform = std::make_shared<FakeAXPlatform>();
        c.build(*platform);
        const Anchor a = anchorAt(platform, c.point);
        // Null marks the case with the shortened label, whose expected text is built here from 59
        // letters and the ellipsis.
        if (c.selector) EXPECT_EQ(a.selector, QString::fromUtf8(c.selector));
        else EXPECT_EQ(a.selector, QStringLiteral("checkBox \"") + QString(59, QLatin1Char('L')) + QStringLiteral("\u2026\""));
        // Anchors carry four decimals, so the expected value is rounded the same way: 35 / 300
        // becomes 0.1167.
        EXPECT_DOUBLE_EQ(a.fx, std::round(c.fx * 10000) / 10000);
        EXPECT_DOUBLE_EQ(a.fy, std::round(c.fy * 10000) / 10000);
    }
}

TEST(FeedbackAnchoring, PositionsAmongSameRoleSiblings) {
    auto row = std::make_shared<FakeAXPlatform>();
    const int bar = row->add(0, {0, 0, 400, 40}, "toolbar");
    // Button i starts at x 10 + 100 * i, so the point at 50 + 100 * i hits it. Its number must be
    // i + 1, counted from the left and not in the order listed.
    for (int i : {2, 0, 1}) row->add(bar, {10.0 + 100 * i, 5, 80, 30}, "button"); // listed out of visual order
    row->add(bar, {350, 5, 40, 30}, "staticText");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(anchorAt(row, {50.0 + 100 * i, 20}).selector, QStringLiteral("toolbar > button[%1]").arg(i + 1));
    }
    EXPECT_EQ(anchorAt(row, {360, 20}).selector, QStringLiteral("toolbar > staticText")) << "a single one has no position";

    auto column = std::make_shared<FakeAXPlatform>();
    // The group has no name and so no segment, but its buttons are still numbered, here from top
    // to bottom.
    const int stack = column->add(0, {0, 0, 100, 300}, "group");
    for (int i : {1, 0}) column->add(stack, {10, 10.0 + 100 * i, 80, 80}, "button");
    EXPECT_EQ(anchorAt(column, {50, 50}).selector, QStringLiteral("button[1]"));
    EXPECT_EQ(anchorAt(column, {50, 150}).selector, QStringLiteral("button[2]"));

    auto top = std::make_shared<FakeAXPlatform>();
    top->add(0, {0, 0, 50, 50}, "button");
    top->add(0, {60, 0, 50, 50}, "button");
    EXPECT_EQ(anchorAt(top, {70, 10}).selector, QStringLiteral("button")) << "the top of the path gets no position";
}

TEST(FeedbackAnchoring, LongPathsAndFractionEdges) {
    auto deep = std::make_shared<FakeAXPlatform>(QSizeF(1000, 1000));
    int parent = 0;
    // Each group lies inside the one before, and the point (100, 100) is in all eight. The
    // selector drops the outer two, g1 and g2.
    for (int level = 0; level < 8; ++level)
        parent = deep->add(parent, {double(level), double(level), 900.0 - level * 10, 900.0 - level * 10}, "group",
                           {}, QStringLiteral("g%1").arg(level + 1));
    EXPECT_EQ(anchorAt(deep, {100, 100}).selector, QStringLiteral("group \"g3\" > group \"g4\" > group \"g5\" > group \"g6\" > group \"g7\" > group \"g8\""))
        << "without an identifier only the last six segments";

    auto tower = std::make_shared<FakeAXPlatform>(QSizeF(1000, 1000));
    parent = 0;
    // Each level is one unit smaller, so the path leads down through all of them. It must come
    // back with exactly maxDepth nodes.
    for (int level = 0; level < 70; ++level) parent = tower->add(parent, {0, 0, 1000.0 - level, 1000.0 - level}, "group");
    AccessibilityTree tree(tower);
    EXPECT_EQ(tree.hitPath({{10, 10}}).size(), AccessibilityTree::maxDepth);

    // Fractions against a given path: an element without width, points before and beyond it.
    auto flat = std::make_shared<FakeAXPlatform>();
    flat->add(0, {10, 10, 0, 20}, "image");
    flat->add(0, {10, 10, 20, 20}, "image");
    const QList<AXNode> nodes = flat->children(nullptr);
    AccessibilityTree edges(flat);
    // There is no width to divide by, so the middle is used. Vertically, (40 - 10) / 20 is 1.5,
    // which is clamped to 1.
    const AnchorPoint thin = edges.point({5, 40}, {nodes[0]});
    EXPECT_EQ(thin.fx, 0.5) << "no width";
    EXPECT_EQ(thin.fy, 1) << "below the element: clamped";
    // Both fractions would be (5 - 10) / 20, or -0.25, and are clamped to 0.
    const AnchorPoint before = edges.point({5, 5}, {nodes[1]});
    EXPECT_EQ(before.fx, 0);
    EXPECT_EQ(before.fy, 0);
    // (20 / 3) / 20 is a third, which is rounded to 0.3333 before EXPECT_EQ compares it exactly.
    const AnchorPoint third = edges.point({10 + 20.0 / 3, 30}, {nodes[1]});
    EXPECT_EQ(third.fx, 0.3333) << "four decimals";
    EXPECT_EQ(third.fy, 1) << "the far edge";
}
