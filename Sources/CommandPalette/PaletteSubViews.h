#pragma once

#include "CommandPalette/PaletteResultRow.h"
#include "CommandPalette/PaletteShortcuts.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>

class PaletteRowList;
class PaletteViewModel;
class QLabel;
class QVBoxLayout;

// The look of a sub-view's text field: borderless at `size` points, and the palette's colours (again after an
// appearance change).
namespace PaletteSubViewKit {
void styleField(QLineEdit* field, qreal size);
void colourField(QLineEdit* field);
} // namespace PaletteSubViewKit

// A titled header line of a sub-view: a symbol, a title and a muted detail.
class PaletteSubViewHeader : public QWidget {
    Q_OBJECT
public:
    PaletteSubViewHeader(const QString& symbol, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& detail);
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QLabel* m_title;
    QLabel* m_detail;
};

// The Open With chooser: a filter field on `openWithSearch` and the matching applications, the chosen one
// highlighted. A click chooses, a double click opens.
class PaletteOpenWithView : public QWidget {
    Q_OBJECT
public:
    PaletteOpenWithView(PaletteViewModel& model, PaletteResultRow::AppIconLookup appIcon, std::function<void()> open,
                        QWidget* parent = nullptr);
    void sync();
    QLineEdit* field() const { return m_field; }
    QStringList shownApps() const { return m_shown; }

private:
    PaletteViewModel& m_model;
    PaletteResultRow::AppIconLookup m_appIcon;
    std::function<void()> m_open;
    PaletteSubViewHeader* m_header;
    QLineEdit* m_field;
    PaletteRowList* m_list;
    QVBoxLayout* m_listLayout;
    QStringList m_shown;
    QString m_signature;
};

// The keyboard-shortcut help: the table of the active mode, each entry its label and its key caps.
class PaletteShortcutHelpView : public QWidget {
    Q_OBJECT
public:
    explicit PaletteShortcutHelpView(PaletteViewModel& model, QWidget* parent = nullptr);
    void sync();
    QString title() const { return m_title; }
    const QList<PaletteShortcuts::ShortcutEntry>& entries() const { return m_entries; }
    // The title and the table the help shows for the model's mode.
    static std::pair<QString, QList<PaletteShortcuts::ShortcutEntry>> tableFor(const PaletteViewModel& model);

private:
    PaletteViewModel& m_model;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
    QString m_title;
    QList<PaletteShortcuts::ShortcutEntry> m_entries;
};

// The modes' cards (a running countdown, a stopwatch) above the results; drawn again when a mode says so.
class PaletteModeCards : public QWidget {
    Q_OBJECT
public:
    PaletteModeCards(PaletteViewModel& model, std::function<void(const CommandItem&)> run, QWidget* parent = nullptr);
    void sync();
    QStringList cardTitles() const;

private:
    PaletteViewModel& m_model;
    std::function<void(const CommandItem&)> m_run;
    QString m_signature;
};
