#include "HaldenCore/UI/Modifiers/QNAccessibility.h"

#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

namespace {

const char* const standInName = "qnStandInName";

// The menu button reads as a combo box: its row's name, the chosen option's label as its value.
class MenuButtonAccessible : public QAccessibleWidget {
public:
    explicit MenuButtonAccessible(QNMenuButton* button) : QAccessibleWidget(button, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return button()->selectedLabel();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) button()->click();
        else QAccessibleWidget::doAction(action);
    }

private:
    QNMenuButton* button() const { return static_cast<QNMenuButton*>(widget()); }
};

// One segment of a segmented control: a tab a screen reader can read, find selected and press.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentAccessible(QNSegmentedControl* control, int index) : m_control(control), m_index(index) {}

    bool isValid() const override { return m_control && m_index < m_control->options().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_control ? m_control->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_control.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? m_control->options()[m_index].label : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = m_control->segmentRect(m_index).toAlignedRect();
        return {m_control->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = m_control->selectedIndex() == m_index;
        s.disabled = !m_control->isEnabled();
        s.invisible = !m_control->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && isValid()) m_control->click(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QNSegmentedControl> m_control;
    int m_index;
};

// The segmented control reads as a tab list: its name, the chosen segment's label as its value, a tab per segment.
class SegmentedAccessible : public QAccessibleWidget {
public:
    explicit SegmentedAccessible(QNSegmentedControl* control) : QAccessibleWidget(control, QAccessible::PageTabList) {}
    ~SegmentedAccessible() override {
        for (QAccessible::Id id : std::as_const(m_segments)) QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Value) return QAccessibleWidget::text(t);
        const int selected = control()->selectedIndex();
        return selected < 0 ? QString() : control()->options()[selected].label;
    }
    int childCount() const override { return int(control()->options().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        while (m_segments.size() <= index) {
            QAccessibleInterface* segment = new SegmentAccessible(control(), int(m_segments.size()));
            m_segments << QAccessible::registerAccessibleInterface(segment);
        }
        return QAccessible::accessibleInterface(m_segments[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < m_segments.size(); ++i)
            if (QAccessible::accessibleInterface(m_segments[i]) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPointF at = control()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (control()->segmentRect(i).contains(at)) return child(i);
        return nullptr;
    }

private:
    QNSegmentedControl* control() const { return static_cast<QNSegmentedControl*>(widget()); }
    mutable QList<QAccessible::Id> m_segments;
};

// Asked first with the object's own class name, so subclasses (the dropdown) are found too.
QAccessibleInterface* kitFactory(const QString&, QObject* object) {
    if (auto* menu = qobject_cast<QNMenuButton*>(object)) return new MenuButtonAccessible(menu);
    if (auto* tabs = qobject_cast<QNSegmentedControl*>(object)) return new SegmentedAccessible(tabs);
    return nullptr;
}

bool hasOwnName(const QWidget* w) {
    const QString name = w->accessibleName();
    if (!name.isEmpty()) return name != w->property(standInName).toString();
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    return button && !button->text().isEmpty(); // a button reads its text
}

} // namespace

namespace QNAccessibility {

void install() {
    static const bool installed = (QAccessible::installFactory(kitFactory), true);
    (void)installed;
}

void nameControls(QWidget* area, const QString& name, const QString& description) {
    if (!area || name.isEmpty()) return;
    QList<QWidget*> controls{area};
    controls += area->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(controls)) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        if (!hasOwnName(w)) {
            w->setAccessibleName(name);
            w->setProperty(standInName, QVariant());
        }
        if (!description.isEmpty() && w->accessibleDescription().isEmpty()) w->setAccessibleDescription(description);
    }
}

void nameUnlessNamed(QWidget* control, const QString& name) {
    const QString current = control->accessibleName();
    if (!current.isEmpty() && current != control->property(standInName).toString()) return;
    control->setAccessibleName(name);
    control->setProperty(standInName, name);
}

void announceValue(QWidget* control, const QString& value) {
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(control, value);
    QAccessible::updateAccessibility(&event);
}

} // namespace QNAccessibility
