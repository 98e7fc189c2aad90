// Numbers in a square or a circle ("3.square", "2.circle", "2.circle.fill"), drawn from a 3 x 5 pixel font so that
// no font is needed: each lit run of a row is one rectangle. In the filled circle the digits are holes (even-odd).
#include "HaldenCore/UI/Icons/SymbolDrawings.h"

#include <array>

namespace SymbolDrawings {

namespace {

// Rows top to bottom, bit 2 the left column.
constexpr std::array<std::array<int, 5>, 10> digitRows{{
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
}};

QString number(double value) { return QString::number(value, 'f', 2); }

// The rectangles of `text`'s digits, centred on (8, 8).
QString digits(const QString& text) {
    const double pixel = text.size() > 1 ? 1.2 : 1.6;
    const double gap = 0.9;
    const double width = text.size() * 3 * pixel + (text.size() - 1) * gap;
    const double left = 8 - width / 2;
    const double top = 8 - 2.5 * pixel;
    QString path;
    for (qsizetype d = 0; d < text.size(); ++d) {
        const auto& rows = digitRows[size_t(text[d].digitValue())];
        const double x0 = left + double(d) * (3 * pixel + gap);
        for (int r = 0; r < 5; ++r) {
            int c = 0;
            while (c < 3) {
                if (!(rows[size_t(r)] & (4 >> c))) {
                    ++c;
                    continue;
                }
                int end = c;
                while (end < 3 && (rows[size_t(r)] & (4 >> end))) ++end;
                const double x = x0 + c * pixel, y = top + r * pixel, w = (end - c) * pixel;
                path += QStringLiteral("M%1 %2h%3v%4h-%3z").arg(number(x), number(y), number(w), number(pixel));
                c = end;
            }
        }
    }
    return path;
}

QByteArray svg(const QString& body) {
    return (QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)") + body + QStringLiteral("</svg>")).toUtf8();
}

} // namespace

const QHash<QString, QByteArray>& numbered() {
    static const QHash<QString, QByteArray> d = [] {
        QHash<QString, QByteArray> drawings;
        for (int n = 1; n <= 11; ++n) {
            const QString text = QString::number(n);
            const QString glyph = QStringLiteral(R"(<path fill="#000" d="%1"/>)").arg(digits(text));
            drawings.insert(text + QStringLiteral(".square"),
                            svg(QStringLiteral(R"(<rect x="1.75" y="1.75" width="12.5" height="12.5" rx="3" fill="none" stroke="#000" stroke-width="1.3"/>)") + glyph));
            drawings.insert(text + QStringLiteral(".circle"),
                            svg(QStringLiteral(R"(<circle cx="8" cy="8" r="6.6" fill="none" stroke="#000" stroke-width="1.3"/>)") + glyph));
            drawings.insert(text + QStringLiteral(".circle.fill"),
                            svg(QStringLiteral(R"(<path fill="#000" fill-rule="evenodd" d="M8 0.8A7.2 7.2 0 1 1 8 15.2A7.2 7.2 0 1 1 8 0.8z%1"/>)").arg(digits(text))));
        }
        return drawings;
    }();
    return d;
}

} // namespace SymbolDrawings
