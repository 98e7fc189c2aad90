/*
 * Evaluates a typed calculation, plain or LaTeX, to a double and formats doubles for display.
 * evaluateValue tries the LaTeX reading first when the text holds a backslash or brace, then the
 * plain one, which must pass a cheap check and has its decimal separators rewritten. Both readings
 * run the same Parser, whose methods share one position and call each other from loosest to
 * tightest binding: expression, term, unary, power, primary. An empty optional means failure at
 * every level, and infinite or NaN results are turned into it at the end.
 */
#include "CommandPalette/Tools/CalculatorEngine.h"

#include "HaldenCore/Core/TextTrim.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace {

using Value = std::optional<double>;

// ASCII only, because parseNumber narrows the accepted characters to char; QChar::isDigit would
// let in digits of other scripts.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A recursive-descent reader over one text; `latex` switches on the LaTeX rules (commands, braces,
// \cdot \times \div). One left-to-right pass; any failure yields nothing.
// Every nesting (group, minus sign, exponent, command argument) passes through parseUnary, which stops at
// maxDepth levels: deeper text is not a calculation, and a pasted query must not exhaust the stack.
class Parser {
public:
    // Keeps a view of the text, not a copy, so the caller's string must outlive the parser. The
    // position is never rewound, so a parser reads its text once.
    Parser(QStringView text, std::optional<double> answer, bool latex) : m_text(text), m_answer(answer), m_latex(latex) {}

    // One expression, then only spaces to the end.
    Value parseAll() {
        const Value value = parseExpression();
        if (!value) return {};
        skipSpaces();
        // Leftover text fails the whole reading: "2 3" stops at the 3 and gives nothing rather
        // than 2.
        if (m_pos != m_text.size()) return {};
        return value;
    }

private:
    // At the end this gives a null character, which matches no operator or bracket, so callers
    // need no bounds check of their own.
    QChar peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }
    void skipSpaces() {
        while (m_pos < m_text.size() && m_text[m_pos] == u' ') ++m_pos;
    }
    bool consume(QChar c) {
        skipSpaces();
        if (peek() != c) return false;
        ++m_pos;
        return true;
    }

    // The whole command text at the position, not followed by a letter.
    bool matchCommand(QStringView command) {
        // The position moves only on a full match, so callers can try one command after another.
        // It does not skip spaces; callers do that first. "\div2" matches \div, "\divide" does
        // not.
        if (!m_text.mid(m_pos).startsWith(command)) return false;
        const qsizetype after = m_pos + command.size();
        if (after < m_text.size() && m_text[after].isLetter()) return false;
        m_pos = after;
        return true;
    }

    // Folding into left as it goes groups from the left: "10-4-3" is (10-4)-3 = 3.
    Value parseExpression() {
        Value left = parseTerm();
        while (left) {
            skipSpaces();
            const QChar op = peek();
            if (op != u'+' && op != u'-') break;
            ++m_pos;
            const Value right = parseTerm();
            if (!right) return {};
            left = op == u'+' ? *left + *right : *left - *right;
        }
        return left;
    }

    enum class TermOperator { none, multiply, divide, remainder };

    // On none the character stays unread, so a ")" or "+" is left for the caller further up to
    // deal with.
    TermOperator readTermOperator() {
        skipSpaces();
        switch (peek().unicode()) {
        case u'*': ++m_pos; return TermOperator::multiply;
        case u'/': ++m_pos; return TermOperator::divide;
        case u'%': ++m_pos; return TermOperator::remainder;
        case u'\\':
            if (!m_latex) return TermOperator::none;
            if (matchCommand(u"\\cdot") || matchCommand(u"\\times")) return TermOperator::multiply;
            if (matchCommand(u"\\div")) return TermOperator::divide;
            return TermOperator::none;
        default: return TermOperator::none;
        }
    }

    // Groups from the left like parseExpression: "8/4*2" is 4. There is no implied multiplication,
    // so "2\pi" leaves \pi unread and parseAll fails.
    Value parseTerm() {
        Value left = parseUnary();
        while (left) {
            const TermOperator op = readTermOperator();
            if (op == TermOperator::none) break;
            const Value right = parseUnary();
            if (!right) return {};
            switch (op) {
            case TermOperator::multiply: left = *left * *right; break;
            case TermOperator::divide: left = *left / *right; break;
            // fmod takes the sign of the left operand: "-7%3" is -1.
            case TermOperator::remainder: left = std::fmod(*left, *right); break;
            case TermOperator::none: break;
            }
        }
        return left;
    }

    // Counts the nesting now open, not the total: the destructor lowers it on every return,
    // failures included, so in "(1)+(2)" the second group starts no deeper than the first.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(++d) {}
        ~DepthGuard() { --depth; }
    };

    // Any number of minus signs; no unary plus. The minus applies to the whole power ("-2^2" is -4).
    Value parseUnary() {
        const DepthGuard guard(m_depth);
        if (m_depth > CalculatorEngine::maxDepth) return {};
        skipSpaces();
        if (peek() == u'-') {
            ++m_pos;
            const Value value = parseUnary();
            if (!value) return {};
            return -*value;
        }
        return parsePower();
    }

    // The exponent is a unary, so "^" groups from the right; in LaTeX a braced exponent ends the power.
    Value parsePower() {
        const Value base = parsePrimary();
        if (!base) return {};
        if (!consume(u'^')) return base;
        Value exponent;
        skipSpaces();
        if (m_latex && peek() == u'{') exponent = parseBracedExpression();
        else exponent = parseUnary();
        if (!exponent) return {};
        return std::pow(*base, *exponent);
    }

    Value parsePrimary() {
        skipSpaces();
        const QChar c = peek();
        if (m_latex && c == u'\\') return parseLatexCommand();
        if (c == u'(') return parseGroup(u'(', u')');
        if (m_latex && c == u'{') return parseGroup(u'{', u'}');
        // The outer optional says whether "ans" was there, the inner one whether it has a value.
        // An "ans" without a previous answer therefore returns failure here instead of going on to
        // parseNumber.
        if (const auto answer = parseAnswer()) return *answer;
        return parseNumber();
    }

    // "ans" in any letter case: the previous answer; without one the whole reading fails.
    std::optional<Value> parseAnswer() {
        if (m_text.size() - m_pos < 3) return std::nullopt;
        if (m_text.mid(m_pos, 3).compare(u"ans", Qt::CaseInsensitive) != 0) return std::nullopt;
        m_pos += 3;
        return m_answer;
    }

    // Digits with at most one ".": "5." and ".5" are numbers, a lone "." is not.
    Value parseNumber() {
        skipSpaces();
        std::string digits;
        bool sawPoint = false;
        while (m_pos < m_text.size()) {
            // A second point ends the number: "1.2.3" reads 1.2, and the ".3" left over makes
            // parseAll fail.
            const QChar c = m_text[m_pos];
            if (isAsciiDigit(c)) digits.push_back(char(c.unicode()));
            else if (c == u'.' && !sawPoint) { sawPoint = true; digits.push_back('.'); }
            else break;
            ++m_pos;
        }
        if (digits.empty() || digits == ".") return {};
        if (digits.front() == '.') digits.insert(digits.begin(), '0');
        if (digits.back() == '.') digits.push_back('0');
        double value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Digits too large for a double are reported as an error by from_chars and fail here.
        if (error != std::errc() || end != digits.data() + digits.size()) return {};
        return value;
    }

    // Checks the opening bracket itself, because \frac and \sqrt call it without looking first:
    // "\frac12" fails for want of braces.
    Value parseGroup(QChar open, QChar close) {
        if (!consume(open)) return {};
        const Value value = parseExpression();
        if (!value || !consume(close)) return {};
        return value;
    }
    Value parseBracedExpression() { return parseGroup(u'{', u'}'); }
    Value parseBracketedExpression() { return parseGroup(u'[', u']'); }

    // A braced group, "(" expression ")", "ans" or a number; never a command or a signed value.
    Value parseFunctionArg() {
        skipSpaces();
        const QChar c = peek();
        if (c == u'{') return parseBracedExpression();
        if (c == u'(') return parseGroup(u'(', u')');
        if (const auto answer = parseAnswer()) return *answer;
        return parseNumber();
    }

    // Takes just the one argument, so a following power applies to the result: "\sin 2^2" is the
    // square of sin 2. Angles are in radians.
    Value applyFunction(double (*function)(double)) {
        const Value argument = parseFunctionArg();
        if (!argument) return {};
        return function(*argument);
    }

    Value parseLatexCommand() {
        if (matchCommand(u"\\frac")) {
            const Value numerator = parseBracedExpression();
            if (!numerator) return {};
            const Value denominator = parseBracedExpression();
            if (!denominator) return {};
            return *numerator / *denominator;
        }
        if (matchCommand(u"\\sqrt")) {
            double index = 2;
            skipSpaces();
            if (peek() == u'[') {
                const Value given = parseBracketedExpression();
                if (!given) return {};
                index = *given;
            }
            const Value radicand = parseBracedExpression();
            if (!radicand) return {};
            // The root is taken as a power: "\sqrt[3]{8}" is 8^(1/3) = 2. A negative radicand such
            // as in "\sqrt{-4}" gives NaN, which finite() drops.
            return std::pow(*radicand, 1.0 / index);
        }
        if (matchCommand(u"\\sin")) return applyFunction([](double x) { return std::sin(x); });
        if (matchCommand(u"\\cos")) return applyFunction([](double x) { return std::cos(x); });
        if (matchCommand(u"\\tan")) return applyFunction([](double x) { return std::tan(x); });
        if (matchCommand(u"\\log")) return applyFunction([](double x) { return std::log10(x); });
        if (matchCommand(u"\\ln")) return applyFunction([](double x) { return std::log(x); });
        if (matchCommand(u"\\abs")) return applyFunction([](double x) { return std::fabs(x); });
        if (matchCommand(u"\\pi")) return std::numbers::pi;
        if (matchCommand(u"\\e")) return std::numbers::e;
        if (matchCommand(u"\\left")) {
            if (!consume(u'(')) return {};
            const Value value = parseExpression();
            if (!value) return {};
            // matchCommand does not skip spaces, so "\left( 1 \right)" needs this. The inner
            // expression stops at \right because it is no term operator.
            skipSpaces();
            if (!matchCommand(u"\\right") || !consume(u')')) return {};
            return value;
        }
        return {};
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
    std::optional<double> m_answer;
    bool m_latex;
};

// Division by zero and logarithms of negative numbers are not stopped while parsing; an infinity
// or NaN that reaches the final result becomes no result here.
Value finite(Value value) {
    if (!value || !std::isfinite(*value)) return {};
    return value;
}

// The word "ans" with a word boundary on both sides, in any letter case.
bool containsAnswerWord(QStringView text) {
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c.isMark(); };
    for (qsizetype i = 0; i + 3 <= text.size(); ++i) {
        if (text.mid(i, 3).compare(u"ans", Qt::CaseInsensitive) != 0) continue;
        const bool startsWord = i == 0 || !isWordChar(text[i - 1]);
        const bool endsWord = i + 3 == text.size() || !isWordChar(text[i + 3]);
        if (startsWord && endsWord) return true;
    }
    return false;
}

// Leaves "." as the one decimal point the parser knows. "1,234.5" becomes 1234.5 in dot mode and
// 1.2345 in comma mode; in both mode it becomes "1.234.5", which does not parse.
QString normalisedSeparators(QStringView text, DecimalSeparatorMode mode) {
    QString out = text.toString();
    switch (mode) {
    case DecimalSeparatorMode::both: out.replace(u',', u'.'); break;
    case DecimalSeparatorMode::dot: out.remove(u','); break;
    // Points must go before commas become points, or the decimal point would be removed as well.
    case DecimalSeparatorMode::comma: out.remove(u'.').replace(u',', u'.'); break;
    }
    return out;
}

} // namespace

namespace CalculatorEngine {

std::optional<double> evaluateValue(const QString& text, DecimalSeparatorMode decimalMode, std::optional<double> answer) {
    const QStringView trimmed = TextTrim::horizontal(text);
    if (trimmed.contains(u'\\') || trimmed.contains(u'{')) {
        // The LaTeX reading gets the separators as typed, so decimalMode has no effect on it and a
        // comma ends a number.
        if (const Value latex = evaluateLatex(trimmed.toString(), answer)) return latex;
    }
    // Keeps ordinary queries out: a bare "42" has no operator and gives nothing. Text with "ans"
    // needs its own test, since letters fail looksLikeMathExpression.
    if (!containsAnswerWord(trimmed) && !looksLikeMathExpression(trimmed.toString(), decimalMode)) return {};
    const QString normalised = normalisedSeparators(trimmed, decimalMode);
    return finite(Parser(normalised, answer, false).parseAll());
}

std::optional<double> evaluateLatex(const QString& text, std::optional<double> answer) {
    QStringView body = TextTrim::horizontal(text);
    // The minimum sizes keep the opening and closing marks from sharing characters: a lone "$"
    // both starts and ends with "$". One pair is removed, so "$$1$$" still holds a "$" and fails.
    if (body.size() >= 2 && body.startsWith(u'$') && body.endsWith(u'$')) body = body.mid(1, body.size() - 2);
    else if (body.size() >= 4 && body.startsWith(u"\\(") && body.endsWith(u"\\)")) body = body.mid(2, body.size() - 4);
    body = TextTrim::horizontal(body);
    if (body.isEmpty()) return {};
    return finite(Parser(body, answer, true).parseAll());
}

// A filter, not a parse: "5-" passes and fails later in the parser. Both separators are allowed
// whatever the mode.
bool looksLikeMathExpression(const QString& text, DecimalSeparatorMode) {
    const QStringView trimmed = TextTrim::horizontal(text);
    if (trimmed.isEmpty()) return false;
    static constexpr QStringView allowed = u"0123456789+-*/%^() .,";
    for (const QChar c : trimmed)
        if (!allowed.contains(c)) return false;
    if (trimmed.size() == 1) return false;
    static constexpr QStringView operators = u"+-*/%^";
    // Starts at 1 and wants an operand before the operator, so a leading sign does not count: "-5"
    // is refused, "3 - 5" accepted.
    for (qsizetype i = 1; i < trimmed.size(); ++i) {
        if (!operators.contains(trimmed[i])) continue;
        qsizetype before = i - 1;
        while (before >= 0 && trimmed[before] == u' ') --before;
        if (before < 0) continue;
        const QChar c = trimmed[before];
        if (isAsciiDigit(c) || c == u')' || c == u'.' || c == u',') return true;
    }
    return false;
}

QString formatResult(double value) {
    // Room for the longest fixed form: a sign, 309 integer digits, a point and 10 decimals.
    char buffer[400];
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
        return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    // Rounding to ten decimals hides binary noise: 0.1+0.2 becomes "0.3000000000", then "0.3" once
    // the zeros are cut.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 10);
    if (result.ec != std::errc()) return QString::number(value, 'g', 17);
    // The ten decimals guarantee a point, where the cutting of zeros stops, so those of a whole
    // number such as 1e15 survive.
    qsizetype length = result.ptr - buffer;
    while (length > 0 && buffer[length - 1] == '0') --length;
    if (length > 0 && buffer[length - 1] == '.') --length;
    return QString::fromLatin1(buffer, length);
}

QString displayName(DecimalSeparatorMode mode) {
    switch (mode) {
    case DecimalSeparatorMode::both: return QStringLiteral("Both (. and ,)");
    case DecimalSeparatorMode::dot: return QStringLiteral("Dot only (.)");
    case DecimalSeparatorMode::comma: return QStringLiteral("Comma only (,)");
    }
    return {};
}

} // namespace CalculatorEngine
