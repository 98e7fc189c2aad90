/*
 * Wraps a line edit in a settings row and shortens what the user types before passing it on, so
 * listeners get the same text the field shows.
 */
#include "Halden/Settings/Palette/TriggerField.h"

#include "Halden/Settings/Palette/SearchPaneModel.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"

TriggerField::TriggerField(const QString& label, const QString& systemImage, const QString& text, QWidget* parent)
    : QNSettingsRow(systemImage, std::nullopt, label, std::nullopt, nullptr, parent), m_field(new QNLineEdit) {
    m_field->setMonospaced(true);
    m_field->setFont(QNFonts::monospaced(13));
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFixedWidth(52);
    m_field->setAccessibleName(label);
    m_field->setText(text);
    setTrailing(m_field);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& edited) {
        const QString kept = SearchPaneModel::keptTrigger(edited);
        // QLineEdit emits textEdited for user edits only, so this setText does not run the handler
        // again.
        if (kept != edited) m_field->setText(kept);
        Q_EMIT textEdited(kept);
    });
}

QString TriggerField::text() const { return m_field->text(); }

void TriggerField::setText(const QString& text) {
    // Setting equal text would still move the cursor to the end.
    if (text != m_field->text()) m_field->setText(text);
}
