/*
 * Checks how a web search site turns its URL template and a typed query into a URL, how its
 * keyboard shortcut is shown, and how the list of sites is read from and written to JSON. The URL
 * and shortcut tests build their input with site() and run one parameterized body over a table of
 * cases. The decoding tests feed JSON text to the shared helpers instead, with siteWith() wrapping
 * a variation around one valid site. A last group pins the built-in sites, which a
 * default-constructed config must hold, the same and in the same order each time.
 */
#include "HaldenCore/Sections/WebSearchConfig.h"

#include "SectionTesting.h"

namespace {

// Fills the five fields that a stored site must have and leaves the optional ones unset, so a test
// that cares about an alias, a key code or a logo sets it itself.
WebSearchSite site(const QString& urlTemplate) {
    WebSearchSite s;
    s.id = "id";
    s.trigger = "t";
    s.displayName = "Site";
    s.urlTemplate = urlTemplate;
    s.iconName = "globe";
    return s;
}

// Compares the URL in its encoded form, because a decoded form would hide whether "&" or "%" in
// the query was escaped. The marker text keeps "no URL at all" apart from an empty URL.
QString urlText(const WebSearchSite& s, const QString& query) {
    const auto url = s.url(query);
    return url ? QString::fromUtf8(url->toEncoded()) : QStringLiteral("<none>");
}

struct UrlCase {
    const char* urlTemplate;
    const char* query;
    const char* url;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.urlTemplate << " / " << c.query; }

class WebSiteUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(WebSiteUrl, FillsTheEncodedQuery) {
    EXPECT_EQ(urlText(site(QString::fromUtf8(GetParam().urlTemplate)), QString::fromUtf8(GetParam().query)),
              QString::fromUtf8(GetParam().url));
}

// The query is escaped before it goes into the template, so its "&", "=", "#" and "+" cannot
// change the structure of the URL, and "50%" becomes "50%25", escaped once and not twice. All
// placeholders are filled, as the case with two shows. "{Query}" is not a placeholder and stays as
// text with its braces encoded. A template without a placeholder ignores the query, and an empty
// template gives no URL.
INSTANTIATE_TEST_SUITE_P(Cases, WebSiteUrl, ::testing::Values(
    UrlCase{"https://x.example/search?q={query}", "a b&c", "https://x.example/search?q=a%20b%26c"},
    UrlCase{"https://x.example/search?q={query}", "1+1", "https://x.example/search?q=1%2B1"},
    UrlCase{"https://x.example/search?q={query}", "50%", "https://x.example/search?q=50%25"},
    UrlCase{"https://x.example/search?q={query}", "a=b?c/d#e", "https://x.example/search?q=a%3Db%3Fc%2Fd%23e"},
    UrlCase{"https://x.example/search?q={query}", "-._~", "https://x.example/search?q=-._~"},
    UrlCase{"https://x.example/search?q={query}", "", "https://x.example/search?q="},
    UrlCase{"https://x.example/{query}?q={query}", "a b", "https://x.example/a%20b?q=a%20b"},
    UrlCase{"https://x.example/search?q={Query}", "a b", "https://x.example/search?q=%7BQuery%7D"},
    UrlCase{"https://x.example/home", "ignored text", "https://x.example/home"},
    UrlCase{"https://x.example/home", "", "https://x.example/home"},
    UrlCase{"", "a", "<none>"},
    UrlCase{"https://x.example/?q={query}", "😀", "https://x.example/?q=%F0%9F%98%80"},
    UrlCase{"https://x.example/?q={query}", "x²", "https://x.example/?q=x%C2%B2"}), CaseLabel());

// Letters, digits and combining marks outside ASCII pass through unchanged, while other characters
// are replaced by the escapes of their UTF-8 bytes: "€" is three bytes and so becomes "%E2%82%AC".
TEST(WebSearchSite, PercentEncodingKeepsLettersOfEveryScript) {
    EXPECT_EQ(WebSearchSite::percentEncodedQuery("é ü"), "é%20ü");
    EXPECT_EQ(WebSearchSite::percentEncodedQuery("日本"), "日本");
    EXPECT_EQ(WebSearchSite::percentEncodedQuery("٣"), "٣"); // a digit outside ASCII
    EXPECT_EQ(WebSearchSite::percentEncodedQuery("a\u0301"), "a\u0301"); // combining mark
    EXPECT_EQ(WebSearchSite::percentEncodedQuery("$€"), "%24%E2%82%AC");
    // Half of a surrogate pair has no UTF-8 form, so there is nothing to escape and the result is
    // nullopt rather than a replacement character.
    EXPECT_EQ(WebSearchSite::percentEncodedQuery(QString(QChar(0xD800))), std::nullopt);
    // A letter left unencoded still ends up in a URL, as its UTF-8 encoding.
    EXPECT_EQ(urlText(site("https://x.example/?q={query}"), "é"), "https://x.example/?q=%C3%A9");
}

// The placeholder is matched by case, in line with the URL cases above: a template that would not
// take the query does not count as a search site either.
TEST(WebSearchSite, SearchSiteNeedsTheExactPlaceholder) {
    EXPECT_TRUE(site("https://x/?q={query}").isSearchSite());
    EXPECT_FALSE(site("https://x/?q={Query}").isSearchSite());
    EXPECT_FALSE(site("https://x/").isSearchSite());
}

// A key code and modifier mask as stored, with the expected hint text and the mask that is in
// effect after normalizing.
struct HintCase {
    std::optional<quint16> keyCode;
    std::optional<quint16> modifiers;
    const char* hint; // nullptr: none
    quint16 effective;
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << (c.hint ? c.hint : "none"); }

class WebSiteShortcut : public ::testing::TestWithParam<HintCase> {};

// The modifiers are set only if the case has some, because "not set" and "set to 0" give different
// results: the first falls back to 0xF3, the second means no modifier at all.
TEST_P(WebSiteShortcut, HintAndEffectiveModifiers) {
    WebSearchSite s = site("https://x/");
    s.keyCode = GetParam().keyCode;
    if (GetParam().modifiers) s.modifiers = ModifierSet(*GetParam().modifiers);
    const auto hint = s.shortcutHint();
    if (GetParam().hint) EXPECT_EQ(hint, QString::fromUtf8(GetParam().hint));
    else EXPECT_EQ(hint, std::nullopt);
    EXPECT_EQ(s.effectiveModifiers().rawValue, GetParam().effective);
}

// One bit of a modifier pair brings in its partner: 0x04 becomes 0x0C, shown as Shift. Bits above
// 0xFF are dropped, so 0x180 leaves 0x80, which widens to 0xC0 and shows as Super. Key code 105
// has no name here and so no hint, and a missing key code gives none either, yet the effective
// modifiers are still worked out in both cases.
INSTANTIATE_TEST_SUITE_P(Cases, WebSiteShortcut, ::testing::Values(
    HintCase{0, std::nullopt, "Ctrl+Alt+Super+A", 0xF3},
    HintCase{49, 0x04, "Shift+Space", 0x0C},
    HintCase{49, 0x00, "Space", 0x00},
    HintCase{105, std::nullopt, nullptr, 0xF3},
    HintCase{std::nullopt, 0x04, nullptr, 0x0C},
    HintCase{2, 0xFF, "Ctrl+Alt+Shift+Super+D", 0xFF},
    HintCase{2, 0x180, "Super+D", 0xC0}), CaseLabel());

// Uses values that are easily lost on the way: an empty alias and a zero modifier mask must not
// turn into "not set", and 65535 is the largest key code that fits in 16 bits.
TEST(WebSearchSite, EveryFieldSurvivesTheFile) {
    WebSearchSite s = site("https://x/?q={query}");
    s.iconImagePath = "/tmp/icon.png";
    // The length is given because the data has a zero byte in ninth place; without it the
    // constructor would stop there and drop the last two bytes.
    s.logoData = QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10);
    s.alias = "";
    s.keyCode = 65535;
    s.modifiers = ModifierSet(quint16(0));
    EXPECT_EQ(throughFile(s), s);
    EXPECT_EQ(objectOf(s.toJson()).value("logoData").toString(), QString::fromLatin1(s.logoData->toBase64()));

    // Unset optional fields are left out of the JSON instead of being written as null.
    const WebSearchSite bare = site("https://x/");
    EXPECT_EQ(sortedKeys(bare.toJson()), (QStringList{"displayName", "iconName", "id", "trigger", "urlTemplate"}));
    EXPECT_EQ(throughFile(bare), bare);
}

// A section with one site holding the five required keys and `extra`.
std::string siteWith(const char* extra) {
    // The raw string stops before the site's closing brace, so `extra` must be empty or begin with
    // a comma, as in `,"alias":null`.
    return std::string(R"({"sites":[{"id":"a","trigger":"t","displayName":"D","urlTemplate":"u","iconName":"i")") + extra + "}]}";
}

// The list itself and five keys of a site are required and typed. Optional keys may be absent or
// null, but a wrong type, bad base64 or a number outside 0 to 65535 is an error, and one bad site
// fails the whole config. Unknown keys are ignored.
TEST(WebSearchConfig, StrictDecoding) {
    struct Case {
        std::string json;
        bool decodes;
    };
    const std::vector<Case> cases{
        {R"({"sites":[]})", true},
        {R"({})", false},
        {R"({"sites":null})", false},
        {R"({"sites":{}})", false},
        {siteWith(""), true},
        {siteWith(R"(,"alias":null,"iconImagePath":null,"logoData":null,"keyCode":null,"modifiers":null,"extra":1)"), true},
        {siteWith(R"(,"logoData":"AAEC")"), true},
        {siteWith(R"(,"logoData":"not base64!")"), false},
        {siteWith(R"(,"logoData":5)"), false},
        {siteWith(R"(,"keyCode":65535)"), true},
        {siteWith(R"(,"keyCode":65536)"), false},
        {siteWith(R"(,"keyCode":-1)"), false},
        {siteWith(R"(,"keyCode":1.5)"), false},
        {siteWith(R"(,"modifiers":"4")"), false},
        {siteWith(R"(,"alias":3)"), false},
        {R"({"sites":[{"id":"a","trigger":"t","displayName":"D","urlTemplate":"u"}]})", false},
        {R"({"sites":[{"id":"a","trigger":"t","displayName":"D","urlTemplate":"u","iconName":null}]})", false},
        {R"({"sites":[{"trigger":"t","displayName":"D","urlTemplate":"u","iconName":"i"}]})", false},
        {R"({"sites":[{"id":1,"trigger":"t","displayName":"D","urlTemplate":"u","iconName":"i"}]})", false},
        {R"([])", false},
    };
    // The JSON is added to the message because all cases share this one line.
    for (const Case& c : cases) EXPECT_EQ(!decodeFails<WebSearchConfig>(QByteArray::fromStdString(c.json)), c.decodes) << c.json;
}

// An explicitly empty list means that the user has no sites. It must not be replaced by the
// default sites that a default-constructed config holds.
TEST(WebSearchConfig, EmptyListStaysEmpty) {
    EXPECT_TRUE(decodeOk<WebSearchConfig>(R"({"sites":[]})").sites.isEmpty());
    // A null alias is read as "not set" and disappears when the site is written again.
    const WebSearchSite s = decodeOk<WebSearchConfig>(QByteArray::fromStdString(siteWith(R"(,"alias":null)"))).sites.value(0);
    EXPECT_EQ(s.alias, std::nullopt);
    EXPECT_FALSE(objectOf(s.toJson()).contains("alias"));
}

TEST(WebSearchConfig, DefaultSites) {
    const QList<WebSearchSite> sites = WebSearchConfig::defaultSites();
    // Stops the test on a wrong size, since the checks further down index into the list.
    ASSERT_EQ(sites.size(), 8);
    QStringList triggers;
    for (const WebSearchSite& s : sites) {
        triggers << s.trigger;
        EXPECT_TRUE(Json::parseUuid(s.id)) << qPrintable(s.id);
        EXPECT_EQ(s.id, s.id.toUpper());
        EXPECT_TRUE(s.isSearchSite());
        EXPECT_TRUE(s.urlTemplate.startsWith("https://"));
        EXPECT_EQ(s.iconImagePath, std::nullopt);
        EXPECT_EQ(s.logoData, std::nullopt);
        EXPECT_EQ(s.alias, std::nullopt);
        EXPECT_EQ(s.keyCode, std::nullopt);
        EXPECT_EQ(s.modifiers, std::nullopt);
    }
    EXPECT_EQ(triggers, (QStringList{"google", "yt", "maps", "gh", "wiki", "so", "reddit", "amazon"}));
    EXPECT_EQ(sites[1].urlTemplate, "https://www.youtube.com/results?search_query={query}");
    EXPECT_EQ(sites[2].displayName, "Google Maps");
    EXPECT_EQ(sites[6].iconName, "bubble.left.and.bubble.right");
    EXPECT_EQ(WebSearchConfig::defaultSites(), sites); // same ids within one run
    EXPECT_EQ(WebSearchConfig{}.sites, sites);
    EXPECT_EQ(throughFile(WebSearchConfig{}), WebSearchConfig{});
}

// Both configs hold the same sites with the same ids, so the swapped order is the one difference
// that can make them unequal.
TEST(WebSearchConfig, OrderMatters) {
    WebSearchConfig a;
    WebSearchConfig b;
    b.sites.swapItemsAt(0, 1);
    EXPECT_NE(a, b);
}

} // namespace
