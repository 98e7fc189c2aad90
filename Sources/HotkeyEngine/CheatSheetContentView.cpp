#include "HotkeyEngine/CheatSheetContentView.h"

#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

CheatSheetContentView::CheatSheetContentView(const QString& title, const QList<CheatSheetGroup>& groups, QWidget* parent)
    : CheatSheetContentView(title, groups, columnCount(groups), parent) {}

CheatSheetContentView::CheatSheetContentView(const QString& title, const QList<CheatSheetGroup>& groups, int columns,
                                             QWidget* parent)
    : QWidget(parent), m_title(title), m_groups(groups), m_columns(distributeGroups(groups, columns)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(stackSpacing);
    stack->setSizeConstraint(QLayout::SetFixedSize);
    stack->addWidget(new QNLabel(m_title, QNFonts::system(15, QFont::DemiBold), QNColors::textMuted, this));

    auto* row = new QHBoxLayout;
    row->setSpacing(columnSpacing);
    for (const QList<CheatSheetGroup>& column : std::as_const(m_columns)) {
        auto* columnStack = new QVBoxLayout;
        columnStack->setSpacing(stackSpacing);
        for (const CheatSheetGroup& group : column) columnStack->addWidget(groupView(group));
        columnStack->addStretch();
        row->addLayout(columnStack);
    }
    stack->addLayout(row);
}

QWidget* CheatSheetContentView::groupView(const CheatSheetGroup& group) {
    auto* view = new QWidget(this);
    auto* rows = new QVBoxLayout(view);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(rowSpacing);
    auto* header = new QNLabel(group.moduleName, QNFonts::system(13, QFont::Bold), QNColors::text, view);
    header->setContentsMargins(0, 0, 0, 2);
    rows->addWidget(header);
    for (const CheatSheetEntry& entry : group.entries) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* shortcut = new QNLabel(entry.shortcutText, QNFonts::monospaced(13, QFont::Medium), QNColors::text, view);
        shortcut->setMinimumWidth(shortcutMinWidth);
        shortcut->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        row->addWidget(shortcut);
        row->addWidget(new QNLabel(entry.actionName, QNFonts::system(13), QNColors::textMuted, view));
        row->addStretch();
        rows->addLayout(row);
    }
    return view;
}

void CheatSheetContentView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = QNPaint::roundedRect(QRectF(rect()), cornerRadius);
    // A translucent layer of the background stands in for the thick material.
    QColor material = QNColors::bg(this);
    material.setAlphaF(0.92f);
    QNPaint::fill(p, shape, material);
    QNPaint::strokeInside(p, QRectF(rect()), cornerRadius, QNColors::panelBorder(this), 1);
}

int CheatSheetContentView::columnCount(const QList<CheatSheetGroup>& groups) {
    qsizetype lines = 0;
    for (const CheatSheetGroup& g : groups) lines += g.entries.size();
    if (lines < 7) return 1;
    if (lines <= 18) return 2;
    return 3;
}

QList<QList<CheatSheetGroup>> CheatSheetContentView::distributeGroups(const QList<CheatSheetGroup>& groups,
                                                                      int columnCount) {
    if (columnCount <= 0 || groups.isEmpty()) return {};
    QList<QList<CheatSheetGroup>> columns(columnCount);
    QList<qsizetype> heights(columnCount, 0);
    QList<CheatSheetGroup> bySize = groups;
    std::stable_sort(bySize.begin(), bySize.end(), [](const CheatSheetGroup& a, const CheatSheetGroup& b) {
        return a.entries.size() > b.entries.size();
    });
    for (const CheatSheetGroup& group : std::as_const(bySize)) {
        const auto lowest = std::min_element(heights.begin(), heights.end()) - heights.begin();
        columns[lowest].append(group);
        heights[lowest] += group.entries.size() + 1; // its lines and its header
    }
    columns.removeIf([](const QList<CheatSheetGroup>& c) { return c.isEmpty(); });
    return columns;
}
