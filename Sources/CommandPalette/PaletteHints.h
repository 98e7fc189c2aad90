#pragma once

#include "CommandPalette/FilterMode.h"
#include "HaldenCore/Sections/WebSearchConfig.h"

#include <QWidget>

#include <functional>
#include <optional>

class PaletteViewModel;
class QGridLayout;
class QVBoxLayout;

// What the web-search and clipboard-type hint views show: nothing, a heading over a grid of clickable cells, or
// one line naming the chosen site or filter. A click types the cell's trigger and a space into the search field.
struct PaletteHintContent {
    struct Cell {
        QString id;
        QString icon; // symbol name; one the symbol set does not know draws no image
        QString label;
        QString trigger;
    };
    bool visible = false;
    QString heading; // shown upper case
    int columns = 0;
    QList<Cell> cells;
    QString line; // the one-line form when not empty

    static PaletteHintContent webSearch(const std::optional<WebSearchSite>& active, bool showFilterHints,
                                        const QList<WebSearchSite>& sites);
    static PaletteHintContent clipboardTypes(const std::optional<ClipboardTypeFilter>& active, bool showFilterHints);
    // One line alone; nothing for none.
    static PaletteHintContent lineOnly(const std::optional<QString>& line);
    // The search text a click on the cell sets.
    static QString clickText(const Cell& cell) { return cell.trigger + QLatin1Char(' '); }
};

// One hint cell: a flat button with the icon, the label and the trigger, highlighted while hovered.
class FilterHintRow : public QWidget {
    Q_OBJECT
public:
    FilterHintRow(const QString& icon, const QString& label, const QString& trigger, std::function<void()> action,
                  QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QString trigger() const { return m_trigger; }
    bool drawsIcon() const;
    bool isHovered() const { return m_hovered; }
    void click() { if (m_action) m_action(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_icon, m_label, m_trigger;
    std::function<void()> m_action;
    bool m_hovered = false;
};

// A hint view drawn from `PaletteHintContent`; rebuilt only when the content changes.
class PaletteHintView : public QWidget {
    Q_OBJECT
public:
    explicit PaletteHintView(std::function<void(const QString& searchText)> onPick, QWidget* parent = nullptr);
    void setContent(const PaletteHintContent& content);
    QList<FilterHintRow*> cells() const;
    QString headingText() const;
    QString lineText() const;

private:
    std::function<void(const QString&)> m_onPick;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
    QString m_signature;
};
