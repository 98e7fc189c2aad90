/*
 * Builds the help sheet and the button that opens it. QNHelpDocumentView turns a document into
 * labels and blocks once, in its constructor, and the helper functions hand back widgets without a
 * parent that the layouts then adopt. Closing travels by signals: the close button's click becomes
 * closeRequested, the dialog made in present() answers it with reject, and its finished signal
 * clears m_sheet. While m_sheet is set, further clicks do nothing; afterwards present() builds a
 * new dialog from the button's own copy of the document.
 */
#include "HaldenCore/UI/Settings/QNHelp.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr qreal helpSymbolSize = 13;

QNLabel* wrapped(const QString& text, const QFont& font, const QNColorToken& color) {
    auto* label = new QNLabel(text, font, color);
    label->setWordWrap(true);
    return label;
}

class BulletDot : public QWidget {
public:
    // The circle fills y 6 to 11 of the 11-high widget, which lowers it from the top edge of the
    // row towards the middle of the first text line.
    BulletDot() { setFixedSize(5, 11); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QNColors::accent(this));
        p.drawEllipse(QRectF(0, 6, 5, 5));
    }
};

class ExampleBlock : public QWidget {
public:
    explicit ExampleBlock(const HelpExample& example) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(5);
        if (example.label) {
            QFont font = QNFonts::system(9, QFont::DemiBold);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            column->addWidget(wrapped(example.label->toUpper(), font, QNColors::textDim));
        }
        auto* value = wrapped(example.value, QNFonts::monospaced(11), QNColors::text);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        value->setCursor(Qt::IBeamCursor);
        column->addWidget(value);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QNPaint::fill(p, QNPaint::roundedRect(QRectF(rect()), 8), QNColors::surface(this));
    }
};

// Returns a block without a parent; the caller must add it to a layout, which takes it over. Empty
// lists of bullets or examples add nothing, so such a section ends after its body text.
QWidget* sectionBlock(const HelpSection& section) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    column->addWidget(wrapped(section.title, QNFonts::system(15, QFont::DemiBold), QNColors::text));
    column->addWidget(wrapped(section.body, QNFonts::system(13), QNColors::textMuted));
    for (const QString& bullet : section.bullets) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // Aligned to the top, the dot stays beside the first line when the bullet text wraps; the
        // stretch of 1 gives the text the remaining width.
        row->addWidget(new BulletDot, 0, Qt::AlignTop);
        row->addWidget(wrapped(bullet, QNFonts::system(12), QNColors::textMuted), 1);
        column->addLayout(row);
    }
    for (const HelpExample& example : section.examples) column->addWidget(new ExampleBlock(example));
    return block;
}

} // namespace

QNHelpDocumentView::QNHelpDocumentView(const HelpDocument& document, QWidget* parent)
    : QWidget(parent), m_body(new QScrollArea),
      m_close(new QNSymbolButton(QStringLiteral("xmark.circle.fill"), 18, QNColors::textDim)) {
    setFixedSize(540, 620);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 24, 24, 24);
    header->setSpacing(16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(5);
    titles->addWidget(wrapped(document.title, QNFonts::system(24, QFont::Bold), QNColors::text));
    titles->addWidget(wrapped(document.summary, QNFonts::system(13), QNColors::textMuted));
    header->addLayout(titles, 1);
    m_close->setToolTip(tr("Close"));
    m_close->setAccessibleName(tr("Close"));
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);

    column->addWidget(new QNSettingsRowDivider(0));

    auto* content = new QWidget;
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(24, 24, 24, 24);
    sections->setSpacing(22);
    sections->setAlignment(Qt::AlignTop);
    for (const HelpSection& section : document.sections) sections->addWidget(sectionBlock(section));
    m_body->setWidget(content);
    m_body->setWidgetResizable(true);
    m_body->setFrameShape(QFrame::NoFrame);
    // With the horizontal bar off and the content resizable, the sections take the viewport's
    // width and the labels wrap instead of running sideways.
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches the content's background filling on; otherwise
    // the content would cover the colour painted in paintEvent().
    content->setAutoFillBackground(false);
    column->addWidget(m_body, 1);
    HaldenScrollInjector::configure(m_body);

    connect(m_close, &QAbstractButton::clicked, this, &QNHelpDocumentView::closeRequested);
}

void QNHelpDocumentView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QNColors::bg(this));
}

QNHelpButton::QNHelpButton(const HelpDocument& document, QWidget* parent) : QNButton(parent), m_document(document) {
    setText(tr("Help"));
    setAccessibleName(tr("%1 Help").arg(document.title)); // beside other cards' help, which one
    setFont(QNFonts::system(12, QFont::Medium));
    setToolTip(tr("Open %1 documentation").arg(document.title));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &QNHelpButton::present);
}

QSize QNHelpButton::sizeHint() const {
    const QFontMetrics fm(font());
    // The 20 and 12 are twice the insets of 10 and 6 in paintEvent() and must change with them. A
    // text 28 wide and 15 high gives 20 + 13 + 4 + 28 = 65 by 12 + 15 = 27.
    return {int(20 + helpSymbolSize + 4 + fm.horizontalAdvance(text())), 12 + std::max(fm.height(), int(helpSymbolSize))};
}

void QNHelpButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QNPaint::fill(p, QNPaint::roundedRect(r, 8), QNColors::surface(this));
    // Half a pixel in, a centred line of width 1 covers the outermost pixel and is not cut off at
    // the widget's edge.
    QNPaint::strokeCentred(p, r.adjusted(0.5, 0.5, -0.5, -0.5), 8, QNColors::glassBorder(this), 1);
    QColor c = QNColors::textMuted(this);
    if (isDown()) c.setAlphaF(0.6f);
    const QRectF inner = r.adjusted(10, 6, -10, -6);
    SymbolIcons::paint(p, QRectF(inner.left(), inner.top(), helpSymbolSize, inner.height()),
                       QStringLiteral("questionmark.circle"), helpSymbolSize, c);
    p.setFont(font());
    p.setPen(c);
    p.drawText(inner.adjusted(helpSymbolSize + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void QNHelpButton::present() {
    if (m_sheet) return;
    auto* sheet = new QDialog(window(), Qt::Dialog | Qt::FramelessWindowHint);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(m_document.title);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QNHelpDocumentView(m_document, sheet);
    layout->addWidget(view);
    connect(view, &QNHelpDocumentView::closeRequested, sheet, &QDialog::reject);
    m_sheet = sheet;
    // finished comes before the deferred deletion, so clearing here lets isPresented() turn false
    // and a new click work at once. The QPointer covers the other case, a dialog destroyed along
    // with its parent window.
    connect(sheet, &QDialog::finished, this, [this] { m_sheet = nullptr; });
    // Placed like a sheet: centred horizontally at the top of the window.
    if (QWidget* w = window(); w && w->isVisible()) {
        // 270 is half the view's fixed width of 540, so the two must change together. A window at
        // x 100 and 1000 wide has its centre at 599, which puts the sheet at 329.
        const QRect frame = w->geometry();
        sheet->move(frame.center().x() - 270, frame.top());
    }
    sheet->open();
}
