#include "HaldenCore/UI/Modifiers/QNAccessibility.h"

#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const char* const standInName = "qnStandInName";

// What an option of each choice control is: the chosen one, where it is drawn (global; empty when only its own
// menu window shows it), whether it is on screen, and choosing it.
int chosenIndex(const QNSegmentedControl& c) { return c.selectedIndex(); }
int chosenIndex(const QNMenuButton& b) { return QNOptions::firstMatch(b.options(), b.selection()); }
QRect optionRect(const QNSegmentedControl& c, int i) {
    const QRect r = c.segmentRect(i).toAlignedRect();
    return {c.mapToGlobal(r.topLeft()), r.size()};
}
QRect optionRect(const QNMenuButton&, int) { return {}; }
bool optionShown(const QNSegmentedControl& c) { return c.isVisible(); }
bool optionShown(const QNMenuButton&) { return false; } // the open menu is a window that reads for itself
void chooseOption(QNSegmentedControl& c, int i) { c.click(i); }
void chooseOption(QNMenuButton& b, int i) { b.choose(i); }

// Interfaces of the parts of a control that are no widgets (segments, options), made on first request, registered
// with Qt and deleted with their owner.
class Parts {
public:
    Parts() = default;
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
    ~Parts() {
        for (QAccessible::Id id : std::as_const(m_ids)) QAccessible::deleteAccessibleInterface(id);
    }
    QAccessibleInterface* at(int index, const std::function<QAccessibleInterface*(int)>& make) const {
        if (index < 0) return nullptr;
        while (m_ids.size() <= index) m_ids << QAccessible::registerAccessibleInterface(make(int(m_ids.size())));
        return QAccessible::accessibleInterface(m_ids[index]);
    }
    int indexOf(const QAccessibleInterface* part) const {
        for (int i = 0; i < m_ids.size(); ++i)
            if (QAccessible::accessibleInterface(m_ids[i]) == part) return i;
        return -1;
    }

private:
    mutable QList<QAccessible::Id> m_ids;
};

// One option of a choice control: a segment, or an entry of a menu button's list. A screen reader reads its label,
// finds it selected while it is the choice, and presses it to choose it.
template <class Control>
class OptionAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    OptionAccessible(Control* control, QAccessible::Id parent, QAccessible::Role role, int index)
        : m_control(control), m_parent(parent), m_role(role), m_index(index) {}

    bool isValid() const override { return m_control && m_index < m_control->options().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_control ? m_control->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::accessibleInterface(m_parent); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? m_control->options()[m_index].label : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return isValid() ? optionRect(*m_control, m_index) : QRect(); }
    QAccessible::Role role() const override { return m_role; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = chosenIndex(*m_control) == m_index;
        s.disabled = !m_control->isEnabled();
        s.invisible = !optionShown(*m_control);
        s.offscreen = s.invisible;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && isValid() && m_control->isEnabled()) chooseOption(*m_control, m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<Control> m_control;
    QAccessible::Id m_parent;
    QAccessible::Role m_role;
    int m_index;
};

// The list a menu button's menu shows, one entry per option, the chosen one selected: what a screen reader looks
// for under a combo box. Off screen while the menu is closed.
class OptionListAccessible : public QAccessibleInterface {
public:
    explicit OptionListAccessible(QNMenuButton* button) : m_button(button) {}

    bool isValid() const override { return m_button; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_button ? m_button->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_button.data()); }
    int childCount() const override { return m_button ? int(m_button->options().size()) : 0; }
    QAccessibleInterface* child(int index) const override {
        if (index >= childCount()) return nullptr;
        const QAccessible::Id self = QAccessible::uniqueId(const_cast<OptionListAccessible*>(this));
        return m_entries.at(index, [&](int i) {
            return new OptionAccessible<QNMenuButton>(m_button.data(), self, QAccessible::ListItem, i);
        });
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_entries.indexOf(child); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::List; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invalid = !m_button;
        s.invisible = true;
        s.offscreen = true;
        return s;
    }

private:
    QPointer<QNMenuButton> m_button;
    Parts m_entries;
};

// The menu button reads as a combo box: its row's name, the chosen option's label as its value and its text, and
// the list of options with the chosen one selected. The text and the list are what reach the desktop's
// accessibility bus; the value alone does not.
class MenuButtonAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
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
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? m_list.at(0, [this](int) { return new OptionListAccessible(button()); }) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_list.indexOf(child); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) button()->click();
        else QAccessibleWidget::doAction(action);
    }

    // The chosen label as read-only text.
    QString text(int start, int end) const override {
        const QString label = button()->selectedLabel();
        start = std::clamp(start, 0, int(label.size()));
        end = std::clamp(end, start, int(label.size()));
        return label.mid(start, end - start);
    }
    int characterCount() const override { return int(button()->selectedLabel().size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QNMenuButton* button() const { return static_cast<QNMenuButton*>(widget()); }
    Parts m_list;
};

// The segmented control reads as a tab list: its name, the chosen segment's label as its value, a tab per segment.
class SegmentedAccessible : public QAccessibleWidget {
public:
    explicit SegmentedAccessible(QNSegmentedControl* control) : QAccessibleWidget(control, QAccessible::PageTabList) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Value) return QAccessibleWidget::text(t);
        const int selected = control()->selectedIndex();
        return selected < 0 ? QString() : control()->options()[selected].label;
    }
    int childCount() const override { return int(control()->options().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index >= childCount()) return nullptr;
        const QAccessible::Id self = QAccessible::uniqueId(const_cast<SegmentedAccessible*>(this));
        return m_segments.at(index, [&](int i) {
            return new OptionAccessible<QNSegmentedControl>(control(), self, QAccessible::PageTab, i);
        });
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_segments.indexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPointF at = control()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (control()->segmentRect(i).contains(at)) return child(i);
        return nullptr;
    }

private:
    QNSegmentedControl* control() const { return static_cast<QNSegmentedControl*>(widget()); }
    Parts m_segments;
};

// The slider reads as one: its value as a number (what the bus carries) and as text ("1.5 s"), its range and step;
// a value set from outside moves it as a drag would (the row snaps and stores it).
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(QNSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? slider()->valueText() : QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok && std::isfinite(v) && slider()->isEnabled()) Q_EMIT slider()->moved(std::clamp(v, slider()->lower(), slider()->upper()));
    }
    QVariant maximumValue() const override { return slider()->upper(); }
    QVariant minimumValue() const override { return slider()->lower(); }
    QVariant minimumStepSize() const override { return slider()->step(); }

private:
    QNSlider* slider() const { return static_cast<QNSlider*>(widget()); }
};

// Asked first with the object's own class name, so subclasses (the dropdown) are found too.
QAccessibleInterface* kitFactory(const QString&, QObject* object) {
    if (auto* menu = qobject_cast<QNMenuButton*>(object)) return new MenuButtonAccessible(menu);
    if (auto* tabs = qobject_cast<QNSegmentedControl*>(object)) return new SegmentedAccessible(tabs);
    if (auto* slider = qobject_cast<QNSlider*>(object)) return new SliderAccessible(slider);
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

QString rowName(const QWidget* control) { return control->property(rowNameProperty).toString(); }

void nameControls(QWidget* area, const QString& name, const QString& description) {
    if (!area || name.isEmpty()) return;
    QList<QWidget*> controls{area};
    controls += area->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(controls)) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        if (rowName(w) != name) w->setProperty(rowNameProperty, name); // the control hears it (DynamicPropertyChange)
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
