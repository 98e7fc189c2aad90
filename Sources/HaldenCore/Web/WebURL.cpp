#include "HaldenCore/Web/WebURL.h"

namespace WebURL {

const QSet<QString>& fileExtensions() {
    static const QSet<QString> set{
        "app", "swift", "md", "txt", "json", "yaml", "yml", "toml", "xml", "plist", "pdf", "doc", "docx", "xls", "xlsx",
        "ppt", "pptx", "csv", "pages", "numbers", "key", "zip", "dmg", "pkg", "png", "jpg", "jpeg", "gif", "svg", "heic",
        "mp3", "mp4", "mov", "py", "js", "ts", "sh", "rb", "rs", "java", "kt", "cpp", "html", "css", "log"};
    return set;
}

static bool containsWhiteSpace(const QString& text) {
    for (const QChar c : text)
        if (c.isSpace() || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85)) return true;
    return false;
}

std::optional<QUrl> validatedHTTPURL(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || containsWhiteSpace(trimmed)) return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    if (url.host().isEmpty()) return std::nullopt;
    return url;
}

std::optional<QString> exactWebURLString(const QString& text) {
    const QString trimmed = text.trimmed();
    if (validatedHTTPURL(trimmed)) return trimmed;
    return std::nullopt;
}

static bool isLabelCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-'); }

std::optional<QString> bareDomainURLString(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.contains(QLatin1String("://")) || trimmed.contains(QLatin1Char('@'))) return std::nullopt;
    const QString candidate = QStringLiteral("https://") + trimmed;
    const auto url = validatedHTTPURL(candidate);
    if (!url) return std::nullopt;
    // The host as typed (QUrl lower-cases and may IDNA-encode it).
    QString host = trimmed.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) host = host.left(colon);
    if (host.isEmpty()) return std::nullopt;
    const QStringList labels = host.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (labels.size() < 2) return std::nullopt;
    for (const QString& label : labels) {
        if (label.isEmpty()) return std::nullopt;
        for (const QChar c : label)
            if (!isLabelCharacter(c)) return std::nullopt;
    }
    const QString top = labels.last();
    if (top.size() < 2) return std::nullopt;
    for (const QChar c : top)
        if (!c.isLetter()) return std::nullopt;
    if (fileExtensions().contains(top.toLower())) return std::nullopt;
    return candidate;
}

std::optional<QString> siteAddressRefusal(const QUrl& url) {
    if (!url.isValid()) return QStringLiteral("This address is not valid, so it was not opened.");
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty())
        return QStringLiteral("Only web addresses (http, https) can be opened, not addresses without a scheme.");
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("Only web addresses (http, https) can be opened, not %1: addresses.").arg(scheme);
    if (url.host().isEmpty()) return QStringLiteral("This %1: address has no host, so it was not opened.").arg(scheme);
    return std::nullopt;
}

} // namespace WebURL
