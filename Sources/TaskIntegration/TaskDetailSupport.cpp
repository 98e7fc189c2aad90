/*
 * Finds links in free text and works out what a single link leads to. links() runs one pattern
 * over the text, cuts sentence punctuation off each match and keeps the valid, distinct URLs,
 * while isOpenable() and localFile() each judge one URL. localFile() compares cleaned paths as
 * text, and its own disk access is a single existence check at the end.
 */
#include "TaskIntegration/TaskDetailSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>

namespace TaskLinks {

namespace {

const QRegularExpression& linkPattern() {
    static const QRegularExpression pattern(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^\\s<>\\[\\]\"']+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Works from the end one character at a time, because each cut can expose another: "x/a)." loses
// the dot, then the parenthesis, as one ")" outnumbers no "(". "x/a_(b)" stays whole, since its
// counts are equal.
QString trimmedLink(QString candidate) {
    static const QString punctuation = QStringLiteral(".,;:!?");
    while (!candidate.isEmpty()) {
        const QChar last = candidate.back();
        if (punctuation.contains(last)) {
            candidate.chop(1);
        } else if (last == QLatin1Char(')') && candidate.count(QLatin1Char(')')) > candidate.count(QLatin1Char('('))) {
            candidate.chop(1);
        } else {
            break;
        }
    }
    return candidate;
}

// The value of the first query item with that name; an empty value counts as absent.
std::optional<QString> parameter(const QList<QPair<QString, QString>>& items, const QString& name) {
    for (const auto& [key, value] : items) {
        if (key != name) continue;
        if (value.isEmpty()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

// The slash at the end of the prefix keeps "/notes-old/a" from counting as inside "/notes". The
// root "/" already ends in one and gets no second.
bool isInside(const QString& path, const QString& root) {
    const QString cleanRoot = QDir::cleanPath(root);
    const QString cleanPath = QDir::cleanPath(path);
    if (cleanPath == cleanRoot) return true;
    const QString prefix = cleanRoot.endsWith(QLatin1Char('/')) ? cleanRoot : cleanRoot + QLatin1Char('/');
    return cleanPath.startsWith(prefix);
}

} // namespace

QList<QUrl> links(const QString& text) {
    QList<QUrl> found;
    auto it = linkPattern().globalMatch(text);
    while (it.hasNext()) {
        const QString candidate = trimmedLink(it.next().captured(0));
        if (candidate.isEmpty()) continue;
        const QUrl url(candidate, QUrl::StrictMode);
        if (!url.isValid() || found.contains(url)) continue;
        found.append(url);
    }
    return found;
}

bool isOpenable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("obsidian");
}

std::optional<QUrl> localFile(const QUrl& url, const VaultRootResolver& vaultRoot, const QStringList& knownVaultRoots) {
    if (url.scheme() != QLatin1String("obsidian") || url.host() != QLatin1String("open")) return std::nullopt;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    if (items.isEmpty()) return std::nullopt;

    // A non-empty "path" settles the result: when it is relative or outside the known roots,
    // "vault" and "file" are not tried.
    if (const auto path = parameter(items, QStringLiteral("path"))) {
        if (!QDir::isAbsolutePath(*path)) return std::nullopt;
        for (const QString& root : knownVaultRoots)
            if (isInside(*path, root)) return QUrl::fromLocalFile(QDir::cleanPath(*path));
        return std::nullopt;
    }

    const auto vault = parameter(items, QStringLiteral("vault"));
    const auto file = parameter(items, QStringLiteral("file"));
    if (!vault || !file) return std::nullopt;
    // Calling an empty std::function would throw, so a missing resolver counts as an unknown
    // vault.
    const auto root = vaultRoot ? vaultRoot(*vault) : std::nullopt;
    if (!root) return std::nullopt;

    // Cleaned before the check: with root "/v", the file "a/../../b" becomes "/b" and is refused.
    const QString candidate = QDir::cleanPath(*root + QLatin1Char('/') + *file);
    if (!isInside(candidate, *root)) return std::nullopt; // "../" must not leave the vault
    // The exact name goes first, so an existing "plan.v2" is not turned into "plan.v2.md". The
    // name with the suffix is returned without checking that it exists.
    if (QFileInfo::exists(candidate)) return QUrl::fromLocalFile(candidate);
    return QUrl::fromLocalFile(candidate + QStringLiteral(".md"));
}

} // namespace TaskLinks
