#include "VododoziZer/TextEntry.h"

#include "HaldenCore/UI/Theme/QNTokens.h"
#include "VododoziZer/Controller.h"
#include "VododoziZer/MarksLayer.h"
#include "VododoziZer/TextLimits.h"
#include "VododoziZer/ToolbarButtons.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace VododoziZer {

TextEntry::TextEntry(FeedbackController& controller, QWidget* parent) : QLineEdit(parent), m_controller(controller) {
    setFrame(false);
    setFont(QNFonts::system(13, QFont::DemiBold));
    setTextMargins(8, 4, 8, 4);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Highlight, OverlayColors::white(0.35));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, OverlayColors::white(0.6));
    setPalette(p);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        auto edit = m_controller.session().editing();
        if (!edit) return;
        const QString cut = prefixUTF16(typed, 500);
        if (cut != typed) {
            const int cursor = std::min(cursorPosition(), int(cut.size()));
            setText(cut);
            setCursorPosition(cursor);
        }
        edit->text = cut;
        m_controller.session().setEditing(edit);
        updateGeometry();
        resize(sizeHint());
    });
    connect(this, &QLineEdit::returnPressed, this, [this] { m_controller.commitEditing(); });
}

QColor TextEntry::pillColor() const {
    const FeedbackSession& session = m_controller.session();
    MarkColor color = session.color();
    if (session.selection())
        for (const DrawnMark& m : session.currentMarks())
            if (m.id == *session.selection()) {
                color = m.color;
                break;
            }
    return Palette::pill(color);
}

void TextEntry::sync() {
    const FeedbackSession& session = m_controller.session();
    const auto& edit = session.editing();
    if (!edit) return;
    setPlaceholderText(m_controller.strings().textPlaceholder);
    if (text() != edit->text) setText(edit->text);
    QSizeF offset(0, 0);
    if (edit->markId && session.selection() == edit->markId)
        for (const DrawnMark& m : session.currentMarks())
            if (m.id == *edit->markId)
                if (const auto* t = std::get_if<DrawnMark::Text>(&m.shape)) offset = t->offset;
    move(qRound(edit->at.x() + offset.width()), qRound(edit->at.y() + offset.height() - 11));
    resize(sizeHint());
    update();
}

QSize TextEntry::sizeHint() const {
    const QFontMetrics metrics(font());
    const QString shown = text().isEmpty() ? placeholderText() : text();
    const int width = std::clamp(metrics.horizontalAdvance(shown) + 16 + 6, 120, 280);
    return {width, metrics.height() + 8};
}

void TextEntry::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        p.fillPath(pill, pillColor());
        p.strokePath(pill, QPen(OverlayColors::white(0.9), 1.5));
    }
    QLineEdit::paintEvent(event);
}

void TextEntry::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        m_controller.session().setEditing(std::nullopt);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace VododoziZer
