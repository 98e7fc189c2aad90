#pragma once

#include "CommandPalette/PaletteResultRow.h"

#include <QLineEdit>
#include <QVariantMap>
#include <QWidget>

#include <functional>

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

// The palette's content: the search field with the mode chip, the result rows and the help and chat texts.
// Runs the selection: records the query, executes through the view model and posts the executed item.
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

    PaletteContentView(PaletteViewModel& model, Environment environment, QWidget* parent = nullptr);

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

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    void runItem(const CommandItem& item);

    PaletteViewModel& m_model;
    Environment m_env;
    PaletteSearchField* m_field;
    QLabel* m_modeChip;
    QLabel* m_note;
    QScrollArea* m_scroll;
    QWidget* m_rowHost;
    QVBoxLayout* m_rowLayout;
    QList<PaletteResultRow*> m_rows;
    int m_focusTrigger = -1;
    QSize m_lastSize;
};
