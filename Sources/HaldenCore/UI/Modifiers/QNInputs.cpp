/*
 * Draws the kit's text inputs, divider rule and panel frame in colours looked up from the tokens.
 * Both text inputs bring their palette in line with the tokens, paint the glass chrome, and let
 * Qt's own text handling draw on top of it. Colours are read again in the paint handlers, so a
 * repaint is enough to pick up changed ones. Size hints are worked out from font metrics on
 * request, not stored.
 */
#include "HaldenCore/UI/Modifiers/QNInputs.h"

#include "HaldenCore/UI/Modifiers/QNAccessibility.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// Base is transparent because Qt would otherwise fill the field's background over the glass
// chrome. Roles that already match are left alone, so this can run on each paint.
void syncFieldPalette(QWidget* w) {
    qnSyncPalette(w, QPalette::Text, QNColors::text(w));
    qnSyncPalette(w, QPalette::Base, Qt::transparent);
    qnSyncPalette(w, QPalette::Highlight, QNColors::accent(w));
    qnSyncPalette(w, QPalette::HighlightedText, QNColors::textSelected(w));
}
} // namespace

QNLineEdit::QNLineEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setFont(QNFonts::system(12));
    setTextMargins(int(QNLayout::inputH), int(QNLayout::inputV), int(QNLayout::inputH), int(QNLayout::inputV));
    // macOS would otherwise add its native focus ring around the field.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    syncFieldPalette(this);
}

void QNLineEdit::setPlaceholder(const QString& placeholder) {
    // Qt never sees the placeholder painted here: screen readers get it as the description, and as the name
    // until the row or the caller names the field.
    QNAccessibility::nameUnlessNamed(this, placeholder);
    // A description set by a caller is kept: only an empty one, or one still equal to the previous
    // placeholder, is replaced. The comparison needs the old m_placeholder, so that is assigned
    // afterwards.
    if (accessibleDescription().isEmpty() || accessibleDescription() == m_placeholder) setAccessibleDescription(placeholder);
    m_placeholder = placeholder;
    updateGeometry(); // the size hint fits the placeholder
    update();
}

// The size hints measure with font(), so a new font has to be followed by updateGeometry().
void QNLineEdit::setMonospaced(bool monospaced) {
    m_monospaced = monospaced;
    setFont(monospaced ? QNFonts::monospaced(12) : QNFonts::system(12));
    updateGeometry();
}

QSize QNLineEdit::sizeHint() const {
    const QFontMetrics fm(font());
    // The wider of placeholder and text decides, but never less than 120 before padding: with 10
    // of padding either side, an 80 wide text gives 140.
    const int textWidth = std::max(fm.horizontalAdvance(m_placeholder), fm.horizontalAdvance(text())) + 4;
    return {std::max(textWidth, 120) + int(2 * QNLayout::inputH), fm.height() + int(2 * QNLayout::inputV)};
}

QSize QNLineEdit::minimumSizeHint() const {
    const QFontMetrics fm(font());
    return {int(2 * QNLayout::inputH) + fm.averageCharWidth() * 2, fm.height() + int(2 * QNLayout::inputV)};
}

void QNLineEdit::paintEvent(QPaintEvent* event) {
    syncFieldPalette(this);
    {
        // This painter must end before QLineEdit::paintEvent opens its own, as a widget takes one
        // active painter at a time. The inner scope sees to that.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QNPaint::glassChrome(p, QRectF(rect()), QNLayout::inputCorner, 0.5, this);
    }
    QLineEdit::paintEvent(event);
    if (isPlaceholderShown()) {
        QPainter p(this);
        p.setFont(font());
        p.setPen(QNColors::textMuted(this));
        const QRectF area = QRectF(rect()).adjusted(QNLayout::inputH, 0, -QNLayout::inputH, 0);
        const QString shown = fontMetrics().elidedText(m_placeholder, Qt::ElideRight, int(area.width()));
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

QNTextEditor::QNTextEditor(qreal minHeight, QWidget* parent)
    : QWidget(parent), m_editor(new QPlainTextEdit(this)), m_minHeight(minHeight) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_editor);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(QNFonts::system(12));
    // Besides hiding the indicators, this policy makes HaldenScrollInjector::configure leave the
    // editor's scroll bars alone.
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    // The layout's margins of 8 are then the only padding around the text.
    m_editor->document()->setDocumentMargin(0);
    // The editor's own size hint is large; this widget sizes itself from its text instead.
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_editor->setMinimumSize(0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(int(minHeight));
    // textChanged also fires for setText(). The new height matters in both cases, but textEdited
    // is held back while m_settingText is set, so listeners hear of user edits and not of their
    // own writes.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        updateGeometry();
        if (!m_settingText) Q_EMIT textEdited(text());
    });
}

QString QNTextEditor::text() const { return m_editor->toPlainText(); }

void QNTextEditor::setText(const QString& text) {
    // setPlainText resets the cursor and the undo history, so writing back the text just received
    // from textEdited must stop here.
    if (text == this->text()) return;
    m_settingText = true;
    m_editor->setPlainText(text);
    m_settingText = false;
}

QSize QNTextEditor::sizeHint() const {
    const int lines = std::max(1, m_editor->document()->blockCount());
    // Lines are text blocks, and an empty document still has one. 16 is the layout's top and
    // bottom margin, 8 is extra room: three lines spaced 15 apart need 45 + 24 = 69, which wins
    // over a minimum height of 60.
    const int content = lines * m_editor->fontMetrics().lineSpacing() + 16 + 8;
    return {200, std::max(int(m_minHeight), content)};
}

QSize QNTextEditor::minimumSizeHint() const { return {40, int(m_minHeight)}; }

void QNTextEditor::paintEvent(QPaintEvent*) {
    // The palette goes to the inner editor while the chrome is painted on this widget; the editor
    // is a child and so is drawn over it.
    syncFieldPalette(m_editor);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::glassChrome(p, QRectF(rect()), QNLayout::inputCorner, 1.0, this);
}

QNDivider::QNDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QNDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // In a view 200 wide the rule runs from 12 to 188.
    p.fillRect(QRectF(12, 0, width() - 24, 1), QNColors::glassBorder(this));
}

QNPanelFrame::QNPanelFrame(bool showShadow, QWidget* parent) : QWidget(parent), m_showShadow(showShadow) {
    const int m = showShadow ? int(QNLayout::shadowRadius) : 0;
    setContentsMargins(m, m - int(QNLayout::shadowY / 2), m, m + int(QNLayout::shadowY / 2));
}

// A layout set on this widget fills the same contents rectangle, so children line up with the
// painted panel.
QRectF QNPanelFrame::panelRect() const { return QRectF(contentsRect()); }

void QNPanelFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::panelBackground(p, panelRect(), m_showShadow, this);
}
