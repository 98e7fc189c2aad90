/*
 * Turns palette entries into URLs and shortcut hints and supplies the built-in sites. For a search
 * site, url() has percentEncodedQuery() encode the typed text and puts it in place of the
 * placeholder; a bookmark's template is used as it stands.
 */
#include "HaldenCore/Sections/WebSearchConfig.h"

#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ShortcutText.h"

const QString WebSearchSite::queryPlaceholder = QStringLiteral("{query}");

namespace {

// Decides by Unicode category, so letters outside ASCII pass unchanged, while "&", "+", "/" and
// the space do not.
bool isUnreservedInQuery(char32_t c) {
    if (c == U'-' || c == U'.' || c == U'_' || c == U'~') return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
    }
}

} // namespace

// Walks the text by code point, not by UTF-16 unit. "C++ ü" becomes "C%2B%2B%20ü".
std::optional<QString> WebSearchSite::percentEncodedQuery(const QString& query) {
    QString out;
    out.reserve(query.size());
    for (qsizetype i = 0; i < query.size(); ++i) {
        char32_t c = query.at(i).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c)) {
            // A high surrogate must be followed directly by a low one; a low one met on its own is
            // refused below.
            if (i + 1 >= query.size() || !query.at(i + 1).isLowSurrogate()) return std::nullopt;
            c = QChar::surrogateToUcs4(query.at(i), query.at(i + 1));
            length = 2;
        } else if (QChar::isLowSurrogate(c)) {
            return std::nullopt;
        }
        if (isUnreservedInQuery(c)) {
            out.append(query.mid(i, length));
        } else {
            // The cast to quint8 keeps bytes above 127 from turning negative where char is signed.
            // In "%%1" the first percent sign stays and %1 takes two hex digits, so "/" gives
            // "%2F".
            for (const char byte : query.mid(i, length).toUtf8())
                out.append(QStringLiteral("%%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper());
        }
        // Skips the low surrogate of a pair; the loop itself adds the other step.
        i += length - 1;
    }
    return out;
}

std::optional<QUrl> WebSearchSite::url(const QString& query) const {
    QString text = urlTemplate;
    if (isSearchSite()) {
        const auto encoded = percentEncodedQuery(query);
        if (!encoded) return std::nullopt;
        // Replaces every occurrence of the placeholder. Braces in the query arrive encoded, so
        // typed text cannot add another one.
        text.replace(queryPlaceholder, *encoded);
    }
    if (text.isEmpty()) return std::nullopt;
    const QUrl url(text);
    if (!url.isValid()) return std::nullopt;
    return url;
}

ModifierSet WebSearchSite::effectiveModifiers() const {
    // The default applies only when modifiers is absent; a stored empty set stays empty.
    return modifiers.value_or(ModifierSet::control | ModifierSet::option | ModifierSet::command).sideNormalized();
}

std::optional<QString> WebSearchSite::shortcutHint() const {
    if (!keyCode) return std::nullopt;
    // Tested before the text is built, so a key without a name gives no hint instead of a partial
    // one.
    if (!KeyCode::name(*keyCode)) return std::nullopt;
    return ShortcutText::combination(*keyCode, effectiveModifiers());
}

WebSearchSite WebSearchSite::fromJson(const Json::Value& v) { return Json::readFields<WebSearchSite>(v); }

QJsonValue WebSearchSite::toJson() const { return Json::writeFields(*this); }

QList<WebSearchSite> WebSearchConfig::defaultSites() {
    // Built once, so repeated calls in one run return the same ids and two default configs compare
    // equal. The next run makes new ids, so code that needs lasting ids must store the list.
    static const QList<WebSearchSite> sites = [] {
        auto site = [](const char* trigger, const char* displayName, const char* urlTemplate, const char* iconName) {
            WebSearchSite s;
            s.id = Json::newUuidText();
            s.trigger = QString::fromUtf8(trigger);
            s.displayName = QString::fromUtf8(displayName);
            s.urlTemplate = QString::fromUtf8(urlTemplate);
            s.iconName = QString::fromUtf8(iconName);
            return s;
        };
        return QList<WebSearchSite>{
            site("google", "Google", "https://www.google.com/search?q={query}", "magnifyingglass"),
            site("yt", "YouTube", "https://www.youtube.com/results?search_query={query}", "play.rectangle"),
            site("maps", "Google Maps", "https://www.google.com/maps/search/{query}", "map"),
            site("gh", "GitHub", "https://github.com/search?q={query}", "chevron.left.forwardslash.chevron.right"),
            site("wiki", "Wikipedia", "https://en.wikipedia.org/w/index.php?search={query}", "book.closed"),
            site("so", "Stack Overflow", "https://stackoverflow.com/search?q={query}", "questionmark.bubble"),
            site("reddit", "Reddit", "https://www.reddit.com/search/?q={query}", "bubble.left.and.bubble.right"),
            site("amazon", "Amazon", "https://www.amazon.com/s?k={query}", "cart"),
        };
    }();
    return sites;
}

WebSearchConfig WebSearchConfig::fromJson(const Json::Value& v) { return Json::readFields<WebSearchConfig>(v); }

QJsonValue WebSearchConfig::toJson() const { return Json::writeFields(*this); }
