/*
 * Computes the frames, legends and marks of one layer's keycaps from its rows, without drawing
 * anything. plan is the entry point: it separates the arrow cluster from the main rows, takes the
 * widest row in key units, derives the keyboard width from it and then places the rows from top to
 * bottom. Each row gets its own unit width, so all main rows end at the same right edge however
 * many units they hold. The height depends on the rows alone and not on the available width, so
 * callers may ask for it before a width is known.
 */
#include "Halden/Settings/Keyboard/KeyboardLayoutGeometry.h"

#include <QHash>

#include <algorithm>

namespace KeyboardLayoutGeometry {

double units(const QString& source) {
    static const QHash<QString, double> widths{
        {"spc", 6},    {"lsft", 2.25}, {"rsft", 2.75}, {"ret", 2},     {"bspc", 2},    {"caps", 1.75}, {"tab", 1.5},
        {"lmet", 1.5}, {"rmet", 1.5},  {"lctl", 1.25}, {"rctl", 1.25}, {"lalt", 1.25}, {"ralt", 1.25},
    };
    // A name missing from the table is one unit wide.
    return widths.value(source, 1);
}

QString label(const QString& source) {
    static const QHash<QString, QString> legends{
        {"esc", "esc"},       {"bspc", "\u232B"},   {"tab", "\u21E5"},    {"caps", "\u21EA"},   {"ret", "\u21B5"},
        {"lsft", "Shift"},    {"rsft", "Shift"},    {"lctl", "Ctrl"},     {"rctl", "Ctrl"},     {"lalt", "Alt"},
        {"ralt", "Alt"},      {"lmet", "Super"},    {"rmet", "Super"},    {"spc", "space"},     {"up", "\u2191"},
        {"left", "\u2190"},   {"down", "\u2193"},   {"right", "\u2192"},  {"grv", "`"},         {"102d", "`"},
    };
    const auto it = legends.constFind(source);
    // Names without a legend are shown in capitals: "a" gives "A" and "f1" gives "F1".
    return it != legends.constEnd() ? *it : source.toUpper();
}

bool isFunctionRow(const KanataLayout::Row& row) {
    auto has = [&](const char* name) {
        return std::any_of(row.keys.begin(), row.keys.end(), [&](const KanataLayout::Key& k) { return k.source == QLatin1String(name); });
    };
    return has("f1") && has("f12");
}

namespace {
QStringList sourcesOf(const KanataLayout::Row& row) {
    QStringList names;
    for (const auto& key : row.keys) names.append(key.source);
    return names;
}
} // namespace

// The match is exact: "up" alone in the second to last row, then "left", "down", "right" in that
// order. plan indexes these keys without further checks and relies on this. Needing three rows
// leaves at least one main row to put the cluster beside.
bool hasArrowCluster(const QList<KanataLayout::Row>& rows) {
    return rows.size() >= 3 && sourcesOf(rows[rows.size() - 2]) == QStringList{"up"} &&
           sourcesOf(rows.last()) == QStringList{"left", "down", "right"};
}

QList<KanataLayout::Row> mainRows(const QList<KanataLayout::Row>& rows) {
    return hasArrowCluster(rows) ? rows.mid(0, rows.size() - 2) : rows;
}

double rowUnits(const KanataLayout::Row& row, const QList<KanataLayout::Row>& rows) {
    double sum = 0;
    for (const auto& key : row.keys) sum += units(key.source);
    const QList<KanataLayout::Row> main = mainRows(rows);
    // The cluster takes three units at the end of the last main row, so that row's own keys become
    // narrower to make room.
    if (hasArrowCluster(rows) && !main.isEmpty() && row.index == main.last().index) sum += 3;
    return std::max(sum, 1.0);
}

QString actionLabel(const KanataLayout& layout, const QString& action) {
    const QString label = layout.shortActionLabel(action);
    if (label == QLatin1String("Tap/Hold")) return QStringLiteral("Hold");
    if (label == QLatin1String("Double")) return QStringLiteral("2\u00D7");
    // What still opens with a parenthesis is an expression, not a short label, so the cap shows
    // one word for it.
    if (label.startsWith(QLatin1Char('('))) return QStringLiteral("Custom");
    return label;
}

bool isChanged(const KanataLayout& layout, const KanataLayout::Key& key) {
    const QString resolved = layout.resolvedAction(key.action);
    return resolved != key.source && resolved != QLatin1String("_");
}

QString help(const KanataLayout& layout, const KanataLayout::Key& key) {
    return label(key.source) + QStringLiteral(": ") + layout.readableAction(key.action);
}

Plan plan(const KanataLayout& layout, const QString& layer, std::optional<qint64> selectedKey, double availableWidth,
          double gap) {
    const QList<KanataLayout::Row> rows = layout.rows(layer);
    const QList<KanataLayout::Row> main = mainRows(rows);
    const bool arrows = hasArrowCluster(rows);
    const bool functionRow = std::any_of(main.begin(), main.end(), [](const auto& r) { return isFunctionRow(r); });

    Plan result;
    // A row counts 48, and a function row takes off 14 because its keys are 30 high instead of 44.
    // Five main rows with a function row give 5 * 48 + 52 - 14 = 278.
    result.height = main.size() * 48.0 + 52 - (functionRow ? 14 : 0);
    for (const auto& row : main) result.maxUnits = std::max(result.maxUnits, rowUnits(row, rows));
    const double U = result.maxUnits;
    // The width at which a unit in the widest row is just minUnitWidth. With 15 units and a gap of
    // 4 this is 15 * 18 + 4 * 14 = 326.
    const double smallest = U * minUnitWidth + gap * (U - 1);
    const double preferred = std::min(availableWidth - margin, maxKeyboardWidth);
    // A narrow view does not squeeze keys below the minimum. In the example, 756 available gives
    // 720, while 300 available leaves 264, so 326 is used and contentWidth becomes 362, wider than
    // the view.
    const double K = smallest <= preferred ? preferred : smallest;
    result.keyboardWidth = K;
    result.contentWidth = K + margin;

    const double boardWidth = std::max(availableWidth, result.contentWidth) - 16;
    result.board = QRectF(8, 8, boardWidth, result.height - 16);

    double stackHeight = 0;
    for (const auto& row : main) stackHeight += isFunctionRow(row) ? 30 : 44;
    // Without main rows there are no gaps; the lower bound keeps the count from going to -1.
    stackHeight += gap * std::max<qsizetype>(0, main.size() - 1);
    const double left = result.board.left() + (result.board.width() - K) / 2;
    double y = result.board.top() + (result.board.height() - stackHeight) / 2;

    auto keycap = [&](const KanataLayout::Key& key, const QRectF& frame) {
        Keycap cap{key, frame, selectedKey && *selectedKey == key.index, label(key.source), std::nullopt,
                   frame.height() <= 30 ? 10.0 : 12.0};
        // Arrow keys are 20 high and so carry no mark, even when changed; function keys at 30 can
        // have one.
        if (isChanged(layout, key) && frame.height() > 24) cap.mark = actionLabel(layout, key.action);
        result.keys.append(cap);
    };

    for (qsizetype r = 0; r < main.size(); ++r) {
        const KanataLayout::Row& row = main[r];
        const double units_ = rowUnits(row, rows);
        // Solves K = u * units + gap * (units - 1) for u, as if the row held only single-unit
        // keys.
        const double u = (K - gap * (units_ - 1)) / units_;
        const double height = isFunctionRow(row) ? 30 : 44;
        double x = left;
        for (const auto& key : row.keys) {
            const double n = units(key.source);
            // A wide key also covers the gaps between the units it replaces. With u = 44 and a gap
            // of 4, a two-unit key is 92 wide, as much as two letter keys and the gap between
            // them.
            const double width = u * n + (n - 1) * gap;
            keycap(key, QRectF(x, y, width, height));
            x += width + gap;
        }
        if (arrows && r == main.size() - 1) {
            // Two keys of 20 and one gap are centred on the row's height; x already stands one gap
            // past the row's last key. "up" goes into the middle of three columns, above "down".
            const double top = y + (height - (40 + gap)) / 2;
            keycap(rows[rows.size() - 2].keys.first(), QRectF(x + u + gap, top, u, 20));
            for (int i = 0; i < 3; ++i) keycap(rows.last().keys[i], QRectF(x + i * (u + gap), top + 20 + gap, u, 20));
        }
        y += height + gap;
    }
    return result;
}

} // namespace KeyboardLayoutGeometry
