/*
 * Builds the text inputs of the settings panes: a plain field, a masked field with an optional
 * reveal button, and a multi-line editor under a heading. The text lives in the input widget
 * itself, so getters read it from there and no second copy can drift. Edits travel outwards as
 * each type's own `textEdited`, while the `setText` methods write inwards. The two single-line
 * types build on the settings row and install their control with `setTrailing` once it is set up.
 */
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"

#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

QNSettingsTextField::QNSettingsTextField(const QString& icon, std::optional<QNColorToken> iconColor, const QString& title,
                                         const QString& placeholder, bool isMonospaced, const QString& text,
                                         std::optional<qreal> width, QWidget* parent)
    : QNSettingsRow(icon, iconColor, title, std::nullopt, nullptr, parent), m_field(new QNLineEdit) {
    m_field->setMonospaced(isMonospaced);
    m_field->setPlaceholder(placeholder);
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setText(text);
    m_field->setAccessibleName(title);
    if (width) {
        // The width is rounded to the nearest whole pixel, so 79.6 becomes 80 and not 79.
        m_field->setFixedWidth(int(std::lround(*width)));
    } else {
        // No fixed width: the field shares the free space with the label column.
        m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    setTrailing(m_field);
    // Has to follow `setTrailing`, because a stretch factor can only be set on a widget already in
    // the layout. The label column also has stretch 1, so the two get equal shares. The cast
    // relies on the base row using a QHBoxLayout.
    if (!width) static_cast<QHBoxLayout*>(layout())->setStretchFactor(m_field, 1);
    // QLineEdit emits `textEdited` for typing but not for `setText`, so values set from code are
    // not reported back.
    connect(m_field, &QLineEdit::textEdited, this, &QNSettingsTextField::textEdited);
}

QString QNSettingsTextField::text() const { return m_field->text(); }
void QNSettingsTextField::setText(const QString& text) {
    // Setting a line edit's text moves the cursor to the end and drops the undo history. Without
    // this test, a pane that writes each edit straight back would throw the caret to the end while
    // the user types in the middle.
    if (text != m_field->text()) m_field->setText(text);
}

QNSettingsSecureField::QNSettingsSecureField(const QString& icon, std::optional<QNColorToken> iconColor,
                                             const QString& title, const QString& placeholder, const QString& text,
                                             bool showToggle, QWidget* parent)
    : QNSettingsRow(icon, iconColor, title, std::nullopt, nullptr, parent), m_field(new QNLineEdit) {
    auto* trailing = new QWidget;
    auto* stack = new QHBoxLayout(trailing);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    m_field->setMonospaced(true);
    m_field->setPlaceholder(placeholder);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setText(text);
    m_field->setAccessibleName(title);
    // Set once and not touched by `toggleVisible`, so the field keeps its private mark while the
    // secret is shown.
    feedbackPrivate(m_field, true);
    stack->addWidget(m_field);
    if (showToggle) {
        auto* reveal = new QNSymbolButton(revealSymbol(), 11, QNColors::textMuted);
        m_reveal = reveal;
        // Named here, before `setTrailing`, so the button keeps its own name and is not read by
        // the row title alone.
        reveal->setAccessibleName(revealName());
        stack->addWidget(reveal);
        connect(reveal, &QAbstractButton::clicked, this, &QNSettingsSecureField::toggleVisible);
    }
    setTrailing(trailing);
    connect(m_field, &QLineEdit::textEdited, this, &QNSettingsSecureField::textEdited);
}

QString QNSettingsSecureField::revealSymbol() const { return m_isVisible ? QStringLiteral("eye.slash") : QStringLiteral("eye"); }

QString QNSettingsSecureField::revealName() const {
    return (m_isVisible ? tr("Hide %1") : tr("Show %1")).arg(label()->titleLabel()->text());
}

void QNSettingsSecureField::toggleVisible() {
    // Flipped first, because the echo mode, the symbol and the spoken name below are all derived
    // from it.
    m_isVisible = !m_isVisible;
    m_field->setEchoMode(m_isVisible ? QLineEdit::Normal : QLineEdit::Password);
    if (auto* reveal = qobject_cast<QNSymbolButton*>(m_reveal)) {
        reveal->setSymbol(revealSymbol());
        reveal->setAccessibleName(revealName());
    }
}

// Returns the real text in both echo modes; masking changes what is drawn, not what is stored.
QString QNSettingsSecureField::text() const { return m_field->text(); }
void QNSettingsSecureField::setText(const QString& text) {
    if (text != m_field->text()) m_field->setText(text);
}

QNSettingsTextEditor::QNSettingsTextEditor(const QString& title, const std::optional<QString>& subtitle,
                                           const QString& text, qreal minHeight, QWidget* parent)
    : QWidget(parent), m_title(new QNLabel(title, QNFonts::system(13), QNColors::text)),
      m_editor(new QNTextEditor(minHeight)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(QNLayout::rowH), int(QNLayout::rowV), int(QNLayout::rowH), int(QNLayout::rowV));
    column->setSpacing(8);
    m_title->setWordWrap(true);
    // Title and subtitle get a nested column so they can sit 2 apart while the editor stays 8
    // below them.
    if (subtitle) {
        auto* heading = new QVBoxLayout;
        heading->setSpacing(2);
        heading->addWidget(m_title);
        m_subtitle = new QNLabel(*subtitle, QNFonts::system(11), QNColors::textMuted);
        m_subtitle->setWordWrap(true);
        // An empty subtitle still takes its line.
        m_subtitle->setMinimumHeight(m_subtitle->fontMetrics().height());
        heading->addWidget(m_subtitle);
        column->addLayout(heading);
    } else {
        column->addWidget(m_title);
    }
    column->addWidget(m_editor);
    // Filled before the signal is connected, so the initial text is not reported as an edit.
    m_editor->setText(text);
    m_editor->editor()->setAccessibleName(title);
    connect(m_editor, &QNTextEditor::textEdited, this, &QNSettingsTextEditor::textEdited);
}

QString QNSettingsTextEditor::text() const { return m_editor->text(); }
void QNSettingsTextEditor::setText(const QString& text) { m_editor->setText(text); }
