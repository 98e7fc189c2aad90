#pragma once

#include "Platform/Result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Positions are UTF-16 code units of the scanned text, as QString counts them.
struct KanataRange {
    qint64 location = 0;
    qint64 length = 0;
    qint64 end() const { return location + length; }
    bool operator==(const KanataRange&) const = default;
};

struct KanataToken {
    QString text;
    KanataRange range;
    qint64 line = 0;           // 0-based, counted at line feeds
    bool unterminated = false; // a string token without its closing quote

    bool operator==(const KanataToken&) const = default;
};

// An atom (one token) or a parenthesised group.
struct KanataForm {
    QString name; // an atom's text; a group's first element's text (empty when none or a group)
    QString text; // an atom's text; empty for a group
    KanataRange range;
    QList<KanataForm> children; // a group's elements, head included
    QList<KanataToken> tokens;  // an atom's token, or a group's closing parenthesis
    bool group = false;
};

namespace KanataLexer {
QList<KanataToken> scan(const QString& text);
inline constexpr int maxDepth = 256;
// Top-level forms; an unterminated group, or one nested deeper than maxDepth, and everything after its
// parenthesis yield nothing.
QList<KanataForm> parse(const QList<KanataToken>& tokens);
} // namespace KanataLexer

struct KanataTapHold {
    qint64 tapMilliseconds = 0;
    qint64 holdMilliseconds = 0;
    QString tapAction;
    QString holdAction;
    bool operator==(const KanataTapHold&) const = default;
};

struct KanataTapDance {
    qint64 timeoutMilliseconds = 0;
    QString singleAction;
    QString doubleAction;
    bool operator==(const KanataTapDance&) const = default;
};

struct KanataLayoutError {
    enum class Kind { invalidLayer, missingSource, invalidAction };
    Kind kind = Kind::missingSource;
    QString layer; // invalidLayer only

    QString description() const;
    bool operator==(const KanataLayoutError&) const = default;
};

// A kanata layout text read into layers, keyboard rows and aliases. Immutable; any thread.
class KanataLayout {
public:
    struct Key {
        qint64 index = 0;
        QString source;
        QString action;
        bool operator==(const Key&) const = default;
    };
    struct Row {
        qint64 index = 0;
        QList<Key> keys;
        bool operator==(const Row&) const = default;
    };

    static Result<KanataLayout, KanataLayoutError> parse(const QString& source);

    const QString& source() const { return m_source; }
    const QStringList& layerNames() const { return m_layerNames; }
    const QStringList& aliases() const { return m_aliases; }
    const QList<QStringList>& sourceRows() const { return m_sourceRows; }
    const QHash<QString, QList<KanataToken>>& layerActions() const { return m_layerActions; }
    const QHash<QString, QString>& aliasDefinitions() const { return m_aliasDefinitions; }

    QString resolvedAction(const QString& action) const;
    std::optional<KanataTapHold> tapHold(const QString& action) const;
    std::optional<KanataTapDance> tapDance(const QString& action) const;
    QString readableAction(const QString& action) const;
    QString shortActionLabel(const QString& action) const;
    QList<Row> rows(const QString& layer) const;
    // The whole text with one layer entry replaced; every other character stays as it was.
    Result<QString, KanataLayoutError> replacingAction(const QString& layer, qint64 index, const QString& action) const;

    // The preset resources ("beginner.kbd", "default.kbd"), read at every call; none when missing.
    static std::optional<QString> bundled(const QString& name);
    static std::optional<QString> bundledBeginner() { return bundled(QStringLiteral("beginner")); }
    static std::optional<QString> bundledDefault() { return bundled(QStringLiteral("default")); }

private:
    QString describe(const QString& action, int depth) const;

    QString m_source;
    QStringList m_layerNames;
    QStringList m_aliases;
    QList<QStringList> m_sourceRows;
    QHash<QString, QList<KanataToken>> m_layerActions;
    QHash<QString, QString> m_aliasDefinitions;
};

// The layout levels the keyboard set-up offers.
enum class KanataLevel { beginner, pro, custom };

namespace KanataLevels {
inline constexpr KanataLevel allCases[] = {KanataLevel::beginner, KanataLevel::pro, KanataLevel::custom};
QString rawValue(KanataLevel level); // "Beginner", "Pro", "Custom"
std::optional<KanataLevel> fromRawValue(const QString& raw);
// The preset text of a level; none for custom and when the resource is missing.
std::optional<QString> bundledConfig(KanataLevel level);
// Lines end at line feeds (a CR before one stays in its line); trailing white space of each line and the
// trailing line feeds of the text are removed.
QString normalized(const QString& text);
// The level whose preset equals the text after normalising both; custom when none does. The presets are read
// once per process.
KanataLevel level(const QString& config);
KanataLevel level(const QString& config, const QList<std::pair<KanataLevel, QString>>& normalizedPresets);
} // namespace KanataLevels
