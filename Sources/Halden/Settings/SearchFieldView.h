#pragma once

#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QAbstractButton;
class ShortcutRecorderView;

// The settings sidebar's search box: words in a text field and, under it, a key combination in a recorder.
// Both apply at once; the settings view owns the values and is told of every edit.
class SearchFieldView : public QWidget {
    Q_OBJECT
public:
    explicit SearchFieldView(QWidget* parent = nullptr);

    QString query() const;
    void setQuery(const QString& query);
    std::optional<quint16> shortcutKeyCode() const { return m_keyCode; }
    ModifierSet shortcutModifiers() const { return m_modifiers; }
    void setShortcut(std::optional<quint16> keyCode, ModifierSet modifiers);

    QLineEdit* textField() const { return m_field; }
    QAbstractButton* clearButton() const { return m_clear; }
    QAbstractButton* clearShortcutButton() const { return m_clearShortcut; }
    ShortcutRecorderView* recorder() const { return m_recorder; }

Q_SIGNALS:
    void queryEdited(const QString& query);
    void shortcutEdited(std::optional<quint16> keyCode, ModifierSet modifiers);

private:
    QLineEdit* m_field;
    QAbstractButton* m_clear;
    QAbstractButton* m_clearShortcut;
    ShortcutRecorderView* m_recorder;
    QWidget* m_box;
    std::optional<quint16> m_keyCode;
    ModifierSet m_modifiers;
};
