#pragma once

#include "CommandPalette/PaletteResultRow.h"
#include "CommandPalette/PaletteSubView.h"

#include <QLineEdit>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class PaletteAIChatView;
class PaletteDetailPane;
class PaletteHintView;
class PaletteOpenWithView;
class PaletteShortcutHelpView;
class PaletteModeCards;
class PaletteRowList;
class PaletteViewModel;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The search field of the palette: draws the grey completion behind the typed text.
class PaletteSearchField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    void setCompletion(const std::optional<QString>& completion);
    std::optional<QString> completion() const { return m_completion; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_completion;
};

// The palette's content. One view at a time, in this order of precedence: the Open With chooser, the shortcut
// help, the top view a mode opened (hosted here: placed in the card, given the keyboard, sized by it), the AI
// chat, else the search view (field with mode chip, the modes' cards, hints, result rows and the detail pane).
// Return and Escape end here after the panel's key commands; running the selection records the query, executes
// through the view model and posts the item.
class PaletteContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int pad = 20;           // transparent margin around the card
    static constexpr int width = 660;
    static constexpr int searchHeight = 64;
    static constexpr int maxVisibleRows = 9;
    static constexpr int windowActionDelayMs = 200;

    struct Environment {
        std::function<void()> dismiss;
        std::function<void(const QVariantMap& userInfo)> postExecuted;
        PaletteResultRow::AppIconLookup appIcon;
        // Runs after the panel has closed and the focus went back (window and AI actions).
        std::function<void(int delayMs, std::function<void()> work)> afterClosing;
    };

    enum class View { openWith, shortcutHelp, subView, aiChat, search };

    PaletteContentView(PaletteViewModel& model, Environment environment, QWidget* parent = nullptr);

    // The view the model's state asks for.
    static View chooseView(const PaletteViewModel& model);
    View currentView() const { return m_view; }
    // Escape: closes Open With, hides the help, closes the top view of a mode, leaves the folder scope, leaves the
    // chat; with none of these it dismisses.
    static void handleEscapeKey(PaletteViewModel& model, const std::function<void()>& dismiss);
    // Sends the trimmed field text as the next chat question; ignores empty text.
    static void submitAIChatQuery(PaletteViewModel& model);
    // Return: opens with the chosen application, goes to a mode's view, asks the chat, or runs the selection.
    void handleReturnKey();
    // Keys after the panel's key commands (Return, arrows, Ctrl+1...9 in a mode's view of rows); true when taken.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    // The fields whose keys the panel routes; a mode's view adds its own (`keyFieldAdded`).
    QList<QWidget*> keyFields() const;

    PaletteAIChatView* chatView() const { return m_chat; }
    PaletteOpenWithView* openWithView() const { return m_openWith; }
    // The widget of the mode's view on top; null without one.
    PaletteSubViewWidget* subViewWidget() const { return m_hosted; }
    PaletteShortcutHelpView* shortcutHelpView() const { return m_help; }
    PaletteHintView* webSearchHints() const { return m_webHints; }
    PaletteHintView* clipboardTypeHints() const { return m_clipboardHints; }
    // The line in place of an empty list that says why it is empty.
    PaletteHintView* emptyResultsLine() const { return m_emptyLine; }
    PaletteDetailPane* detailPane() const { return m_detail; }
    QScrollArea* resultList() const { return m_scroll; }
    PaletteModeCards* modeCards() const { return m_modeCards; }

    PaletteSearchField* searchField() const { return m_field; }
    QList<PaletteResultRow*> rows() const { return m_rows; }
    // The card's rectangle inside the view (the view minus its transparent margin).
    QRect cardRect() const { return rect().adjusted(pad, pad, -pad, -pad); }
    QSize preferredSize() const;

    // Runs the highlighted row (or the multi-selection), as the Enter key does.
    void runSelection();
    void syncFromModel();

Q_SIGNALS:
    void preferredSizeChanged(QSize size);
    void keyFieldAdded(QWidget* field);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The widget that shows `view`.
    QWidget* viewWidget(View view) const;
    void rebuildRows();
    void runItem(const CommandItem& item);
    void runRow(int row);
    void openWithChosenApplication();
    PaletteSubViewHost subViewHost();
    // Makes the widget of the model's top view when that view changed.
    void hostSubView();
    void syncSearchView();
    void reportPreferredSize();
    void syncDetailPane();
    void focusCurrentView(View previous, const QWidget* previousWidget);
    void pickHint(const QString& searchText);

    PaletteViewModel& m_model;
    Environment m_env;
    View m_view = View::search;
    QWidget* m_searchView;
    PaletteSearchField* m_field;
    QLabel* m_modeChip;
    PaletteModeCards* m_modeCards;
    PaletteHintView* m_webHints;
    PaletteHintView* m_clipboardHints;
    PaletteHintView* m_emptyLine;
    PaletteDetailPane* m_detail;
    PaletteAIChatView* m_chat;
    PaletteOpenWithView* m_openWith;
    QVBoxLayout* m_outer;
    quint64 m_hostedRevision = 0; // the model's sub-view revision the hosted widget was made for
    PaletteSubViewWidget* m_hosted = nullptr;
    PaletteShortcutHelpView* m_help;
    QScrollArea* m_scroll;
    PaletteRowList* m_rowHost;
    QVBoxLayout* m_rowLayout;
    QList<PaletteResultRow*> m_rows;
    int m_focusTrigger = -1;
    QSize m_lastSize;
};
