#pragma once

#include <QList>
#include <QString>

// One user-perceived character (a grapheme cluster) with the classes the typing code asks about, taken from its
// first code point, and its lower-case form.
struct TypingCharacter {
    QString text;
    QString lower;
    char32_t first = 0;
    bool isLetter = false;
    bool isUppercase = false;
    bool isWhitespace = false;
    // The finger that types the key on a US QWERTY keyboard: 1 to 4 the left hand, 5 to 8 the right, 0 for a
    // character without a key of its own.
    int finger = 0;

    static TypingCharacter of(const QString& cluster);
    // The text's grapheme clusters, in order.
    static QList<TypingCharacter> split(const QString& text);
    bool operator==(const TypingCharacter& other) const { return text == other.text; }
};
Q_DECLARE_TYPEINFO(TypingCharacter, Q_RELOCATABLE_TYPE);
