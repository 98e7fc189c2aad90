// The settings window as a screen reader walks it, through the accessible interfaces alone: every combo box that
// shows tells its choice in the forms the desktop's accessibility bus carries (its text, the selected entry of its
// list), and every control that takes the focus has a name that says what it sets.
#include "EveryPane.h"
#include "Halden/Settings/SearchFieldView.h"
#include "Halden/Settings/SettingsView.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace {

const bool isolated = (isolateUserDefaults(), true);

// Accessibility on, as with a screen reader running: the controls then also send their change events.
struct ActiveAccessibility {
    ActiveAccessibility() { QAccessible::setActive(true); }
    ~ActiveAccessibility() { QAccessible::setActive(false); }
};

// Every showing interface below `root`, depth first.
void walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit, int depth = 0) {
    if (!root || depth > 64 || root->state().invisible) return;
    visit(root);
    for (int i = 0; i < root->childCount(); ++i) walk(root->child(i), visit, depth + 1);
}

// The descendants of `combo` in the selected state, by name.
QStringList selectedEntries(QAccessibleInterface* combo) {
    QStringList out;
    std::function<void(QAccessibleInterface*, int)> look = [&](QAccessibleInterface* node, int depth) {
        for (int i = 0; node && depth < 4 && i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (!child) continue;
            if (child->state().selected) out << child->text(QAccessible::Name);
            look(child, depth + 1);
        }
    };
    look(combo, 0);
    return out;
}

// What the control shows as chosen.
std::optional<QString> shownChoice(QObject* object) {
    if (auto* menu = qobject_cast<QNMenuButton*>(object)) return menu->selectedLabel();
    if (auto* box = qobject_cast<QComboBox*>(object)) return box->currentText();
    return std::nullopt;
}

QString textOf(QAccessibleInterface* a) {
    QAccessibleTextInterface* text = a->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("(no text)");
}

// The combo boxes showing in `view`, by name, and what is wrong with how each tells its choice.
struct Combos {
    QStringList names;
    QStringList faults;

    void check(QWidget* view) {
        walk(QAccessible::queryAccessibleInterface(view), [&](QAccessibleInterface* a) {
            if (a->role() != QAccessible::ComboBox) return;
            const QString name = a->text(QAccessible::Name);
            const QString at = QStringLiteral("combo box \"%1\" (%2)").arg(name, QString::fromLatin1(a->object()->metaObject()->className()));
            names << name;
            const std::optional<QString> choice = shownChoice(a->object());
            if (name.trimmed().isEmpty()) faults << at + QStringLiteral(" has no name");
            if (!choice) {
                faults << at + QStringLiteral(" is no control the walk knows");
                return;
            }
            if (a->text(QAccessible::Value) != *choice) faults << at + QStringLiteral(" has the value \"%1\"").arg(a->text(QAccessible::Value));
            if (textOf(a) != *choice) faults << at + QStringLiteral(" reads \"%1\"").arg(textOf(a));
            const QStringList selected = selectedEntries(a);
            const QStringList expected = choice->isEmpty() ? QStringList() : QStringList{*choice};
            if (selected != expected) faults << at + QStringLiteral(" has the selected entries [%1]").arg(selected.join(QStringLiteral(", ")));
        });
    }
};

TEST(AccessibilityWalk, EveryComboBoxOfEverySettingsPaneTellsItsChoice) {
    ActiveAccessibility accessibility;
    EveryPane panes;
    QSet<QString> walked;
    QMap<QString, QStringList> found;
    panes.forEachView([&](SettingsSection section, const std::string& where, QWidget* view) {
        walked.insert(SettingsSections::rawValue(section));
        Combos combos;
        combos.check(view);
        found[SettingsSections::rawValue(section)] += combos.names;
        EXPECT_TRUE(combos.faults.isEmpty()) << where << ":\n  " << combos.faults.join(QStringLiteral("\n  ")).toStdString();
    });
    EXPECT_EQ(walked.size(), SettingsSections::allCases().size());
    // The ones a screen reader was found to miss are among those walked.
    EXPECT_TRUE(found["general"].contains("Browser")) << found["general"].join(", ").toStdString();
    for (const char* name : {"Search Files After", "Decimal Separator"})
        EXPECT_TRUE(found["search"].contains(name)) << name << " in " << found["search"].join(", ").toStdString();
}

// What is wrong with the names of the controls below `root` that take the focus: a control without a name, two of a
// role that share one (the Terminal and Editor rows' pencils were both "Edit", every site's recorder "Click to
// record"), an icon button that reads a bare "Edit" or "Delete", a recorder that does not say what it records before
// its combination. `recorders` counts the recorders seen.
QStringList namingFaults(QWidget* root, int* recorders) {
    QMap<std::pair<QString, int>, int> uses;
    QStringList faults;
    walk(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface* a) {
        if (!a->state().focusable) return;
        const QString name = a->text(QAccessible::Name);
        const QString at = QStringLiteral("\"%1\" (%2)").arg(name, a->object() ? QString::fromLatin1(a->object()->metaObject()->className())
                                                                                  : QStringLiteral("a part"));
        if (name.trimmed().isEmpty()) faults << at + QStringLiteral(" has no name");
        if (++uses[{name, int(a->role())}] == 2) faults << at + QStringLiteral(" names more than one control");
        if (name == QLatin1String("Edit") || name == QLatin1String("Delete")) faults << at + QStringLiteral(" does not say what it edits");
        if (auto* recorder = qobject_cast<ShortcutRecorderView*>(a->object())) {
            ++*recorders;
            if (!name.endsWith(QStringLiteral(": ") + recorder->text())) faults << at + QStringLiteral(" does not say what it records");
        }
    });
    return faults;
}

// Every control of every settings view that takes the focus is named for what it sets.
TEST(AccessibilityWalk, EveryFocusableControlOfEveryPaneIsNamedForWhatItSets) {
    EveryPane panes;
    int recorders = 0;
    panes.forEachView([&](SettingsSection, const std::string& where, QWidget* view) {
        const QStringList faults = namingFaults(view, &recorders);
        EXPECT_TRUE(faults.isEmpty()) << where << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    });
    EXPECT_GT(recorders, 50) << "the walk reached the recorders";
}

// The window's own controls beside the pane: the search field, its recorder, the sidebar.
TEST(AccessibilityWalk, EveryFocusableControlOfTheSettingsWindowIsNamedForWhatItSets) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    SettingsView view(config);
    view.resize(1000, 800);
    view.show();
    QCoreApplication::processEvents();
    int recorders = 0;
    const QStringList faults = namingFaults(&view, &recorders);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
    EXPECT_GT(recorders, 1) << "the search's recorder and the General pane's";
    QAccessibleInterface* search = QAccessible::queryAccessibleInterface(view.searchField()->textField());
    EXPECT_EQ(search->text(QAccessible::Name), QStringLiteral("Search"));
    EXPECT_EQ(search->role(), QAccessible::EditableText);
}

} // namespace
