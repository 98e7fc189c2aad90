/*
 * Converts typed quantities between units by way of one base unit per dimension. evaluate()
 * lower-cases the text and tries the explicit form first, split at " to " or " in "; a bare
 * quantity gets a default target only when that form does not parse and detection is on. Both
 * routes produce a ParsedConversion of plain strings, which convertMeasurement resolves against a
 * single alias table. The tables are function-local statics, built on first use and only read
 * afterwards. Every failure ends in the same empty result, so a caller can't tell an unknown unit
 * from text that is no conversion.
 */
#include "CommandPalette/Tools/ConversionEngine.h"

#include "HaldenCore/Core/TextTrim.h"

#include <QHash>

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// Two units convert into each other only if this value is equal. Its number is also part of the
// keys in dimensionDefaults, which are built and looked up with the same cast, so a new dimension
// can be put anywhere in the list.
enum class UnitDimension { length, mass, temperature, volume, speed, area, time, energy, angle, data };

// A unit by its exact definition: value in the kind's base unit = amount * coefficient + offset
// (offsets only for temperatures, whose base is the kelvin).
struct ResolvedUnit {
    UnitDimension dimension;
    QString symbol;
    QString name;
    // Must not be zero, because converting into the unit divides by it.
    double coefficient;
    double offset = 0;
};

// One unit with the spellings that lead to it.
struct UnitRow {
    ResolvedUnit unit;
    QStringList aliases;
};

// In metres, the base of length; feet, yards, miles and the imperial areas derive from it, e.g. 12
// * 0.0254 = 0.3048 for a foot.
constexpr double inch = 0.0254;
// In kilograms, the base of mass; ounces and stones derive from it.
constexpr double pound = 0.45359237;
constexpr double gallon = 3.785411784; // US liquid gallon, litres

// Aliases share one flat lookup across all dimensions, so an alias must be unique in the whole
// table: if two rows had the same one, the later row would silently win. A symbol is accepted as
// input only if it is listed among the aliases too.
QList<UnitRow> unitTable() {
    using D = UnitDimension;
    // Symbols and names go through UTF-8 because some, such as "°C" and "m²", are not ASCII.
    auto u = [](D d, const char* symbol, const char* name, double coefficient, double offset = 0) {
        return ResolvedUnit{d, QString::fromUtf8(symbol), QString::fromUtf8(name), coefficient, offset};
    };
    auto a = [](std::initializer_list<const char*> texts) {
        QStringList list;
        for (const char* t : texts) list << QString::fromUtf8(t);
        return list;
    };
    // Coefficients are relative to metre, kilogram, kelvin, litre, metre per second, square metre,
    // second, joule, degree and byte. Data units step by 1000, so 1 MB is 1000 kB.
    return {
        {u(D::length, "mm", "millimeters", 0.001), a({"mm", "millimeter", "millimeters", "millimetre", "millimetres"})},
        {u(D::length, "cm", "centimeters", 0.01), a({"cm", "centimeter", "centimeters", "centimetre", "centimetres", "zentimeter"})},
        {u(D::length, "m", "meters", 1), a({"m", "meter", "meters", "metre", "metres"})},
        {u(D::length, "km", "kilometers", 1000), a({"km", "kilometer", "kilometers", "kilometre", "kilometres"})},
        {u(D::length, "in", "inches", inch), a({"in", "inch", "inches", "zoll"})},
        {u(D::length, "ft", "feet", 12 * inch), a({"ft", "foot", "feet", "fuß", "fuss"})},
        {u(D::length, "yd", "yards", 36 * inch), a({"yd", "yard", "yards"})},
        {u(D::length, "mi", "miles", 63360 * inch), a({"mi", "mile", "miles", "meile", "meilen"})},
        {u(D::length, "nmi", "nautical miles", 1852), a({"nmi", "nautical mile", "nautical miles", "seemeile", "seemeilen"})},
        {u(D::mass, "mg", "milligrams", 1e-6), a({"mg", "milligram", "milligrams", "milligramm"})},
        {u(D::mass, "g", "grams", 0.001), a({"g", "gram", "grams", "gramm"})},
        {u(D::mass, "kg", "kilograms", 1), a({"kg", "kilogram", "kilograms", "kilogramm", "kilo", "kilos"})},
        {u(D::mass, "t", "tonnes", 1000), a({"t", "ton", "tons", "tonne", "tonnes", "tonnen"})},
        {u(D::mass, "oz", "ounces", pound / 16), a({"oz", "ounce", "ounces", "unze", "unzen"})},
        {u(D::mass, "lb", "pounds", pound), a({"lb", "lbs", "pound", "pounds", "pfund"})},
        {u(D::mass, "st", "stones", 14 * pound), a({"st", "stone", "stones"})},
        {u(D::temperature, "°C", "Celsius", 1, 273.15), a({"c", "°c", "celsius", "grad celsius"})},
        {u(D::temperature, "°F", "Fahrenheit", 5.0 / 9.0, 459.67 * 5.0 / 9.0), a({"f", "°f", "fahrenheit", "grad fahrenheit"})},
        {u(D::temperature, "K", "Kelvin", 1), a({"k", "kelvin"})},
        {u(D::volume, "ml", "milliliters", 0.001), a({"ml", "milliliter", "milliliters", "millilitre", "millilitres"})},
        {u(D::volume, "cl", "centiliters", 0.01), a({"cl", "centiliter", "centiliters", "centilitre", "centilitres"})},
        {u(D::volume, "L", "liters", 1), a({"l", "liter", "liters", "litre", "litres"})},
        {u(D::volume, "gal", "gallons", gallon), a({"gal", "gallon", "gallons", "gallone", "gallonen"})},
        {u(D::volume, "qt", "quarts", gallon / 4), a({"qt", "quart", "quarts"})},
        {u(D::volume, "pt", "pints", gallon / 8), a({"pt", "pint", "pints"})},
        {u(D::volume, "cup", "cups", 0.24), a({"cup", "cups", "tasse", "tassen"})},
        {u(D::volume, "fl oz", "fluid ounces", gallon / 128), a({"fl oz", "fluid ounce", "fluid ounces", "floz"})},
        {u(D::volume, "tbsp", "tablespoons", gallon / 256), a({"tbsp", "tablespoon", "tablespoons", "esslöffel", "el"})},
        {u(D::volume, "tsp", "teaspoons", gallon / 768), a({"tsp", "teaspoon", "teaspoons", "teelöffel", "tl"})},
        {u(D::speed, "m/s", "meters/second", 1), a({"m/s", "meters per second", "meter pro sekunde"})},
        {u(D::speed, "km/h", "kilometers/hour", 1000.0 / 3600.0), a({"km/h", "kmh", "kph", "kilometers per hour", "kilometer pro stunde"})},
        {u(D::speed, "mph", "miles/hour", 63360 * inch / 3600), a({"mph", "miles per hour", "meilen pro stunde"})},
        {u(D::speed, "kn", "knots", 1852.0 / 3600.0), a({"kn", "knot", "knots", "knoten"})},
        {u(D::area, "m²", "square meters", 1), a({"m²", "m2", "sqm", "square meter", "square meters", "quadratmeter"})},
        {u(D::area, "km²", "square kilometers", 1e6), a({"km²", "km2", "sqkm", "square kilometer", "square kilometers", "quadratkilometer"})},
        {u(D::area, "ft²", "square feet", 144 * inch * inch), a({"ft²", "ft2", "sqft", "square foot", "square feet", "quadratfuß"})},
        {u(D::area, "mi²", "square miles", 63360 * inch * 63360 * inch), a({"mi²", "mi2", "sqmi", "square mile", "square miles", "quadratmeile"})},
        {u(D::area, "ha", "hectares", 10000), a({"ha", "hectare", "hectares", "hektar"})},
        {u(D::area, "ac", "acres", 4840 * 36 * inch * 36 * inch), a({"acre", "acres", "morgen", "acker"})},
        {u(D::time, "s", "seconds", 1), a({"sec", "second", "seconds", "sekunde", "sekunden", "sek"})},
        {u(D::time, "min", "minutes", 60), a({"min", "minute", "minutes", "minuten"})},
        {u(D::time, "h", "hours", 3600), a({"hr", "hour", "hours", "stunde", "stunden", "std", "h"})},
        {u(D::energy, "J", "joules", 1), a({"j", "joule", "joules"})},
        {u(D::energy, "kJ", "kilojoules", 1000), a({"kj", "kilojoule", "kilojoules"})},
        {u(D::energy, "cal", "calories", 4.184), a({"cal", "calorie", "calories", "kalorie", "kalorien"})},
        {u(D::energy, "kcal", "kilocalories", 4184), a({"kcal", "kilocalorie", "kilocalories", "kilokalorie", "kilokalorien"})},
        {u(D::angle, "°", "degrees", 1), a({"deg", "degree", "degrees", "grad", "°"})},
        {u(D::angle, "rad", "radians", 180 / std::numbers::pi), a({"rad", "radian", "radians", "radiant", "radianten"})},
        {u(D::data, "B", "bytes", 1), a({"b", "byte", "bytes"})},
        {u(D::data, "kB", "kilobytes", 1e3), a({"kb", "kilobyte", "kilobytes"})},
        {u(D::data, "MB", "megabytes", 1e6), a({"mb", "megabyte", "megabytes"})},
        {u(D::data, "GB", "gigabytes", 1e9), a({"gb", "gigabyte", "gigabytes"})},
        {u(D::data, "TB", "terabytes", 1e12), a({"tb", "terabyte", "terabytes"})},
    };
}

// Lower-case alias to unit; built once, never changed.
const QHash<QString, ResolvedUnit>& unitLookup() {
    // lookUp hands out pointers into this hash. They stay valid because nothing is inserted once
    // the initialiser has run.
    static const QHash<QString, ResolvedUnit> lookup = [] {
        QHash<QString, ResolvedUnit> map;
        // Each alias gets its own copy of the unit, so the temporary table can go away after the
        // loop.
        for (const UnitRow& row : unitTable())
            for (const QString& alias : row.aliases) map.insert(alias.toLower(), row.unit);
        return map;
    }();
    return lookup;
}

// Temperature and speed targets by the unit text as typed.
const QHash<QString, QString>& defaultTargetOverrides() {
    // Looked up before dimensionDefaults, which has no entries for temperature or speed: an alias
    // of those kinds has a default target only if it is listed here. Keys must be lower-case,
    // since the text arrives lower-cased and is compared as it is.
    static const QHash<QString, QString> overrides = [] {
        QHash<QString, QString> map;
        auto add = [&map](std::initializer_list<const char*> sources, const char* target) {
            // The target is resolved through the alias table later, so it must be one of the
            // aliases there.
            for (const char* s : sources) map.insert(QString::fromUtf8(s), QString::fromUtf8(target));
        };
        add({"c", "°c", "celsius", "grad celsius"}, "fahrenheit");
        add({"f", "°f", "fahrenheit", "grad fahrenheit"}, "celsius");
        add({"k", "kelvin"}, "celsius");
        add({"km/h", "kmh", "kph", "kilometer pro stunde"}, "mph");
        add({"mph", "miles per hour", "meilen pro stunde"}, "km/h");
        add({"m/s", "meters per second"}, "km/h");
        add({"kn", "knot", "knots", "knoten"}, "km/h");
        return map;
    }();
    return overrides;
}

// Target by kind and the resolved unit's symbol; time and angle have none.
const QHash<QString, QString>& dimensionDefaults() {
    // Keys join the dimension's number and the symbol, e.g. "0|mm" for millimetres. Working from
    // the symbol lets all spellings of a unit share one entry: "kilo" and "kilograms" both arrive
    // as "kg".
    static const QHash<QString, QString> defaults = [] {
        QHash<QString, QString> map;
        auto add = [&map](UnitDimension d, std::initializer_list<std::pair<const char*, const char*>> pairs) {
            // The symbol keeps its case and must match unitTable exactly ("L", "kB"), while the
            // target is a lower-case alias.
            for (const auto& [symbol, target] : pairs)
                map.insert(QString::number(int(d)) + QLatin1Char('|') + QString::fromUtf8(symbol), QString::fromUtf8(target));
        };
        using D = UnitDimension;
        add(D::length, {{"mm", "inches"}, {"cm", "inches"}, {"m", "feet"}, {"km", "miles"}, {"in", "cm"},
                        {"ft", "meters"}, {"yd", "meters"}, {"mi", "km"}, {"nmi", "km"}});
        add(D::mass, {{"mg", "oz"}, {"g", "oz"}, {"kg", "lb"}, {"t", "lb"}, {"oz", "grams"}, {"lb", "kg"}, {"st", "kg"}});
        add(D::volume, {{"ml", "fl oz"}, {"cl", "fl oz"}, {"L", "gal"}, {"gal", "liters"}, {"qt", "liters"}, {"pt", "ml"},
                        {"cup", "ml"}, {"fl oz", "ml"}, {"tbsp", "ml"}, {"tsp", "ml"}});
        add(D::area, {{"m²", "sqft"}, {"km²", "sqmi"}, {"ha", "acres"}, {"ft²", "m2"}, {"mi²", "km2"}, {"ac", "ha"}});
        add(D::energy, {{"J", "cal"}, {"kJ", "kcal"}, {"cal", "joules"}, {"kcal", "kj"}});
        // Data goes one step up, so 500 bytes show as 0.5 kB; TB is the largest unit and goes down
        // to GB instead.
        add(D::data, {{"B", "kb"}, {"kB", "mb"}, {"MB", "gb"}, {"GB", "tb"}, {"TB", "gb"}});
        return map;
    }();
    return defaults;
}

// The pieces of a query before any unit is checked: a target, and in the explicit form also a
// source, may still be unknown, and the two may differ in dimension. convertMeasurement decides
// that.
struct ParsedConversion {
    double amount;
    QString source;
    QString target;
};

struct Amount {
    double value;
    // Counted in the input, not in the normalised number: ".5" has length 2 although it is parsed
    // as "0.5". Callers use it to find where the unit starts.
    qsizetype length; // characters read
};

// An optional "-", then digits with at most one "." or ","; "," reads as ".".
std::optional<Amount> readAmount(QStringView text) {
    // Rebuilt as ASCII for std::from_chars, which expects "." whatever the locale.
    std::string number;
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'-') {
        number.push_back('-');
        ++i;
    }
    // A second separator ends the number. "1,000.5 kg" is read as 1.000 and leaves ".5 kg", which
    // is no unit, so the query gives nothing. A comma is never a thousands separator.
    bool sawSeparator = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') number.push_back(char(c.unicode()));
        else if ((c == u'.' || c == u',') && !sawSeparator) { sawSeparator = true; number.push_back('.'); }
        else break;
    }
    const qsizetype digitsStart = number.starts_with('-') ? 1 : 0;
    // Turns down text without a single digit: "", "-", "." and "-.". It also guarantees that the
    // index used next exists.
    if (qsizetype(number.size()) == digitsStart || number.substr(digitsStart) == ".") return std::nullopt;
    // Gives the point a digit on both sides: "-.5" becomes "-0.5" and "5." becomes "5.0".
    if (number[digitsStart] == '.') number.insert(number.begin() + digitsStart, '0');
    if (number.back() == '.') number.push_back('0');
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A run of digits too long for a double is reported as out of range here and gives nothing
    // rather than infinity.
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return Amount{value, i};
}

// What follows the amount: trimmed, one leading "/" dropped, trimmed again; never empty.
std::optional<QString> unitText(QStringView rest) {
    QStringView unit = rest.trimmed();
    // Lets "5/kg" and "5 / kg" read like "5 kg". Slashes inside the unit, as in "km/h", are not
    // touched.
    if (unit.startsWith(u'/')) unit = unit.mid(1).trimmed();
    if (unit.isEmpty()) return std::nullopt;
    return unit.toString();
}

std::optional<ParsedConversion> parseConversion(QStringView text) {
    // The last separator counts, because "in" is also a unit: "5 in in cm" splits into "5 in" and
    // "cm", where the first match would leave "5" and "in cm". " in " is tried only if there is no
    // " to " at all. The text must already be lower-case.
    qsizetype at = text.lastIndexOf(u" to ");
    if (at < 0) at = text.lastIndexOf(u" in ");
    if (at < 0) return std::nullopt;
    const QStringView left = text.left(at).trimmed();
    // Both separators are four characters long, spaces included.
    const QStringView right = text.mid(at + 4).trimmed();
    if (left.isEmpty() || right.isEmpty()) return std::nullopt;
    const auto amount = readAmount(left);
    if (!amount) return std::nullopt;
    const auto source = unitText(left.mid(amount->length));
    // An amount without a unit, as in "5 to km", ends here.
    if (!source) return std::nullopt;
    return ParsedConversion{amount->value, *source, right.toString()};
}

// Null for an unknown unit; otherwise a pointer into the static table, which the caller must not
// delete.
const ResolvedUnit* lookUp(const QString& text) {
    const auto& lookup = unitLookup();
    const auto it = lookup.constFind(text.toLower().trimmed());
    return it == lookup.constEnd() ? nullptr : &*it;
}

// The typed text decides first, then the unit's symbol. "kilo" has no override, resolves to the
// symbol "kg", and the key "1|kg" gives "lb". Expects lower-case text, as the first lookup does
// not fold case.
std::optional<QString> defaultTarget(const QString& unit, UnitDimension dimension) {
    if (const auto it = defaultTargetOverrides().constFind(unit); it != defaultTargetOverrides().constEnd()) return *it;
    const ResolvedUnit* resolved = lookUp(unit);
    if (!resolved) return std::nullopt;
    const auto& defaults = dimensionDefaults();
    const auto it = defaults.constFind(QString::number(int(dimension)) + QLatin1Char('|') + resolved->symbol);
    if (it == defaults.constEnd()) return std::nullopt;
    return *it;
}

std::optional<ParsedConversion> parseAutoConversion(QStringView text) {
    const auto amount = readAmount(text);
    // A number with nothing after it is not a conversion.
    if (!amount || amount->length >= text.size()) return std::nullopt;
    const auto source = unitText(text.mid(amount->length));
    if (!source) return std::nullopt;
    // Unlike parseConversion, this checks the unit at once, because its dimension is needed to
    // choose a target.
    const ResolvedUnit* unit = lookUp(*source);
    if (!unit) return std::nullopt;
    const auto target = defaultTarget(*source, unit->dimension);
    if (!target) return std::nullopt;
    return ParsedConversion{amount->value, *source, *target};
}

// Whole values below 1e15 without decimals; others with at most six, trailing zeros removed.
QString formatValue(double value) {
    // Room for the longest fixed output: the largest double has 309 integer digits, to which a
    // sign, a point and six decimals are added.
    char buffer[400];
    const bool whole = value == std::trunc(value) && std::fabs(value) < 1e15;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, whole ? 0 : 6);
    if (result.ec != std::errc()) return QString::number(value, 'g', 17);
    qsizetype length = result.ptr - buffer;
    // Whole values are printed without a point, so stripping zeros there would turn "100" into
    // "1". With decimals the loop stops at the point at the latest: 1e15 is printed as
    // "1000000000000000.000000" and keeps its integer zeros.
    if (!whole) {
        while (length > 0 && buffer[length - 1] == '0') --length;
        if (length > 0 && buffer[length - 1] == '.') --length;
    }
    return QString::fromLatin1(buffer, length);
}

std::optional<ConversionEngine::Result> convertMeasurement(const ParsedConversion& parsed) {
    const ResolvedUnit* from = lookUp(parsed.source);
    const ResolvedUnit* to = lookUp(parsed.target);
    // Also where a well-formed query with unknown units, or with units of different kinds such as
    // km and kg, turns into nothing.
    if (!from || !to || from->dimension != to->dimension) return std::nullopt;
    // To the base unit and back out. For 100 °C in °F: 100 * 1 + 273.15 = 373.15 K, then (373.15 -
    // 255.372) / 0.5556 = 212. The offset is added after scaling here, so it must be subtracted
    // before dividing below.
    const double base = parsed.amount * from->coefficient + from->offset;
    const double value = (base - to->offset) / to->coefficient;
    // A very large amount can overflow to infinity when it is scaled.
    if (!std::isfinite(value)) return std::nullopt;
    return ConversionEngine::Result{value, formatValue(value), to->symbol, to->name};
}

} // namespace

namespace ConversionEngine {

std::optional<Result> evaluate(const QString& query, bool autoDetect) {
    // Lower-casing lets " TO " match and fits the lower-case keys of the tables.
    const QString text = TextTrim::horizontal(query).toString().toLower();
    // Once the explicit form parses, its outcome is final: "5 km to kg" gives nothing and is not
    // tried again as a bare quantity. "5 in" has no space after "in", so it does not split and
    // goes on to detection, which gives 12.7 cm.
    if (const auto parsed = parseConversion(text)) return convertMeasurement(*parsed);
    if (!autoDetect) return std::nullopt;
    if (const auto parsed = parseAutoConversion(text)) return convertMeasurement(*parsed);
    return std::nullopt;
}

} // namespace ConversionEngine
