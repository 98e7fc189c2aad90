#pragma once

#include "HotkeyEngine/CheatSheetDisplayHelper.h"

#include <QWidget>

// The sheet: the title, then the groups in balanced columns, on a rounded panel background. Keeps its ideal
// size: whoever hosts it never stretches or squeezes it.
class CheatSheetContentView : public QWidget {
    Q_OBJECT
public:
    // In `columns` columns; by default as many as columnCount() gives.
    CheatSheetContentView(const QString& title, const QList<CheatSheetGroup>& groups, QWidget* parent = nullptr);
    CheatSheetContentView(const QString& title, const QList<CheatSheetGroup>& groups, int columns, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QList<CheatSheetGroup>& groups() const { return m_groups; }
    // The groups as placed, column by column.
    const QList<QList<CheatSheetGroup>>& columns() const { return m_columns; }

    // Fewer than 7 lines: one column; up to 18: two; more: three.
    static int columnCount(const QList<CheatSheetGroup>& groups);
    // Largest groups first, each into the lowest column (leftmost on a tie); empty columns are dropped.
    static QList<QList<CheatSheetGroup>> distributeGroups(const QList<CheatSheetGroup>& groups, int columnCount);

    static constexpr int padding = 20;
    static constexpr int stackSpacing = 16;
    static constexpr int columnSpacing = 28;
    static constexpr int rowSpacing = 4;
    static constexpr int shortcutMinWidth = 90;
    static constexpr int cornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* groupView(const CheatSheetGroup& group);

    QString m_title;
    QList<CheatSheetGroup> m_groups;
    QList<QList<CheatSheetGroup>> m_columns;
};
