#include "CommandPalette/Views/AIOutputView.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QFontDatabase>
#include <QScrollBar>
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
    followContent();
}

void AIOutputView::setMaxHeight(int maxHeight) {
    m_maxHeight = maxHeight;
    followContent();
}

int AIOutputView::contentHeight() const {
    QTextDocument* doc = document();
    doc->setTextWidth(viewport()->width() > 0 ? viewport()->width() : width());
    return int(std::ceil(doc->size().height()));
}

void AIOutputView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    followContent();
}

void AIOutputView::followContent() {
    const int h = std::max(1, std::min(contentHeight(), m_maxHeight));
    if (h == height()) return;
    setFixedHeight(h);
    emit heightChanged(h);
}
