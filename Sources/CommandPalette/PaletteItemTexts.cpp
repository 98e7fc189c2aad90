#include "CommandPalette/PaletteItemTexts.h"

namespace {

// The text lower-cased as bytes; false when it is not ASCII.
bool lowerAscii(const QString& text, std::string& out) {
    out.resize(size_t(text.size()));
    const QChar* in = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = in[i].unicode();
        if (u >= 0x80) return false;
        out[size_t(i)] = (u >= 'A' && u <= 'Z') ? char(u + 32) : char(u);
    }
    return true;
}

PaletteItemText makeOne(const CommandItem& item) {
    PaletteItemText t;
    bool ascii = lowerAscii(item.title, t.title);
    if (ascii && item.alias) ascii = lowerAscii(*item.alias, t.alias);
    t.keywords.resize(size_t(item.keywords.size()));
    for (qsizetype k = 0; ascii && k < item.keywords.size(); ++k) ascii = lowerAscii(item.keywords[k], t.keywords[size_t(k)]);
    if (!ascii) return {};
    if (item.alias) t.normalisedAlias = FuzzyMatcher::normalised(*item.alias).toStdString();
    t.mask = PaletteItemTexts::mask(t.title) | PaletteItemTexts::mask(t.alias);
    for (const std::string& keyword : t.keywords) t.mask |= PaletteItemTexts::mask(keyword);
    t.ascii = true;
    return t;
}

} // namespace

std::vector<PaletteItemText> PaletteItemTexts::make(const QList<CommandItem>& items) {
    std::vector<PaletteItemText> texts;
    texts.reserve(size_t(items.size()));
    for (const CommandItem& item : items) texts.push_back(makeOne(item));
    return texts;
}

PaletteItemTable PaletteItemTexts::table(const QList<CommandItem>& items) {
    PaletteItemTable table{make(items), {}};
    table.keys.reserve(table.texts.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PaletteItemText& text = table.texts[size_t(i)];
        table.keys.push_back({text.mask, text.ascii, items[i].category == CommandItem::Category::clipboard});
    }
    return table;
}

quint64 PaletteItemTexts::mask(std::string_view lowered) {
    quint64 bits = 0;
    for (const char c : lowered) bits |= quint64(1) << (static_cast<unsigned char>(c) & 63);
    return bits;
}

bool PaletteItemTexts::canMatch(const FuzzyMatcher::PreparedQuery& query, quint64 queryMask, const PaletteItemText& text) {
    if (queryMask & ~text.mask) return false;
    if (FuzzyMatcher::canMatchLowercasedUtf8(query, text.title)) return true;
    if (!text.alias.empty() && FuzzyMatcher::canMatchLowercasedUtf8(query, text.alias)) return true;
    for (const std::string& keyword : text.keywords)
        if (FuzzyMatcher::canMatchLowercasedUtf8(query, keyword)) return true;
    return false;
}

std::optional<int> PaletteItemTexts::score(const FuzzyMatcher::PreparedQuery& query, const PaletteItemText& text) {
    auto one = [&](const std::string& s) -> std::optional<int> {
        if (!FuzzyMatcher::canMatchLowercasedUtf8(query, s)) return std::nullopt;
        return FuzzyMatcher::scoreLowercasedAscii(query, s);
    };
    std::optional<int> best = one(text.title);
    auto consider = [&](std::optional<int> s) {
        if (s && (!best || *s > *best)) best = s;
    };
    if (!text.alias.empty()) consider(one(text.alias));
    std::optional<int> bestKeyword;
    for (const std::string& keyword : text.keywords)
        if (auto s = one(keyword); s && (!bestKeyword || *s > *bestKeyword)) bestKeyword = s;
    if (bestKeyword) consider(*bestKeyword - 30);
    return best;
}

PaletteItemTexts::Match PaletteItemTexts::match(const FuzzyMatcher::PreparedQuery& query, quint64 queryMask, const PaletteItemText& text) {
    if (queryMask & ~text.mask) return {};
    return matchTexts(query, text);
}

PaletteItemTexts::Match PaletteItemTexts::matchTexts(const FuzzyMatcher::PreparedQuery& query, const PaletteItemText& text) {
    Match out;
    auto one = [&](const std::string& s) {
        bool inOrder = false;
        const auto scored = FuzzyMatcher::scoreLowercasedAscii(query, s, inOrder);
        out.possible = out.possible || inOrder;
        return scored;
    };
    out.score = one(text.title);
    auto consider = [&](std::optional<int> s) {
        if (s && (!out.score || *s > *out.score)) out.score = s;
    };
    if (!text.alias.empty()) consider(one(text.alias));
    std::optional<int> bestKeyword;
    for (const std::string& keyword : text.keywords)
        if (auto s = one(keyword); s && (!bestKeyword || *s > *bestKeyword)) bestKeyword = s;
    if (bestKeyword) consider(*bestKeyword - 30);
    return out;
}
