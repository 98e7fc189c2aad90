#pragma once

#include <QWidget>

#include <optional>
#include <utility>

class PaletteResultRow;

// The column of a palette's result rows. A screen reader reads it as a list named `name`, one entry per row named by
// its title and subtitle, the highlighted row selected and, while its window has the keyboard, focused. The keys
// stay in the search field, which moves the highlight: so each time the highlight comes to another item the list
// tells screen readers that this row has the focus, and when no row is left the focus goes back to the field.
class PaletteRowList : public QWidget {
    Q_OBJECT
public:
    explicit PaletteRowList(const QString& name, QWidget* parent = nullptr);

    // In list order.
    QList<PaletteResultRow*> rows() const;
    // After the rows were made again: tells of the highlighted row when it is another item, or the same in another
    // place, than the one told last. Rows made while the list does not show are taken as told.
    void rowsChanged();

private:
    std::optional<std::pair<QString, int>> m_told; // id and place of the highlighted row last told or shown
    bool m_rowHasFocus = false;                    // a row was told as the focus and the field has not had it back
};
