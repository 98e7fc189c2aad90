#pragma once

#include <QAbstractButton>

// The kit's base for buttons that show a text. The text is shown and read exactly as given: an "&" in it is a
// character, never a key (Qt's own rule would make "Save & Test" press itself on Alt+Space and read it
// "Save  Test"), so no text gives a control a key.
class QNButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

    // These hide QAbstractButton's pair, which takes "&x" for a mnemonic.
    void setText(const QString& text);
    QString text() const { return m_text; }

    // `text` with every "&" doubled: what Qt's mnemonic rule shows and reads as the text itself.
    static QString literal(QString text);

private:
    QString m_text;
};
