#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ondel {

// One vocabulary term and the ways the recogniser may hear it.
struct VocabularyTerm {
    QString term;
    QStringList soundsLike;
    bool operator==(const VocabularyTerm&) const = default;
};

// The engine's vocabulary, kept in "vocabulary.json" as {"entries": [{"term", "sounds_like"}]}. A file that does
// not read as one is set aside beside itself and the vocabulary begins empty.
class Vocabulary {
public:
    explicit Vocabulary(QString file);

    const QList<VocabularyTerm>& terms() const { return m_terms; }
    QJsonArray entries() const;
    // Adds the term, or replaces the spellings of the one already there; false when it could not be saved.
    bool add(const VocabularyTerm& term);
    bool remove(const QString& term);

    // Every sounds-like form of each term, and the term in any letter case, becomes the term as written: whole
    // words, case-insensitive, longest form first, terms in list order.
    static QString apply(const QString& text, const QList<VocabularyTerm>& terms);

private:
    bool save();

    QString m_file;
    QList<VocabularyTerm> m_terms;
    bool m_writeBlocked = false;
};

} // namespace ondel
