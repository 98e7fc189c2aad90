#pragma once

#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QNLabel;
class QNSettingsAccentButton;
class QNSwitch;
class QAbstractButton;

// The action with which a page closes itself. Calling it runs `action`; by default it does nothing.
struct QNSheetDismissAction {
    std::function<void()> action = [] {};
    void operator()() const {
        if (action) action();
    }
};

// The dismiss action in effect for `view`: the one given to it or its nearest ancestor by the page stack,
// otherwise one that does nothing.
QNSheetDismissAction qnSheetDismiss(const QWidget* view);
// Gives `view` (and everything inside it) a dismiss action.
void qnSetSheetDismiss(QWidget* view, QNSheetDismissAction action);

// The text button of a sheet's footer: label 12 pt medium, padded 14 x 6; plain and muted beside an accent
// button, in the text colour on the glass chrome of the kit's controls when it is the only action.
class QNSheetTextButton : public QNButton {
    Q_OBJECT
public:
    QNSheetTextButton(const QString& label, bool isOnlyAction, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isOnlyAction;
};

// The frame of an editing or choice page: title (15 pt semibold, centred), divider, a scrolling content area
// without scroll indicators (spacing 16, padding 20), and, when there is a save label, a footer with a cancel
// button (Escape) and, when there is a save action, an accent save button (Return when `saveOnReturn`).
class QNSheetView : public QWidget {
    Q_OBJECT
public:
    QNSheetView(const QString& title, const QString& cancelLabel, const std::optional<QString>& saveLabel,
                bool isSaveDisabled, bool saveOnReturn, std::function<void()> onCancel,
                std::function<void()> onSave = {}, QWidget* parent = nullptr);

    // Where the caller puts its content.
    QVBoxLayout* contentLayout() const { return m_content; }
    void addContent(QWidget* widget);
    QScrollArea* scrollArea() const { return m_scroll; }
    QNLabel* titleLabel() const { return m_title; }
    bool hasFooter() const { return m_footer != nullptr; }
    QAbstractButton* cancelButton() const { return m_cancel; }    // null without a footer
    QNSettingsAccentButton* saveButton() const { return m_save; } // null without a save action
    void setSaveDisabled(bool disabled);
    // Whether Return saves; an editor whose content takes Return turns it off while it does.
    void setSaveOnReturn(bool saveOnReturn) { m_saveOnReturn = saveOnReturn; }
    bool savesOnReturn() const { return m_saveOnReturn; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QNLabel* m_title;
    QScrollArea* m_scroll;
    QVBoxLayout* m_content;
    QWidget* m_footer = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QNSettingsAccentButton* m_save = nullptr;
    bool m_saveOnReturn;
    std::function<void()> m_onCancel;
    std::function<void()> m_onSave;
};

// A labelled block: label (12 pt medium), the control, an optional footer (11 pt muted); spacing 6, padded 16 x 10.
class QNSheetField : public QWidget {
    Q_OBJECT
public:
    QNSheetField(const QString& label, const std::optional<QString>& footer, QWidget* content, QWidget* parent = nullptr);
    QNLabel* footerLabel() const { return m_footer; } // null without a footer
    QWidget* control() const { return m_control; }

private:
    QNLabel* m_footer = nullptr;
    QWidget* m_control;
};

// A labelled switch with an optional footer; spacing 4, padded 16 x 10.
class QNSheetToggle : public QWidget {
    Q_OBJECT
public:
    QNSheetToggle(const QString& title, const std::optional<QString>& footer, bool isOn, QWidget* parent = nullptr);
    bool isOn() const;
    void setOn(bool on);
    QNSwitch* toggle() const { return m_switch; }
    QNLabel* footerLabel() const { return m_footer; }

Q_SIGNALS:
    void isOnEdited(bool isOn);

private:
    QNSwitch* m_switch;
    QNLabel* m_footer = nullptr;
};
