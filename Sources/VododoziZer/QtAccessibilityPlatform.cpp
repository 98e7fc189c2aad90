/*
 * Answers questions about a Qt window's accessibility tree: its size, the nodes below an object,
 * whether an object lies in a private widget, and which areas are private. Objects cross the
 * interface as untyped pointers that are QAccessibleInterface pointers underneath; children()
 * hands them out in its nodes, and the other methods cast them back. A null object means the
 * window itself in children(), but nothing in owner() and viewPrivacy(). The window and the
 * ignored widgets are held weakly, so a destroyed window gives empty answers.
 */
#include "VododoziZer/AccessibilityTree.h"

#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace VododoziZer {

namespace {

// Valid just for pointers taken from this platform's nodes, and while Qt still keeps the
// interface; the cast itself checks nothing.
QAccessibleInterface* interfaceOf(AXObject object) {
    return static_cast<QAccessibleInterface*>(const_cast<void*>(object));
}

QString roleWord(QAccessibleInterface* iface) {
    switch (iface->role()) {
    case QAccessible::PushButton: return QStringLiteral("button");
    case QAccessible::CheckBox: return QStringLiteral("checkBox");
    case QAccessible::RadioButton: return QStringLiteral("radioButton");
    case QAccessible::StaticText: return QStringLiteral("staticText");
    case QAccessible::EditableText: {
        // Null for an editor that is not a QLineEdit, which then goes straight to the multi-line
        // test.
        const auto* edit = qobject_cast<const QLineEdit*>(iface->object());
        if (edit && Privacy::isSecureField(edit)) return QStringLiteral("secureTextField");
        return iface->state().multiLine ? QStringLiteral("textArea") : QStringLiteral("textField");
    }
    case QAccessible::ComboBox: return QStringLiteral("popUpButton");
    case QAccessible::List: return QStringLiteral("list");
    case QAccessible::ListItem:
    case QAccessible::Cell: return QStringLiteral("cell");
    case QAccessible::Row: return QStringLiteral("row");
    case QAccessible::Table: return QStringLiteral("table");
    case QAccessible::Slider: return QStringLiteral("slider");
    case QAccessible::ScrollBar: return QStringLiteral("scrollBar");
    case QAccessible::Grouping:
    case QAccessible::Pane:
    case QAccessible::Client: return QStringLiteral("group");
    case QAccessible::PageTabList: return QStringLiteral("tabGroup");
    case QAccessible::ToolBar: return QStringLiteral("toolbar");
    case QAccessible::Graphic: return QStringLiteral("image");
    case QAccessible::Link: return QStringLiteral("link");
    case QAccessible::ProgressBar: return QStringLiteral("progressIndicator");
    default: return QStringLiteral("unknown");
    }
}

// Blankness is tested on a trimmed copy, but the text comes back as it was: "  OK " keeps its
// spaces, "   " gives none.
std::optional<QString> nonBlank(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

// Object names are the identifiers; Qt's own ("qt_scrollarea_viewport", …) name nothing of the interface.
std::optional<QString> identifierOf(const QWidget* widget) {
    const QString name = widget->objectName();
    if (name.startsWith(QLatin1String("qt_"))) return std::nullopt;
    return nonBlank(name);
}

// The widget whose own interface this is; none for sub-elements such as list items.
QWidget* ownWidget(QAccessibleInterface* iface) {
    auto* widget = qobject_cast<QWidget*>(iface->object());
    // Qt hands out one cached interface per widget, so a sub-element that names its view's widget
    // as its object fails this comparison.
    if (!widget || QAccessible::queryAccessibleInterface(widget) != iface) return nullptr;
    return widget;
}

class QtAXPlatform : public AXPlatform {
public:
    QtAXPlatform(QWidget* window, QList<QWidget*> ignored) : m_window(window) {
        // Null entries are dropped here; widgets destroyed later turn null in the list and are
        // skipped in node().
        for (QWidget* w : ignored)
            if (w) m_ignored.append(w);
    }

    // Without a window this is QSizeF's invalid default, -1 by -1, not 0 by 0.
    QSizeF windowSize() const override { return m_window ? QSizeF(m_window->size()) : QSizeF(); }

    QList<AXNode> children(AXObject object) const override {
        if (!m_window) return {};
        QAccessibleInterface* iface = object ? interfaceOf(object) : QAccessible::queryAccessibleInterface(m_window.data());
        if (!iface || !iface->isValid()) return {};
        QList<AXNode> nodes;
        // Limits the children looked at, not the nodes returned: of 800 children the first 500 are
        // examined, and those node() rejects still count.
        const int count = std::min(iface->childCount(), 500);
        for (int i = 0; i < count; ++i)
            if (auto n = node(iface->child(i))) nodes.append(*n);
        return nodes;
    }

    Owner owner(AXObject object) const override {
        QAccessibleInterface* iface = object ? interfaceOf(object) : nullptr;
        // The nearest widget on the way up decides, so a list item without one takes the answer of
        // its view. The step limit ends the walk even on a circular parent chain.
        for (int steps = 0; iface && steps < 80; ++steps, iface = iface->parent())
            if (auto* widget = qobject_cast<QWidget*>(iface->object()))
                return Privacy::isPrivate(widget) ? Owner::privateView : Owner::shown;
        return Owner::none;
    }

    std::optional<bool> viewPrivacy(AXObject object) const override {
        if (!object) return std::nullopt;
        QWidget* widget = ownWidget(interfaceOf(object));
        if (!widget) return std::nullopt;
        return Privacy::isPrivate(widget);
    }

    QList<QRectF> privateRects() const override {
        if (!m_window) return {};
        QList<QRectF> rects;
        for (const QRect& r : feedbackPrivateAreas(m_window.data())) rects.append(QRectF(r));
        return rects;
    }

private:
    // A rejected interface takes its subtree with it, because the caller gets no object to descend
    // into.
    std::optional<AXNode> node(QAccessibleInterface* iface) const {
        if (!iface || !iface->isValid()) return std::nullopt;
        if (qobject_cast<const PrivateMarkerView*>(iface->object())) return std::nullopt;
        for (const QPointer<QWidget>& ignored : m_ignored)
            if (ignored && iface->object() == ignored.data()) return std::nullopt;
        if (iface->state().invisible) return std::nullopt;
        QWidget* widget = ownWidget(iface);
        // Also false when an ancestor of the widget is hidden.
        if (widget && !widget->isVisible()) return std::nullopt;
        // With the window's origin at (100, 50) on the screen, a rectangle at (130, 90) becomes a
        // frame at (30, 40).
        const QRect screen = iface->rect();
        // Null means width and height are both 0; a rectangle 0 wide and 20 high still passes.
        if (screen.isNull()) return std::nullopt;
        AXNode n;
        n.object = iface;
        // Screen coordinates to the window's own, once.
        n.frame = QRectF(screen.translated(-m_window->mapToGlobal(QPoint(0, 0))));
        n.role = roleWord(iface);
        if (widget) n.identifier = identifierOf(widget);
        n.label = nonBlank(iface->text(QAccessible::Name));
        if (!n.label) n.label = nonBlank(iface->text(QAccessible::Description));
        return n;
    }

    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_ignored;
};

} // namespace

std::shared_ptr<AXPlatform> qtAccessibilityPlatform(QWidget* window, QList<QWidget*> ignored) {
    return std::make_shared<QtAXPlatform>(window, std::move(ignored));
}

} // namespace VododoziZer
