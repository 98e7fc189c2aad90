#pragma once

#include "HaldenCore/UI/Modifiers/QNLabel.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

// The caption above a card: 13 pt medium, `QNColors::textMuted`, case unchanged.
class QNSectionLabel : public QNLabel {
    Q_OBJECT
public:
    explicit QNSectionLabel(const QString& title, QWidget* parent = nullptr);
};

// The rounded surface behind a card's rows: `QNColors::surface` with a 1 pt `QNColors::glassBorder` inner border.
class QNCardBody : public QWidget {
    Q_OBJECT
public:
    explicit QNCardBody(QWidget* parent = nullptr);
    QVBoxLayout* rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_rows;
};

// A group of rows on a rounded surface, with an optional caption above it. The card adds no padding;
// the rows bring their own.
class QNSettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit QNSettingsCard(const std::optional<QString>& title = std::nullopt, QWidget* parent = nullptr);

    QNSectionLabel* titleLabel() const { return m_title; } // null without a title
    QNCardBody* body() const { return m_body; }

    // Appends a row (the card takes ownership) and returns it.
    template <class Row>
    Row* addRow(Row* row) {
        addWidget(row);
        return row;
    }
    void addWidget(QWidget* row);
    // Appends a `QNSettingsRowDivider`.
    void addDivider(qreal leadingInset = QNLayout::dividerInset);

private:
    QNSectionLabel* m_title = nullptr;
    QNCardBody* m_body;
};
