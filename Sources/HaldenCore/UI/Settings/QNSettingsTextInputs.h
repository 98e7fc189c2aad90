#pragma once

#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <optional>

class QAbstractButton;
class QNLineEdit;
class QNTextEditor;

// A row whose trailing control is a single-line field (12 pt, optionally monospaced, text at the trailing edge,
// placeholder at the leading edge), optionally of a fixed width that includes its padding.
// Every keystroke emits `textEdited`; nothing is trimmed or checked.
class QNSettingsTextField : public QNSettingsRow {
    Q_OBJECT
public:
    QNSettingsTextField(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                        const QString& placeholder, bool isMonospaced, const QString& text,
                        std::optional<qreal> width = std::nullopt, QWidget* parent = nullptr);

    QNLineEdit* field() const { return m_field; }
    QString text() const;
    void setText(const QString& text);

Q_SIGNALS:
    void textEdited(const QString& text);

private:
    QNLineEdit* m_field;
};

// A row with a secret field (12 pt monospaced, masked) and, when `showToggle`, an eye button that shows the
// secret in the clear until pressed again. The field is always private for feedback captures.
class QNSettingsSecureField : public QNSettingsRow {
    Q_OBJECT
public:
    QNSettingsSecureField(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                          const QString& placeholder, const QString& text, bool showToggle, QWidget* parent = nullptr);

    QNLineEdit* field() const { return m_field; }
    QAbstractButton* revealButton() const { return m_reveal; } // null without the toggle
    bool isSecretVisible() const { return m_isVisible; }
    // The symbol the reveal button shows: "eye" while masked, "eye.slash" while shown.
    QString revealSymbol() const;
    // What the reveal button is read as: "Show <title>" while masked, "Hide <title>" while shown.
    QString revealName() const;
    QString text() const;
    void setText(const QString& text);

Q_SIGNALS:
    void textEdited(const QString& text);

private:
    void toggleVisible();

    QNLineEdit* m_field;
    QAbstractButton* m_reveal = nullptr;
    bool m_isVisible = false;
};

// A heading (title, or title over subtitle) above a multi-line editor, padded 16 x 10, spacing 8.
class QNSettingsTextEditor : public QWidget {
    Q_OBJECT
public:
    QNSettingsTextEditor(const QString& title, const std::optional<QString>& subtitle, const QString& text,
                         qreal minHeight, QWidget* parent = nullptr);

    QNTextEditor* editor() const { return m_editor; }
    QNLabel* titleLabel() const { return m_title; }
    QNLabel* subtitleLabel() const { return m_subtitle; } // null without a subtitle
    QString text() const;
    void setText(const QString& text);

Q_SIGNALS:
    void textEdited(const QString& text);

private:
    QNLabel* m_title;
    QNLabel* m_subtitle = nullptr;
    QNTextEditor* m_editor;
};
