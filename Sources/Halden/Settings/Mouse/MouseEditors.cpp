/*
 * Two editors that hold a value, keep their controls in step with it and signal edits. DPIField
 * sends typed text and the arrow keys through store and leaves snapping and stepping to
 * DPIFieldLogic. MouseButtonRow derives both menus from the current and the saved action through
 * MouseButtonLogic; a choice replaces the action, refreshes the menus and then signals. setValue
 * and setAction emit no edit signal themselves, so an owner can write a value back without being
 * told of it again.
 */
#include "Halden/Settings/Mouse/MouseEditors.h"

#include "Halden/Settings/Mouse/MouseFieldLogic.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>

// --- DPIField -------------------------------------------------------------------------------------------------------

DPIField::DPIField(const QString& stage, const QString& axis, int value, const QList<int>& values, QWidget* parent)
    : QWidget(parent), m_values(values), m_value(value) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new QNLabel(axis, QNFonts::system(11, QFont::Medium), QNColors::textMuted), 0, Qt::AlignVCenter);
    m_field = new QNLineEdit;
    m_field->setMonospaced(true);
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setFixedWidth(72);
    m_field->setAccessibleName(stage + u' ' + axis + QStringLiteral(" DPI"));
    m_field->setText(display(value));
    // The filter sees key presses before the line edit does, which is what lets Up and Down step
    // the value.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::editingFinished, this, &DPIField::commit);
    row->addWidget(m_field, 0, Qt::AlignVCenter);
}

QString DPIField::display(int value) const {
    // commit reads the text with the same default locale, so what is shown here can be parsed
    // again.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

void DPIField::setValue(int value) {
    m_value = value;
    // Text being typed is not overwritten while the field has the focus. The new value is kept all
    // the same, and a commit that fails to parse then shows it.
    if (!m_field->hasFocus()) m_field->setText(display(value));
}

void DPIField::store(int value) {
    // The comparison has to come before the assignment. The text is rewritten even without a
    // change: with 1600 stored and 1610 typed, snapping gives 1600 again and the field must show
    // that, but no signal is sent.
    const bool changed = value != m_value;
    m_value = value;
    m_field->setText(display(value));
    if (changed) Q_EMIT valueEdited(value);
}

void DPIField::commit() {
    QLocale locale;
    bool ok = false;
    // Parsing in 64 bits lets a number beyond the int range still count as a number and snap to
    // the largest supported value.
    const qlonglong typed = locale.toLongLong(m_field->text().trimmed(), &ok);
    if (!ok) {
        m_field->setText(display(m_value)); // not a number: the value stays
        return;
    }
    // With a non-empty list the result is one of its ints, so the cast loses nothing.
    store(int(DPIFieldLogic::nearest(typed, m_values)));
}

// Steps start from the stored value, not from the text. With 800 stored and an uncommitted "3" in
// the field, Up goes to the next value above 800 and the "3" is replaced.
void DPIField::stepUp() { store(DPIFieldLogic::stepUp(m_value, m_values)); }
void DPIField::stepDown() { store(DPIFieldLogic::stepDown(m_value, m_values)); }

bool DPIField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            key == Qt::Key_Up ? stepUp() : stepDown();
            // The key is used up even at the end of the list, where the step returns the same
            // value and store sends no signal.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- MouseButtonRow -------------------------------------------------------------------------------------------------

MouseButtonRow::MouseButtonRow(int slot, const QString& name, const MouseButtonAction& action,
                               const std::optional<MouseButtonAction>& saved, const QList<MouseButtonAction>& actions,
                               QWidget* parent)
    : QNSettingsRow(MouseButtonLogic::slotSymbol(slot), std::nullopt, name, std::nullopt, nullptr, parent), m_name(name),
      m_actions(actions), m_action(action), m_saved(saved) {
    auto* trailing = new QWidget;
    auto* menus = new QHBoxLayout(trailing);
    menus->setContentsMargins(0, 0, 0, 0);
    menus->setSpacing(8);
    // Both menus start without entries; refreshMenus at the end of the constructor fills them.
    m_actionMenu = new QNDropdown({}, QVariant());
    m_actionMenu->setAccessibleName(name + QStringLiteral(" Action"));
    m_keyMenu = new QNDropdown({}, QVariant());
    m_keyMenu->setAccessibleName(name + QStringLiteral(" Key"));
    menus->addWidget(m_actionMenu);
    menus->addWidget(m_keyMenu);
    setTrailing(trailing);
    connect(m_actionMenu, &QNMenuButton::selectionEdited, this, [this](const QVariant& v) { chooseAction(v.toInt()); });
    connect(m_keyMenu, &QNMenuButton::selectionEdited, this, [this](const QVariant& v) { chooseKey(v.toInt()); });
    refreshMenus();
}

void MouseButtonRow::setAction(const MouseButtonAction& action, const std::optional<MouseButtonAction>& saved) {
    if (action == m_action && saved == m_saved) return;
    m_action = action;
    m_saved = saved;
    refreshMenus();
}

// The action menu's values are option positions; the key menu's are usages.
void MouseButtonRow::refreshMenus() {
    const auto options = MouseButtonLogic::actionOptions(m_actions, m_action, m_saved);
    QList<QNOption> items;
    // Stays -1 when the current action has no entry, for example a plain action that the mouse
    // does not list.
    int selected = -1;
    const MouseButtonLogic::Choice current = MouseButtonLogic::choice(m_action);
    for (qsizetype i = 0; i < options.size(); ++i) {
        items.append({int(i), options[i].label});
        // Choices of the key kind are equal whatever their usage, so any key action selects the
        // "Key…" entry. The first match wins.
        if (selected < 0 && options[i].choice == current) selected = int(i);
    }
    // Menus ask their row to lay out again on every change; unchanged menus are left alone.
    const auto same = [](const QList<QNOption>& a, const QList<QNOption>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const QNOption& x, const QNOption& y) {
                   return x.value == y.value && x.label == y.label;
               });
    };
    if (!same(m_actionMenu->options(), items)) m_actionMenu->setOptions(items);
    if (m_actionMenu->selection() != QVariant(selected)) m_actionMenu->setSelection(selected);
    const bool isKey = m_action.kind() == MouseButtonAction::Kind::key;
    // isVisibleTo tells whether the menu would show once the row does. isVisible would be false
    // for as long as the row itself is hidden, and the comparison would then mislead.
    if (m_keyMenu->isVisibleTo(this) != isKey) m_keyMenu->setVisible(isKey);
    // For other actions the hidden key menu keeps its former entries; they are brought up to date
    // when a key is chosen again.
    if (isKey) {
        QList<QNOption> keys;
        for (const auto& k : MouseButtonLogic::keyOptions(m_action.usage())) keys.append({int(k.usage), k.label});
        if (!same(m_keyMenu->options(), keys)) m_keyMenu->setOptions(keys);
        if (m_keyMenu->selection() != QVariant(int(m_action.usage()))) m_keyMenu->setSelection(int(m_action.usage()));
    }
}

void MouseButtonRow::chooseAction(int index) {
    // The list is built anew from the same three inputs as in refreshMenus, so the position means
    // the same entry. This holds because each change of m_action or m_saved is followed by a
    // refresh.
    const auto options = MouseButtonLogic::actionOptions(m_actions, m_action, m_saved);
    if (index < 0 || index >= options.size()) return;
    const MouseButtonAction next = MouseButtonLogic::choose(options[index].choice, m_action, m_saved);
    // Choosing "Key…" while the action is a key already returns that action, so nothing is
    // signalled.
    if (next == m_action) return;
    m_action = next;
    // The menus are refreshed before the signal, so a receiver that reads the row finds action and
    // menus in agreement.
    refreshMenus();
    Q_EMIT actionEdited(m_action);
}

void MouseButtonRow::chooseKey(int usage) {
    // The menu's values were made from quint8 usages, so narrowing them back is exact.
    const MouseButtonAction next = MouseButtonAction::key(quint8(usage));
    if (next == m_action) return;
    m_action = next;
    refreshMenus();
    Q_EMIT actionEdited(m_action);
}
