#pragma once

#include "HaldenCore/UI/Theme/QNTokens.h"

#include "HaldenCore/UI/Modifiers/QNButton.h"

#include <optional>

// A full-width "add" row: plus.circle.fill (14 pt) and the label (13 pt medium), both `QNColors::accent`,
// at the leading edge, padded 16 x 10.
class QNSettingsAddButton : public QNButton {
    Q_OBJECT
public:
    explicit QNSettingsAddButton(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The filled action button: an optional symbol (11 pt) and the label (12 pt medium), padded 12 x 6, on a
// radius-8 fill of the accent (or the standard red when destructive); disabled it takes no clicks, its fill
// drops to 30 % and its text turns `QNColors::textDim`.
class QNSettingsAccentButton : public QNButton {
    Q_OBJECT
public:
    QNSettingsAccentButton(const QString& label, const std::optional<QString>& icon = std::nullopt,
                           bool isDestructive = false, bool isDisabled = false, QWidget* parent = nullptr);

    bool isDestructive() const { return m_isDestructive; }
    void setDisabledLook(bool disabled);
    bool isDisabledLook() const { return !isEnabled(); }
    QColor fillColor() const;
    QColor foregroundColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_icon;
    bool m_isDestructive;
};

// A 28 x 28 square icon button with a hover fill: the pencil ("Edit") or the trash ("Delete").
// A pencil or a trash can. It reads "Edit" or "Delete" and, in a row, the row's name after it ("Edit Terminal"),
// unless it was given a name of its own.
class QNSettingsIconButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { edit, remove };
    explicit QNSettingsIconButton(Kind kind, QWidget* parent = nullptr);

    bool isHovering() const { return m_isHovering; }
    QString symbol() const;
    QColor symbolColor() const;
    QColor currentFill() const;
    QSize sizeHint() const override { return {int(QNLayout::iconSize), int(QNLayout::iconSize)}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString composedName() const;

    Kind m_kind;
    bool m_isHovering = false;
    QString m_givenName; // the name it gave itself last: any other was given from outside and stays
};

class QNSettingsEditButton : public QNSettingsIconButton {
    Q_OBJECT
public:
    explicit QNSettingsEditButton(QWidget* parent = nullptr) : QNSettingsIconButton(Kind::edit, parent) {}
};

class QNSettingsDeleteButton : public QNSettingsIconButton {
    Q_OBJECT
public:
    explicit QNSettingsDeleteButton(QWidget* parent = nullptr) : QNSettingsIconButton(Kind::remove, parent) {}
};

// One entry of an editable list: content, space, optional trailing view and a delete button, padded 16 x 8.
// The delete button emits `deleteRequested` at once, without asking.
class QNSettingsListItem : public QWidget {
    Q_OBJECT
public:
    QNSettingsListItem(QWidget* content, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    QWidget* trailing() const { return m_trailing; }
    QNSettingsDeleteButton* deleteButton() const { return m_delete; }
    // What the entry is called ("Firefox"): its controls read for it ("Edit Firefox", "Delete Firefox", a recorder
    // "Firefox shortcut: Ctrl+Alt+F"). Given again when the entry is renamed.
    void setName(const QString& name);

Q_SIGNALS:
    void deleteRequested();

private:
    QWidget* m_content;
    QWidget* m_trailing;
    QNSettingsDeleteButton* m_delete;
};

// A footnote under a card: 11 pt `QNColors::textDim`, wrapped in full, padded 16 left and right and 4 on top.
class QNSettingsFooterText : public QWidget {
    Q_OBJECT
public:
    explicit QNSettingsFooterText(const QString& text, QWidget* parent = nullptr);
    class QNLabel* label() const { return m_label; }

private:
    class QNLabel* m_label;
};
