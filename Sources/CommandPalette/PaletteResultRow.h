#pragma once

#include "ClipboardActions.h"
#include "HaldenCore/Palette/CommandItem.h"

#include <QWidget>

#include <functional>

class ShortcutBadgeRow;

// One result of the palette: optional multi-selection mark, icon, title and subtitle, shortcut badges, on a
// rounded selection background. Draggable when it stands for a file, a clipboard image or clipboard text.
class PaletteResultRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconSize = 30;
    static constexpr int rowHeight = iconSize + 18; // the icon with 9 above and below

    // Resolves an application icon by desktop id (the palette's application enumerator); may be empty.
    using AppIconLookup = std::function<QIcon(const QString& desktopId)>;

    PaletteResultRow(const CommandItem& item, bool isSelected, bool isMultiSelected, AppIconLookup appIcon,
                     ClipboardActions::FullImageDataProvider fullImageDataProvider, QWidget* parent = nullptr);

    const CommandItem& item() const { return m_item; }
    bool isSelected() const { return m_isSelected; }
    QSize sizeHint() const override;

    // Which icon source wins, by the row's order: "preview", "app", "file", "webSearch", "symbol", "category".
    QString iconSource() const;
    static QString categorySymbol(CommandItem::Category category);
    // The drag contents; nullptr when the row is not draggable.
    std::unique_ptr<QMimeData> dragData() const;
    // Below this width (the clipboard list beside its details) the key caps move to the subtitle's line, so the
    // title has the row's whole width.
    static constexpr int compactWidth = 480;
    // The title and subtitle as painted at the row's width (cut at their end where they do not fit).
    struct ShownText {
        QString title;
        QString subtitle;
    };
    ShownText shownText() const;

Q_SIGNALS:
    void clicked(Qt::KeyboardModifiers modifiers);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap resolvedIcon(QString* source) const;
    bool capsBesideSubtitle() const;
    struct TextFrame {
        qreal x = 0, titleWidth = 0, subtitleWidth = 0;
    };
    TextFrame textFrame() const;

    CommandItem m_item;
    bool m_isSelected;
    bool m_isMultiSelected;
    AppIconLookup m_appIcon;
    ClipboardActions::FullImageDataProvider m_fullImageDataProvider;
    ShortcutBadgeRow* m_badges = nullptr;
    QPoint m_pressPosition;
};
