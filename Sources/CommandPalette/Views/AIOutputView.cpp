#include "CommandPalette/Views/AIOutputView.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

AIOutputView::AIOutputView(const QString& content, int maxHeight, int fontSize, bool monospaced, bool muted,
                           QWidget* parent)
    : QTextBrowser(parent), m_maxHeight(maxHeight) {
    setFrameShape(QFrame::NoFrame);
    setOpenExternalLinks(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font();
    f.setPixelSize(fontSize);
    setFont(f);
    document()->setDefaultFont(f);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; color: %1; }")
                      .arg((muted ? QNColors::textMuted(this) : QNColors::text(this)).name()));
    setContent(content);
}

void AIOutputView::setContent(const QString& content) {
    setMarkdown(content);
    // A view that has not been given its width yet is laid out once, at its first resize: laying a long answer
    // out at the default width first costs as much again as the real layout.
    if (testAttribute(Qt::WA_Resized) || isVisible()) followContent();
}

void AIOutputView::setMaxHeight(int maxHeight) {
    m_maxHeight = maxHeight;
    followContent();
}

int AIOutputView::contentHeight() const {
    QTextDocument* doc = document();
    const qreal width = viewport()->width() > 0 ? viewport()->width() : this->width();
    if (doc->textWidth() != width) doc->setTextWidth(width);
    return int(std::ceil(doc->size().height()));
}

void AIOutputView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    followContent();
}

int AIOutputView::contentHeight(int atLeast) const {
    // Blocks are laid out from the top only as far as needed: past `atLeast` the exact height does not matter.
    QTextDocument* doc = document();
    const qreal width = viewport()->width() > 0 ? viewport()->width() : this->width();
    if (doc->textWidth() != width) doc->setTextWidth(width);
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    qreal bottom = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        bottom = std::max(bottom, layout->blockBoundingRect(block).bottom());
        if (bottom > atLeast) return int(std::ceil(bottom));
    }
    return contentHeight();
}

void AIOutputView::followContent() {
    const int h = std::max(1, std::min(contentHeight(m_maxHeight), m_maxHeight));
    if (h == height()) return;
    setFixedHeight(h);
    emit heightChanged(h);
}
