#include "HaldenCore/UI/Modifiers/QNButton.h"

void QNButton::setText(const QString& text) {
    m_text = text;
    // The escaped form leaves no mnemonic, and Qt's accessible name for it is the text itself.
    QAbstractButton::setText(literal(text));
}

QString QNButton::literal(QString text) { return text.replace(u'&', QStringLiteral("&&")); }
