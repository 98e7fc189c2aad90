/*
 * Turns a typed currency word, symbol or code into an upper-case three-letter code. The text is
 * lower-cased and trimmed, then looked up in a table built on first use; what the table lacks is
 * passed through as a code if it consists of exactly three letters. A result therefore shows that
 * the text has the form of a code, not that such a currency exists.
 */
#include "CommandPalette/Tools/CurrencyAlias.h"

#include "HaldenCore/Core/TextTrim.h"

#include <QHash>

#include <vector>

namespace {

const QHash<QString, QString>& aliases() {
    // Words must be written in lower case, since resolve folds its input before the lookup. A word
    // listed under two codes would keep only the later one.
    static const QHash<QString, QString> map = [] {
        struct Row {
            const char* code;
            std::vector<const char*> words;
        };
        const std::vector<Row> table{
            {"USD", {"dollar", "dollars", "usd", "$", "us dollar"}},
            {"EUR", {"euro", "euros", "eur", "€"}},
            {"GBP", {"pound", "pounds", "gbp", "£", "sterling", "british pound", "pfund"}},
            {"JPY", {"yen", "jpy", "¥"}},
            {"CHF", {"chf", "swiss franc", "franken", "schweizer franken"}},
            {"CAD", {"cad", "canadian dollar", "kanadischer dollar"}},
            {"AUD", {"aud", "australian dollar", "australischer dollar"}},
            {"CNY", {"cny", "yuan", "renminbi", "rmb"}},
            {"SEK", {"sek", "swedish krona", "schwedische krone", "krona"}},
            {"NOK", {"nok", "norwegian krone", "norwegische krone"}},
            {"DKK", {"dkk", "danish krone", "dänische krone"}},
            {"PLN", {"pln", "zloty", "złoty"}},
            {"CZK", {"czk", "czech koruna", "tschechische krone"}},
            {"HUF", {"huf", "forint"}},
            {"TRY", {"try", "turkish lira", "türkische lira", "lira"}},
            {"INR", {"inr", "rupee", "rupees", "indische rupie"}},
            {"BRL", {"brl", "real", "reais", "brasilianischer real"}},
            {"KRW", {"krw", "won"}},
            {"MXN", {"mxn", "mexican peso", "mexikanischer peso"}},
            {"ZAR", {"zar", "rand", "südafrikanischer rand"}},
            {"NZD", {"nzd", "new zealand dollar"}},
            {"SGD", {"sgd", "singapore dollar"}},
            {"HKD", {"hkd", "hong kong dollar"}},
            {"THB", {"thb", "baht"}},
            {"ILS", {"ils", "shekel", "sheqel"}},
            {"RON", {"ron", "romanian leu"}},
            {"BGN", {"bgn", "bulgarian lev"}},
            {"PHP", {"php", "philippine peso"}},
            {"IDR", {"idr", "indonesian rupiah", "rupiah"}},
            {"MYR", {"myr", "malaysian ringgit", "ringgit"}},
        };
        QHash<QString, QString> result;
        // Words may hold characters such as "€" or "ł" and need UTF-8; the codes are plain ASCII.
        for (const auto& [code, words] : table)
            for (const char* word : words) result.insert(QString::fromUtf8(word), QString::fromLatin1(code));
        return result;
    }();
    return map;
}

} // namespace

namespace CurrencyAlias {

std::optional<QString> resolve(const QString& text) {
    const QString word = TextTrim::horizontal(text.toLower()).toString();
    // The table has to come before the three-letter rule: "yen" and "won" would otherwise pass as
    // the codes "YEN" and "WON" instead of giving JPY and KRW.
    if (const auto it = aliases().constFind(word); it != aliases().constEnd()) return *it;
    // The length test comes first and guards the three index accesses.
    if (word.size() == 3 && word[0].isLetter() && word[1].isLetter() && word[2].isLetter()) return word.toUpper();
    return std::nullopt;
}

} // namespace CurrencyAlias
