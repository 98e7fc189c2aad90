#pragma once

#include <QList>
#include <QString>

// One step of a typing plan: type one character, wait, or press Backspace once.
struct TypingOperation {
    enum class Kind { insert, pause, backspace };

    Kind kind = Kind::insert;
    QString text;          // insert: exactly one character (grapheme cluster)
    qint64 milliseconds = 0; // pause: at least 60

    static TypingOperation insert(const QString& text) { return {Kind::insert, text, 0}; }
    static TypingOperation pause(qint64 ms) { return {Kind::pause, {}, ms}; }
    static TypingOperation backspace() { return {Kind::backspace, {}, 0}; }
    bool operator==(const TypingOperation&) const = default;
};
Q_DECLARE_TYPEINFO(TypingOperation, Q_RELOCATABLE_TYPE);

// What the typing simulator plays: after all corrections the typed text equals the input.
struct TypingPlan {
    QList<TypingOperation> operations;
    qint64 estimatedDurationMs = 0; // the sum of the pauses; posting the keys is not counted
    qint64 characterCount = 0;      // grapheme clusters of the input
    qint64 typoCount = 0;           // typo episodes, each one wrong attempt and its correction
    bool operator==(const TypingPlan&) const = default;
};
