// Every control of every settings pane, walked once: no text gives a control a key ("Save & Test" must not press
// itself on Alt+Space), and a screen reader can name every control that takes the keyboard focus.
#include "EveryPane.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QApplication>

namespace {

// Initialised before main(), so the user defaults are isolated before a test can build a pane; the
// comma expression just gives the call a value to store.
const bool isolated = (isolateUserDefaults(), true);

// Names a widget for a failure message: class, object name if set, then the nearest enclosing
// button that has a text. A QLabel called "dot" inside the button "Test" reads: QLabel#dot in
// "Test".
std::string described(const QWidget* w) {
    QString at = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) at += u'#' + w->objectName();
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (const auto* b = qobject_cast<const QAbstractButton*>(p); b && !b->text().isEmpty()) return (at + " in \"" + b->text() + u'"').toStdString();
    return at.toStdString();
}

// The keys that texts would give their controls: a button's or a tab's "&x", a label's for its buddy.
QStringList mnemonics(const QWidget* pane) {
    // Qt derives a button's shortcut from its text, so "Save & Test" ends up with Alt+Space.
    // Asking for the shortcut also finds one that was set directly.
    QStringList found;
    for (const QAbstractButton* button : pane->findChildren<QAbstractButton*>())
        if (!button->shortcut().isEmpty())
            found << QStringLiteral("%1 \"%2\" takes %3").arg(QString::fromStdString(described(button)), button->text(), button->shortcut().toString());
    // A label without a buddy has no control to pass its key to, so it is not reported.
    for (const QLabel* label : pane->findChildren<QLabel*>())
        if (label->buddy() && !QKeySequence::mnemonic(label->text()).isEmpty())
            found << QStringLiteral("label \"%1\" gives its buddy a key").arg(label->text());
    for (const QTabBar* tabs : pane->findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (!QKeySequence::mnemonic(tabs->tabText(i)).isEmpty()) found << QStringLiteral("tab \"%1\"").arg(tabs->tabText(i));
    for (const QGroupBox* box : pane->findChildren<QGroupBox*>())
        if (!QKeySequence::mnemonic(box->title()).isEmpty()) found << QStringLiteral("group \"%1\"").arg(box->title());
    return found;
}

// Types into every empty field, as a user filling in the pane would: some buttons change their text then
// (a typed token turns "Test" into "Save & Test").
void typeIntoEveryEmptyField(QWidget* pane) {
    // The fields are collected before typing starts. Typing can make a pane rebuild itself and
    // delete some of them, and a QPointer then turns null instead of dangling.
    QList<QPointer<QLineEdit>> fields;
    for (QLineEdit* field : pane->findChildren<QLineEdit*>())
        if (field->isVisibleTo(pane) && field->isEnabled() && !field->isReadOnly() && field->text().isEmpty()) fields << field;
    for (const QPointer<QLineEdit>& field : fields)
        if (field) QTest::keyClicks(field, QStringLiteral("ab"));
    // Lets queued updates run, so the next walk sees the changed texts.
    QCoreApplication::processEvents();
}

// Focus by mouse click alone does not count, nor does a disabled control.
bool takesFocus(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled(); }

// A widget without an accessible interface yields an empty text and so is reported as having no
// name.
QString accessibleText(QWidget* w, QAccessible::Text kind) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
    return accessible ? accessible->text(kind) : QString();
}

// Focusable controls a screen reader would announce without a name, choices it cannot read the chosen option
// of, and fields whose painted placeholder it never hears.
QStringList unnamed(const QWidget* pane) {
    QStringList found;
    for (QWidget* w : pane->findChildren<QWidget*>()) {
        if (!takesFocus(w)) continue;
        const QString at = QString::fromStdString(described(w));
        if (accessibleText(w, QAccessible::Name).trimmed().isEmpty()) found << at + QStringLiteral(" has no name");
        if (const auto* menu = qobject_cast<QNMenuButton*>(w); menu && accessibleText(w, QAccessible::Value) != menu->selectedLabel())
            found << at + QStringLiteral(" does not tell its choice \"%1\"").arg(menu->selectedLabel());
        // The placeholder may be told either as the name or as the description; it is reported
        // when neither matches.
        if (const auto* field = qobject_cast<QNLineEdit*>(w); field && !field->placeholder().isEmpty() &&
            accessibleText(w, QAccessible::Name) != field->placeholder() && accessibleText(w, QAccessible::Description) != field->placeholder())
            found << at + QStringLiteral(" hides its placeholder \"%1\"").arg(field->placeholder());
        if (auto* tabs = qobject_cast<QNSegmentedControl*>(w)) {
            // A negative index means no segment is chosen. The value is then not compared, and the
            // loop below expects the segments to be unselected, as i == selected cannot hold.
            const int selected = tabs->selectedIndex();
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
            if (selected >= 0 && accessibleText(w, QAccessible::Value) != tabs->options()[selected].label)
                found << at + QStringLiteral(" does not tell its choice");
            // The counts must agree before children and options are compared by index; otherwise
            // child(i) might not exist.
            if (accessible->childCount() != tabs->options().size()) {
                found << at + QStringLiteral(" has no segment a screen reader can reach");
            } else {
                for (int i = 0; i < tabs->options().size(); ++i)
                    if (accessible->child(i)->text(QAccessible::Name) != tabs->options()[i].label ||
                        accessible->child(i)->state().selected != (i == selected))
                        found << at + QStringLiteral(" segment %1 is not \"%2\"").arg(i).arg(tabs->options()[i].label);
            }
        }
    }
    return found;
}

// A non-fatal check, so one bad pane does not stop the walk and its findings appear together.
void expectNone(const QStringList& found, const std::string& where) {
    EXPECT_TRUE(found.isEmpty()) << where << ":\n  " << found.join(QStringLiteral("\n  ")).toStdString();
}

// Walks the view twice, since filling in fields can change texts and enable buttons that the first
// walk skipped. The view is left with the typed "ab" in its fields.
void expectPlainAndNamed(QWidget* view, const std::string& where) {
    expectNone(mnemonics(view), where);
    expectNone(unnamed(view), where);
    typeIntoEveryEmptyField(view);
    expectNone(mnemonics(view), where + ", fields filled in");
    expectNone(unnamed(view), where + ", fields filled in");
}

TEST(PaneControls, NoTextGivesAControlAKeyAndEveryFocusableControlIsNamed) {
    EveryPane panes;
    // A set, so a section with several views counts once; comparing its size with allCases() shows
    // that no section was left out.
    QSet<QString> walked;
    panes.forEachView([&](SettingsSection section, const std::string& where, QWidget* view) {
        walked.insert(SettingsSections::rawValue(section));
        expectPlainAndNamed(view, where);
    });
    EXPECT_EQ(walked.size(), SettingsSections::allCases().size());
}

} // namespace
