/*
 * Sets up and paints the controls of the task panel. Constructors fix the font and size policy;
 * where a control has both sizeHint and paintEvent, the two repeat the same pixel distances and
 * have to be changed together. Theme colours are looked up during painting, except for the
 * calendar's header, palette and arrows and the fact line's text colour, which are set at
 * construction. The notes field also derives its own height from its text, and the fact line
 * paints from a cached pixmap that must be cleared when its content changes.
 */
#include "TaskIntegration/Panel/TaskPanelControls.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QTextCharFormat>
#include <QToolButton>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace {

// Serves as text margin, as document margin and in the line and height arithmetic of the notes
// field, so that wrapping, height and drawing agree.
constexpr int fieldPadding = 6;
constexpr qreal fieldRadius = 7;

// The field's rounded surface, painted on `field` (the widget itself, or the viewport that covers it).
void paintFieldChrome(QWidget* field) {
    QPainter p(field);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::fill(p, QNPaint::roundedRect(QRectF(field->rect()), fieldRadius), QNColors::surface(field));
}

// Base is transparent so that the Qt class, which draws after paintFieldChrome, does not cover the
// rounded surface. The paint events call this again, so the colours are those that hold at the
// time of painting.
void fieldColours(QWidget* field) {
    qnSyncPalette(field, QPalette::Base, Qt::transparent);
    qnSyncPalette(field, QPalette::Text, QNColors::text(field));
    qnSyncPalette(field, QPalette::PlaceholderText, QNColors::textDim(field));
    qnSyncPalette(field, QPalette::Highlight, QNColors::accent(field));
    qnSyncPalette(field, QPalette::HighlightedText, QNColors::textSelected(field));
}

} // namespace

TaskEditorField::TaskEditorField(const QString& text, const QString& placeholder, QWidget* parent)
    : QLineEdit(text, parent) {
    setPlaceholderText(placeholder);
    setFrame(false);
    setFont(QNFonts::system(11));
    setTextMargins(fieldPadding, fieldPadding, fieldPadding, fieldPadding);
    // The field draws its own surface, so the native macOS focus ring is left out.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    fieldColours(this);
}

// The order matters: the surface goes down first, then QLineEdit draws text, selection and cursor
// over it.
void TaskEditorField::paintEvent(QPaintEvent* event) {
    fieldColours(this);
    paintFieldChrome(this);
    QLineEdit::paintEvent(event);
}

TaskNotesEditor::TaskNotesEditor(const QString& text, const QString& placeholder, QWidget* parent)
    : QPlainTextEdit(text, parent) {
    setPlaceholderText(placeholder);
    setFrameShape(QFrame::NoFrame);
    setFont(QNFonts::system(11));
    // Tab moves on to the next control instead of putting a tab character into the notes.
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The padding is the document's margin, so the viewport covers the whole field and draws its chrome.
    document()->setDocumentMargin(fieldPadding);
    // A viewport that fills its own background would show square corners behind the rounded
    // surface.
    viewport()->setAutoFillBackground(false);
    fieldColours(this);
    fieldColours(viewport());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Typing can add or remove a wrapped line, so each change of the text measures the height
    // again.
    connect(this, &QPlainTextEdit::textChanged, this, &TaskNotesEditor::fitHeight);
    HaldenScrollInjector::configure(this);
    // The text given to the constructor was set before the connection above existed, so it is
    // measured here. This has to follow the font and the document margin, which the calculation
    // relies on.
    fitHeight();
}

// Lays out each paragraph separately with the field's font and counts the lines that come out. The
// result depends on the viewport's width, so it holds only until the next resize.
int TaskNotesEditor::contentLines() const {
    // The wrapped lines of every paragraph at the viewport's width; an empty paragraph is one line.
    const qreal width = std::max(1, viewport()->width() - 2 * fieldPadding);
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), font());
        QTextOption option = document()->defaultTextOption();
        // A word too long for a line is broken inside, so it counts as several lines instead of
        // running out of the field, which has no horizontal scroll bar.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int blockLines = 0;
        while (true) {
            QTextLine line = layout.createLine();
            // An invalid line means the paragraph's text is used up. A valid one needs its width
            // set before the next is created, because that decides where the next one starts.
            if (!line.isValid()) break;
            line.setLineWidth(width);
            ++blockLines;
        }
        layout.endLayout();
        lines += std::max(1, blockLines);
    }
    return lines;
}

// Two lines of text still show 4, seven show 7, and fifteen show 10 with the rest reached by
// scrolling.
int TaskNotesEditor::shownLines() const { return std::clamp(contentLines(), minimumLines, maximumLines); }

// Text lines plus the padding above and below and 4 spare pixels. With a line spacing of 14, four
// lines give 56 + 12 + 4 = 72.
int TaskNotesEditor::heightFor(int lines) const {
    return lines * QFontMetrics(font()).lineSpacing() + 2 * fieldPadding + 4;
}

QSize TaskNotesEditor::sizeHint() const { return {QPlainTextEdit::sizeHint().width(), heightFor(shownLines())}; }

// setFixedHeight resizes the widget, and resizeEvent calls this method again. The comparison ends
// that loop: at an unchanged width the second call finds the height already right. The minimum
// height is checked too, because the widget may happen to have the right height without being
// fixed to it.
void TaskNotesEditor::fitHeight() {
    const int height = heightFor(shownLines());
    if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}

void TaskNotesEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    fitHeight(); // a new width wraps the text anew
}

// A QPlainTextEdit draws its content on the viewport, so the surface must be painted there as
// well, before the text. Editor and viewport each get the colours.
void TaskNotesEditor::paintEvent(QPaintEvent* event) {
    fieldColours(this);
    fieldColours(viewport());
    paintFieldChrome(viewport());
    QPlainTextEdit::paintEvent(event);
}

TaskDayButton::TaskDayButton(const QString& title, bool selected, QWidget* parent)
    : QNButton(parent), m_selected(selected) {
    setText(title);
    setFont(QNFonts::system(11, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

// The selection is a flag of this class, apart from a button's checked state. Nothing in this
// class changes it on a click; the caller does so here, and setting the same value again costs no
// repaint.
void TaskDayButton::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

// 10 pixels on either side of the title, which leaves room for the capsule's round ends.
QSize TaskDayButton::sizeHint() const { return {QFontMetrics(font()).horizontalAdvance(text()) + 20, 24}; }

void TaskDayButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_selected ? QNColors::accent(this) : QNColors::surface(this);
    // A selected button keeps its accent while pressed, at about 87% of its brightness (100 /
    // 115); an unselected one takes the hover surface.
    if (isDown()) fill = m_selected ? fill.darker(115) : QNColors::surfaceHover(this);
    QNPaint::fill(p, QNPaint::capsule(QRectF(rect())), fill);
    p.setFont(font());
    p.setPen(m_selected ? QNColors::textSelected(this) : QNColors::text(this));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

TaskBorderedButton::TaskBorderedButton(const QString& label, const std::optional<QString>& symbol,
                                       const QNColorToken& color, QWidget* parent)
    : QNButton(parent), m_symbol(symbol), m_color(color) {
    setText(label);
    setFont(QNFonts::system(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
}

// 12 pixels of space on either side and 6 above and below. A symbol adds its 11 pixels and a gap
// of 5: a label 60 wide asks for 84 without a symbol and 100 with one.
QSize TaskBorderedButton::sizeHint() const {
    const QFontMetrics fm(font());
    int width = fm.horizontalAdvance(text()) + 24;
    if (m_symbol) width += 11 + 5;
    return {width, fm.height() + 12};
}

void TaskBorderedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QNPaint::fill(p, QNPaint::roundedRect(r, 7), isDown() ? QNColors::surfaceHover(this) : QNColors::glass(this));
    QNPaint::strokeInside(p, r, 7, QNColors::glassBorder(this), 1);
    // The colour token is resolved against this widget at each paint, so no fixed colour is
    // stored.
    const QColor c = isEnabled() ? m_color(this) : QNColors::textDim(this);
    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(text());
    // Centres symbol and label as one group; 16 is the symbol and gap from sizeHint. At a width of
    // 100 with a label of 60, x is 12, the label starts at 28 and ends at 88, leaving 12 on the
    // right.
    qreal x = (width() - textWidth - (m_symbol ? 16 : 0)) / 2.0;
    if (m_symbol) {
        SymbolIcons::paint(p, QRectF(x, 0, 11, height()), *m_symbol, 11, c);
        x += 16;
    }
    p.setFont(font());
    p.setPen(c);
    // The measured width is a whole number, so one more pixel leaves room for a rounded-off
    // fraction of the last letter.
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

TaskMonthCalendar::TaskMonthCalendar(QDate selected, const QLocale& locale, QWidget* parent) : QCalendarWidget(parent) {
    setLocale(locale);
    setFirstDayOfWeek(locale.firstDayOfWeek());
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(false);
    setSelectedDate(selected);
    setFont(QNFonts::system(11));
    setFixedSize(250, 200);
    QTextCharFormat header;
    header.setForeground(QNColors::textMuted(this));
    header.setFont(QNFonts::system(10, QFont::DemiBold));
    setHeaderTextFormat(header);
    // The day names take the weekday formats too: weekends look like the other days (the cells paint themselves).
    setWeekdayTextFormat(Qt::Saturday, header);
    setWeekdayTextFormat(Qt::Sunday, header);
    // Colours by palette: the navigation bar and the grid draw on the panel's own background.
    const QColor textColour = QNColors::text(this), arrows = QNColors::textMuted(this);
    // Clears the background roles and sets the text roles of one widget. Highlight is among the
    // cleared ones because QCalendarWidget fills its navigation bar with it; the selected day does
    // not need it, as paintCell draws its own circle.
    auto recolour = [&](QWidget* w) {
        QPalette palette = w->palette();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button,
                                         QPalette::Highlight})
            palette.setColor(role, Qt::transparent);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
            palette.setColor(role, textColour);
        w->setPalette(palette);
        w->setAutoFillBackground(false);
    };
    recolour(this);
    // The base constructor has already created the navigation bar and the grid, so they can be
    // found here and recoloured one by one.
    for (QWidget* child : findChildren<QWidget*>()) recolour(child);
    const QFont navigation = QNFonts::system(12, QFont::DemiBold);
    for (QToolButton* button : findChildren<QToolButton*>()) {
        button->setFont(navigation);
        button->setAutoRaise(true);
    }
    // The arrow buttons are reached by the object names Qt gives them. If a name is not found,
    // that button keeps its standard icon.
    if (auto* previous = findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(QIcon(SymbolIcons::pixmap(QStringLiteral("chevron.left"), 11, arrows, 2.0)));
    if (auto* next = findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(QIcon(SymbolIcons::pixmap(QStringLiteral("chevron.right"), 11, arrows, 2.0)));
    if (auto* view = findChild<QAbstractItemView*>()) view->viewport()->setAutoFillBackground(false);
}

// Draws the whole cell without calling the base class. Later rules win over earlier ones: dim or
// normal by month, then accent for today, then the selected text colour. Today, when selected, is
// therefore drawn in the selected colour on the accent circle.
void TaskMonthCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
    // The painter is passed in by the calendar, so its pen, brush, font and hints are put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = date == selectedDate();
    const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
    QColor textColour = inMonth ? QNColors::text(this) : QNColors::textDim(this);
    if (date == QDate::currentDate()) textColour = QNColors::accent(this);
    if (selected) {
        const qreal d = std::min(rect.width(), rect.height()) - 2;
        // QRect::center is a whole pixel, and the added 0.5 moves to that pixel's middle. A cell
        // 35 by 25 at the origin gives a diameter of 23 around (17.5, 12.5), which leaves one
        // pixel free above and below.
        const QRectF circle(rect.center().x() - d / 2 + 0.5, rect.center().y() - d / 2 + 0.5, d, d);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QNColors::accent(this));
        painter->drawEllipse(circle);
        textColour = QNColors::textSelected(this);
    }
    QFont f = QNFonts::system(11, selected ? QFont::DemiBold : QFont::Normal);
    painter->setFont(f);
    painter->setPen(textColour);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

TaskLinkRow::TaskLinkRow(const QString& symbol, const QString& title, const QString& subtitle, QWidget* parent)
    : QNButton(parent), m_symbol(symbol), m_subtitle(subtitle) {
    setText(title);
    setFont(QNFonts::system(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
}

// setParent hides a widget, so show has to follow it. The row's own size does not change here and
// Qt would send no resize event, so the handler is called directly to place the view; it ignores
// its argument, which makes the null pointer harmless.
void TaskLinkRow::setTrailing(QWidget* trailing) {
    m_trailing = trailing;
    trailing->setParent(this);
    trailing->show();
    resizeEvent(nullptr);
}

// The width is only a starting value, as the row expands sideways. Font heights of 15 and 12 give
// 15 + 1 + 12 + 14 = 42, and paintEvent then starts the title 7 pixels from the top.
QSize TaskLinkRow::sizeHint() const {
    const int lines = QFontMetrics(font()).height() + 1 + QFontMetrics(QNFonts::system(10)).height();
    return {200, lines + 14};
}

// Keeps the trailing view at its preferred size, centred vertically and 10 pixels from the right
// edge. paintEvent reserves the same room.
void TaskLinkRow::resizeEvent(QResizeEvent*) {
    if (!m_trailing) return;
    const QSize size = m_trailing->sizeHint();
    m_trailing->setGeometry(width() - 10 - size.width(), (height() - size.height()) / 2, size.width(), size.height());
}

void TaskLinkRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::fill(p, QNPaint::roundedRect(QRectF(rect()), 8), isDown() ? QNColors::surfaceHover(this) : QNColors::surface(this));
    // The texts end here. In a row 300 wide with a trailing view of 20 this is 262, so from x = 32
    // they have 230 pixels before they are shortened; without the view it is 290.
    const qreal right = width() - 10 - (m_trailing ? m_trailing->sizeHint().width() + 8 : 0);
    SymbolIcons::paint(p, QRectF(10, 0, 14, height()), m_symbol, 12, QNColors::accent(this));
    const qreal x = 10 + 14 + 8;
    const QFont titleFont = font(), subtitleFont = QNFonts::system(10);
    const QFontMetrics titleMetrics(titleFont), subtitleMetrics(subtitleFont);
    const int top = (height() - titleMetrics.height() - 1 - subtitleMetrics.height()) / 2;
    p.setFont(titleFont);
    p.setPen(QNColors::text(this));
    p.drawText(QRectF(x, top, right - x, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(text(), Qt::ElideRight, int(right - x)));
    p.setFont(subtitleFont);
    p.setPen(QNColors::textDim(this));
    p.drawText(QRectF(x, top + titleMetrics.height() + 1, right - x, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               subtitleMetrics.elidedText(m_subtitle, Qt::ElideMiddle, int(right - x)));
}

TaskGlyphButton::TaskGlyphButton(const QIcon& glyph, QSize size, QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph), m_size(size) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab reaches the button, while a click on it leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void TaskGlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The fainter glyph is the only sign of being pressed.
    if (isDown()) p.setOpacity(0.7);
    m_glyph.paint(&p, rect());
}

namespace {
// Shared by sizeHint and paintEvent of the line below, so the width asked for is the width drawn.
constexpr int metaGlyph = 11;
constexpr int metaGap = 4;
constexpr int metaSpacing = 10;
} // namespace

TaskMetaLine::TaskMetaLine(QList<Item> items, const QColor& color, QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_color(color) {
    setFont(QNFonts::system(11));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Texts and glyphs are compared separately because only texts affect the width; a changed glyph
// needs just a repaint. Lists of different length count as different. Glyphs compare by cache key,
// so icons built separately from the same picture count as a change.
void TaskMetaLine::setItems(QList<Item> items) {
    const bool sameTexts = std::equal(items.begin(), items.end(), m_items.begin(), m_items.end(),
                                      [](const Item& a, const Item& b) { return a.text == b.text; });
    const bool sameGlyphs = std::equal(items.begin(), items.end(), m_items.begin(), m_items.end(),
                                       [](const Item& a, const Item& b) { return a.glyph.cacheKey() == b.glyph.cacheKey(); });
    if (sameTexts && sameGlyphs) return;
    m_items = std::move(items);
    // The cache notices only a new size or pixel ratio. Without this the repaint would show the
    // old items again.
    m_drawn.clear();
    if (!sameTexts) updateGeometry();
    update();
}

QSize TaskMetaLine::sizeHint() const {
    const QFontMetrics fm(font());
    int width = 0;
    // The spacing goes before each item but the first: texts 30 and 40 wide give 45, then 45 + 10
    // + 55 = 110.
    for (const Item& item : m_items) width += (width ? metaSpacing : 0) + metaGlyph + metaGap + fm.horizontalAdvance(item.text);
    return {width, std::max(fm.height(), metaGlyph)};
}

// A new font or style alters the drawing at an unchanged size, which the cache cannot detect by
// itself.
void TaskMetaLine::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) m_drawn.clear();
    QWidget::changeEvent(event);
}

void TaskMetaLine::paintEvent(QPaintEvent*) {
    // The function runs only when the cache is empty or the size or pixel ratio has changed;
    // otherwise the stored pixmap is drawn.
    m_drawn.paint(this, [this](QPainter& p) {
        const QFontMetrics fm(font());
        p.setFont(font());
        p.setPen(m_color);
        int x = 0;
        for (const Item& item : m_items) {
            // Items that would start beyond the right edge are left out.
            if (x >= width()) break;
            item.glyph.paint(&p, QRect(x, (height() - metaGlyph) / 2, metaGlyph, metaGlyph));
            x += metaGlyph + metaGap;
            const int room = width() - x;
            const QString text = fm.elidedText(item.text, Qt::ElideRight, room);
            p.drawText(QRect(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            x += fm.horizontalAdvance(text) + metaSpacing;
        }
    });
}
