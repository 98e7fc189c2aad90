#pragma once

#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include "HaldenCore/UI/Modifiers/QNButton.h"
#include <QVariant>

#include <functional>
#include <optional>

class UserDefaults;
class QVBoxLayout;
class QVariantAnimation;
class QNLineEdit;

// Whether each collapsible section is open, kept in the user defaults as "settings.disclosure.<id>"
// (absent: collapsed). Sections with the same id share one value.
class QNDisclosureStore : public QObject {
    Q_OBJECT
public:
    static QNDisclosureStore& shared();
    explicit QNDisclosureStore(UserDefaults& defaults, QObject* parent = nullptr);

    static QString key(const QString& id);
    bool isExpanded(const QString& id) const;
    void setExpanded(const QString& id, bool expanded);

Q_SIGNALS:
    void expandedChanged(const QString& id, bool expanded);

private:
    UserDefaults& m_defaults;
};

// The clickable header line of a collapsible section: title (13 pt medium) and a chevron that points right
// while closed and down while open, all `QNColors::textMuted`, padded 16 x 4.
class QNDisclosureHeader : public QNButton {
    Q_OBJECT
public:
    QNDisclosureHeader(const QString& title, QWidget* parent = nullptr);
    // 0 closed (pointing right) ... 90 open (pointing down).
    void setChevronAngle(qreal degrees);
    qreal chevronAngle() const { return m_angle; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_angle = 0;
};

// A collapsible section of less-used settings. Its open state lives in the disclosure store under `id`.
class QNSettingsAdvanced : public QWidget {
    Q_OBJECT
public:
    QNSettingsAdvanced(const QString& title, const QString& id, QWidget* content, QNDisclosureStore* store = nullptr,
                       QWidget* parent = nullptr);

    QString id() const { return m_id; }
    bool isExpanded() const;
    // "Expanded" or "Collapsed".
    QString accessibilityValue() const;
    QNDisclosureHeader* header() const { return m_header; }
    QWidget* contentArea() const { return m_contentArea; }
    // Acts as a click on the header.
    void toggle();

private:
    void apply(bool expanded, bool animated);

    QString m_id;
    QNDisclosureStore* m_store;
    QNDisclosureHeader* m_header;
    QWidget* m_contentArea;
    QVariantAnimation* m_chevron;
};

// One option of a choice list. Its value is its identity.
struct QNChoiceOption {
    QVariant value;
    QString title;
    std::optional<QString> description;
    std::optional<QString> eyebrow;
    std::optional<QString> disabledReason; // present: cannot be chosen
};

// A selectable card: optional eyebrow (10 pt semibold accent), title (13 pt medium), a detail line (the disabled
// reason, else the description), and an optional preview at the trailing end. Disabled cards take no clicks and
// show at 40 % opacity.
class QNChoiceCard : public QNButton {
    Q_OBJECT
public:
    QNChoiceCard(const QString& title, const std::optional<QString>& description, const std::optional<QString>& eyebrow,
                 bool isSelected, const std::optional<QString>& disabledReason, QWidget* preview = nullptr,
                 QWidget* parent = nullptr);

    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_isHovering; }
    bool isDisabledOption() const { return m_disabled; }
    // The detail line shown, if any.
    std::optional<QString> detailText() const;
    QWidget* preview() const { return m_preview; }
    QColor currentFill() const;
    QColor currentBorder() const;
    qreal currentBorderWidth() const;

Q_SIGNALS:
    void hoveringChanged(bool hovering);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void setHovering(bool hovering);
    // The look of the card when selected or not (the fill follows the hover state).
    QColor fillFor(bool selected) const;
    QColor borderFor(bool selected) const;
    static qreal borderWidthFor(bool selected);

    bool m_isSelected;
    bool m_disabled;
    bool m_isHovering = false;
    std::optional<QString> m_detail;
    QWidget* m_preview;
    QVariantAnimation* m_selectAnim;
};

// The hover state of the choice card that contains `view` (false outside any card). Previews read it when they
// paint; cards repaint their preview when it changes.
bool qnChoiceCardIsHovered(const QWidget* view);

// A column of choice cards (spacing 8); a click on an enabled card selects its value and emits `selectionEdited`.
class QNChoiceList : public QWidget {
    Q_OBJECT
public:
    using PreviewBuilder = std::function<QWidget*(const QVariant& value)>;
    QNChoiceList(const QVariant& selection, const QList<QNChoiceOption>& options, PreviewBuilder preview = {},
                 QWidget* parent = nullptr);

    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant& selection);
    QList<QNChoiceCard*> cards() const { return m_cards; }

Q_SIGNALS:
    void selectionEdited(const QVariant& selection);

private:
    QVariant m_selection;
    QList<QNChoiceOption> m_options;
    QList<QNChoiceCard*> m_cards;
};

// A row that opens a sub-page: an optional value (13 pt muted, one line) and a chevron at its trailing edge, a
// hover fill inset 4 pt. A click anywhere on it emits `clicked`.
class QNSettingsNavigationRow : public QNButton {
    Q_OBJECT
public:
    QNSettingsNavigationRow(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                            const std::optional<QString>& subtitle, const std::optional<QString>& value,
                            QWidget* parent = nullptr);

    std::optional<QString> value() const { return m_value; }
    void setValue(const std::optional<QString>& value);
    bool isHovering() const { return m_isHovering; }
    QNSettingsRow* row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QNSettingsRow* m_row;
    QNLabel* m_valueLabel;
    std::optional<QString> m_value;
    bool m_isHovering = false;
};

// The row in which a pane edits its palette trigger word: "Palette Trigger" with an 80 pt monospaced field.
class QNSettingsTriggerRow : public QNSettingsRow {
    Q_OBJECT
public:
    QNSettingsTriggerRow(const QString& text, const QString& placeholder, const std::optional<QString>& subtitle,
                         QWidget* parent = nullptr);

    QNLineEdit* field() const { return m_field; }
    QString text() const;
    void setText(const QString& text);

Q_SIGNALS:
    void textEdited(const QString& text);

private:
    QNLineEdit* m_field;
};
