/*
 * Builds a scrolling page out of a scroll area, a PaneContent it resizes, and a column with the
 * header and the content. Width passes down from the viewport to the column, and the height the
 * column needs at that width comes back up through heightForWidth, which sets the scroll range.
 */
#include "HaldenCore/UI/Settings/QNSettingsPane.h"

#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Settings/QNHelp.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Centres the column at its width limit, keeping the pane inset on every side.
class PaneContent : public QWidget {
public:
    PaneContent(QWidget* column, bool fullWidth) : m_column(column), m_fullWidth(fullWidth) {
        column->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // PaneContent has no layout of its own, and QScrollArea then looks at this flag to decide
        // whether to ask heightForWidth. Without it long pages would not get their full height.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAutoFillBackground(false);
    }

    // With an inset of 24 and a limit of 860, a pane 1000 wide gives min(952, 860) = 860, placed
    // at x = 70; one 600 wide gives 552 at x = 24. In full width the first gives 952.
    int columnWidth(int width) const {
        const int available = std::max(0, width - 2 * int(QNLayout::paneInset));
        return m_fullWidth ? available : std::min(available, int(QNLayout::paneMaxWidth));
    }
    int columnHeight(int columnWidth) const {
        QLayout* layout = m_column->layout();
        if (layout && layout->hasHeightForWidth()) return layout->totalHeightForWidth(columnWidth);
        return m_column->sizeHint().height();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return columnHeight(columnWidth(width)) + 2 * int(QNLayout::paneInset); }
    QSize sizeHint() const override {
        const int w = int(QNLayout::paneMaxWidth + 2 * QNLayout::paneInset);
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override {
        return {m_column->minimumSizeHint().width() + 2 * int(QNLayout::paneInset), 0};
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int w = columnWidth(width());
        m_column->setGeometry((width() - w) / 2, int(QNLayout::paneInset), w, columnHeight(w));
    }
    bool event(QEvent* e) override {
        // The column's size hint changed: re-measure and place it again.
        if (e->type() == QEvent::LayoutRequest) {
            // No layout manages the column, so both steps are done by hand: the scroll area is
            // told to measure again, and the column is placed even if the pane's size stays the
            // same.
            updateGeometry();
            resizeEvent(nullptr);
        }
        return QWidget::event(e);
    }

private:
    QWidget* m_column;
    bool m_fullWidth;
};

} // namespace

QNSettingsPane::QNSettingsPane(const QString& title, const std::optional<HelpDocument>& help, bool fullWidth, QWidget* parent)
    : QScrollArea(parent), m_columnWidget(new QWidget), m_column(new QVBoxLayout(m_columnWidget)),
      m_title(new QNLabel(title, QNFonts::system(26, QFont::Bold), QNColors::text)), m_fullWidth(fullWidth) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(int(QNLayout::cardSpacing));
    setAccessibleName(title); // the page takes the focus for scrolling: it reads as its title
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    header->addWidget(m_title, 1);
    if (help) {
        m_help = new QNHelpButton(*help);
        header->addWidget(m_help, 0, Qt::AlignVCenter);
    }
    m_column->addLayout(header);

    auto* content = new PaneContent(m_columnWidget, fullWidth);
    setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on; the pane paints the background
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    HaldenScrollInjector::configure(this);
}

void QNSettingsPane::addContent(QWidget* widget) { m_column->addWidget(widget); }

// The descendant must lie inside the scrolled widget, as mapTo needs an ancestor. A middle at y =
// 700 in a viewport 400 high scrolls to 500; the scroll bar clamps values beyond its range.
void QNSettingsPane::centreOn(QWidget* descendant) {
    const QPoint at = descendant->mapTo(widget(), QPoint(0, descendant->height() / 2));
    verticalScrollBar()->setValue(at.y() - viewport()->height() / 2);
}

void QNSettingsPane::paintEvent(QPaintEvent*) {
    // A scroll area receives the paint events of its viewport here, so the painter has to open on
    // the viewport.
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QNColors::bg(this));
}
