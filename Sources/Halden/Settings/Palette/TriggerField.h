#pragma once

#include "HaldenCore/UI/Settings/QNSettingsRow.h"

class QNLineEdit;

// One filter trigger of the Search Palette pane: symbol, label and a 52 pt centred monospaced field. An edit that
// leaves two or more characters keeps only the last one; the text it is shown with stays whole until edited.
class TriggerField : public QNSettingsRow {
    Q_OBJECT
public:
    TriggerField(const QString& label, const QString& systemImage, const QString& text, QWidget* parent = nullptr);

    QNLineEdit* field() const { return m_field; }
    QString text() const;
    // Shows a value changed elsewhere (no edit, so nothing is shortened).
    void setText(const QString& text);

Q_SIGNALS:
    // The kept text after each user edit.
    void textEdited(const QString& text);

private:
    QNLineEdit* m_field;
};
