/*
 * Formats a rectangle's four numbers for the logs, marking whole ones with a decimal.
 */
#include "WindowManagement/RectText.h"

namespace {

QString number(double v) {
    QString text = QString::number(v, 'g', 15);
    // nan, inf and exponent forms such as 1e+20 stay as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString rectText(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3, %4)").arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}
