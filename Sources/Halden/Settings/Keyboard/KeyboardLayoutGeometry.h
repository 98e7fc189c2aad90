#pragma once

#include "HaldenCore/Keyboard/KanataLayout.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// Where every keycap of one layer goes, in key units of an ordinary letter key: wide keys from a fixed table,
// a function row, an inverted-T arrow cluster beside the last row. Plain arithmetic; drawn by KeyboardLayoutView.
namespace KeyboardLayoutGeometry {

inline constexpr double maxKeyboardWidth = 720;
inline constexpr double minUnitWidth = 18;
inline constexpr double margin = 36; // the board's padding (10) and its margin (8), both sides

double units(const QString& source);
QString label(const QString& source);
bool isFunctionRow(const KanataLayout::Row& row);
bool hasArrowCluster(const QList<KanataLayout::Row>& rows);
QList<KanataLayout::Row> mainRows(const QList<KanataLayout::Row>& rows);
double rowUnits(const KanataLayout::Row& row, const QList<KanataLayout::Row>& rows);
// The mark of a changed key ("Hold", "2×", "Layer", "Custom", "Super+C", ...).
QString actionLabel(const KanataLayout& layout, const QString& action);
// The key does something other than its own name (aliases followed) and does not pass through.
bool isChanged(const KanataLayout& layout, const KanataLayout::Key& key);
// The keycap's hover text: the legend, ": " and the readable action.
QString help(const KanataLayout& layout, const KanataLayout::Key& key);

struct Keycap {
    KanataLayout::Key key;
    QRectF frame;
    bool selected = false;
    QString legend;
    std::optional<QString> mark; // only on a changed key taller than 24
    double legendSize = 12;
};

struct Plan {
    double height = 52;          // the view's fixed height
    double keyboardWidth = 0;    // K
    double contentWidth = 0;     // K plus the margins: wider than the view means it scrolls
    double maxUnits = 1;         // U
    QRectF board;                // the rounded board behind the keys
    QList<Keycap> keys;
};

Plan plan(const KanataLayout& layout, const QString& layer, std::optional<qint64> selectedKey, double availableWidth,
          double gap);

} // namespace KeyboardLayoutGeometry
