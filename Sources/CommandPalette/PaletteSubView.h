#pragma once

#include "CommandPalette/PaletteResultRow.h"
#include "HaldenCore/Palette/CommandItem.h"

#include <QLineEdit>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class PaletteRowList;
class PaletteSubViewHeader;
class PaletteViewModel;
class QVBoxLayout;

// What the palette's content view gives the view of a mode it hosts.
struct PaletteSubViewHost {
    PaletteViewModel* palette = nullptr;
    PaletteResultRow::AppIconLookup appIcon;
    // Selects result row `row` and runs it, as Return does; a row out of range does nothing.
    std::function<void(int row)> runRow;
    std::function<void()> dismiss;
    std::function<void(const QString& moduleId, const QString& actionId)> post;
};

// The widget of a hosted view; the content view makes it when the view comes on top and deletes it when the
// view closes or another one opens over it.
class PaletteSubViewWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Redraws from the view's and the palette's state (after every change of the palette).
    virtual void sync() {}
    // Its text field, which takes the keyboard while it is shown; none: the content view keeps it.
    virtual QLineEdit* field() const { return nullptr; }
};

// A view a mode opens in place of the search view (a repository's actions, a commit message). Views stack: the
// top one is shown, and Escape closes it, back to the one below or to the search.
class PaletteSubView {
public:
    virtual ~PaletteSubView() = default;
    // Rows the palette takes as its results while the view is on top (Up, Down, Return and Ctrl+1…9 select and
    // run them); asked once, when it opens. None: the results stay as they were.
    virtual std::optional<QList<CommandItem>> rows() const { return std::nullopt; }
    // Whether it has a text field of its own: the palette's keys on the search text (Shift+Return searches the
    // web, Ctrl+Return asks the chat) then do nothing.
    virtual bool hasField() const { return false; }
    // Tab closes it, else Tab does nothing while it is open.
    virtual bool closesOnTab() const { return false; }
    // Return; true when the view took it, else the palette runs the selected row.
    virtual bool returnKey(const PaletteSubViewHost& host) {
        (void)host;
        return false;
    }
    virtual PaletteSubViewWidget* makeWidget(const PaletteSubViewHost& host, QWidget* parent) = 0;
};

// The widget of a view that lists rows: a header (symbol, title, muted detail) over the palette's results, the
// selected one highlighted. A click selects, a double click runs.
class PaletteSubViewRowList : public PaletteSubViewWidget {
    Q_OBJECT
public:
    PaletteSubViewRowList(const PaletteSubViewHost& host, const QString& symbol, const QString& title, const QString& detail,
                          QWidget* parent = nullptr);
    void sync() override;
    QList<PaletteResultRow*> rows() const { return m_rows; }

private:
    PaletteSubViewHost m_host;
    QString m_title;
    QString m_detail;
    PaletteSubViewHeader* m_header;
    PaletteRowList* m_list;
    QVBoxLayout* m_listLayout;
    QList<PaletteResultRow*> m_rows;
};
