#include "CommandPalette/PaletteHints.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal captionSize = 11;
constexpr qreal caption2Size = 10;
} // namespace

PaletteHintContent PaletteHintContent::webSearch(const std::optional<WebSearchSite>& active, bool showFilterHints,
                                                 const QList<WebSearchSite>& sites) {
    PaletteHintContent c;
    if (active) {
        c.visible = true;
        c.line = QStringLiteral("Type to search ") + active->displayName + QStringLiteral("…");
        return c;
    }
    if (!showFilterHints) return c;
    c.visible = true;
    c.heading = QStringLiteral("Web Search");
    c.columns = 2;
    for (const WebSearchSite& s : sites) c.cells.append({s.id, s.iconName, s.displayName, s.trigger});
    return c;
}

PaletteHintContent PaletteHintContent::clipboardTypes(const std::optional<ClipboardTypeFilter>& active, bool showFilterHints) {
    PaletteHintContent c;
    if (active) {
        c.visible = true;
        c.line = QStringLiteral("Type to search ") + ClipboardTypeFilters::displayName(*active).toLower() + QStringLiteral("…");
        return c;
    }
    if (!showFilterHints) return c;
    c.visible = true;
    c.heading = QStringLiteral("Clipboard Filters");
    c.columns = 3;
    for (ClipboardTypeFilter f : ClipboardTypeFilters::all()) {
        const QString raw = ClipboardTypeFilters::rawValue(f);
        c.cells.append({raw, ClipboardTypeFilters::iconName(f), ClipboardTypeFilters::displayName(f), raw});
    }
    return c;
}

PaletteHintContent PaletteHintContent::lineOnly(const std::optional<QString>& line) {
    PaletteHintContent c;
    c.visible = line.has_value();
    c.line = line.value_or(QString());
    return c;
}

// --- FilterHintRow --------------------------------------------------------------------------------------------------

FilterHintRow::FilterHintRow(const QString& icon, const QString& label, const QString& trigger, std::function<void()> action,
                             QWidget* parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_trigger(trigger), m_action(std::move(action)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(10);
}

bool FilterHintRow::drawsIcon() const { return SymbolIcons::isFromTheme(m_icon) || SymbolIcons::hasOwnDrawing(m_icon); }

QSize FilterHintRow::sizeHint() const { return {160, 32}; }

void FilterHintRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -1);
    if (m_hovered) {
        QPainterPath path;
        path.addRoundedRect(r, QNLayout::cornerRadiusSm, QNLayout::cornerRadiusSm);
        p.fillPath(path, QNColors::surfaceHover.resolve(this));
    }
    qreal x = r.left() + 10;
    if (drawsIcon()) SymbolIcons::paint(p, QRectF(x, r.top(), 16, r.height()), m_icon, 14, QNColors::accent.resolve(this));
    x += 24;
    const QFont labelFont = QNFonts::system(13);
    const QFont triggerFont = QNFonts::monospaced(11);
    const int triggerWidth = QFontMetrics(triggerFont).horizontalAdvance(m_trigger) + 12;
    p.setFont(labelFont);
    p.setPen(QNColors::text.resolve(this));
    const QRectF labelRect(x, r.top(), r.right() - x - triggerWidth - 10, r.height());
    p.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(labelFont).elidedText(m_label, Qt::ElideRight, int(labelRect.width())));
    if (!m_trigger.isEmpty()) {
        const QRectF badge(r.right() - 8 - triggerWidth, r.center().y() - 9, triggerWidth, 18);
        QPainterPath path;
        path.addRoundedRect(badge, QNLayout::kbdCornerRadius, QNLayout::kbdCornerRadius);
        p.fillPath(path, QNColors::glass.resolve(this));
        p.setFont(triggerFont);
        p.setPen(QNColors::textMuted.resolve(this));
        p.drawText(badge, Qt::AlignCenter, m_trigger);
    }
}

void FilterHintRow::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void FilterHintRow::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

void FilterHintRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

// --- PaletteHintView ------------------------------------------------------------------------------------------------

PaletteHintView::PaletteHintView(std::function<void(const QString&)> onPick, QWidget* parent)
    : QWidget(parent), m_onPick(std::move(onPick)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void PaletteHintView::setContent(const PaletteHintContent& content) {
    QString signature = content.visible ? content.heading + u'|' + content.line : QString();
    for (const auto& cell : content.cells) signature += u'|' + cell.id + u'/' + cell.icon + u'/' + cell.label + u'/' + cell.trigger;
    setVisible(content.visible);
    if (signature == m_signature && m_body) return;
    m_signature = signature;
    delete m_body;
    m_body = new QWidget(this);
    m_layout->addWidget(m_body);
    auto* v = new QVBoxLayout(m_body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    if (!content.line.isEmpty()) {
        auto* line = new QNLabel(content.line, QNFonts::system(captionSize), QNColors::textMuted, m_body);
        line->setObjectName(QStringLiteral("hintLine"));
        line->setContentsMargins(14, 10, 14, 10);
        v->addWidget(line);
        return;
    }
    if (!content.visible) return;
    auto* heading = new QNLabel(content.heading.toUpper(), QNFonts::system(caption2Size, QFont::DemiBold), QNColors::textDim, m_body);
    heading->setObjectName(QStringLiteral("hintHeading"));
    heading->setContentsMargins(14, 10, 14, 6);
    v->addWidget(heading);
    auto* gridHost = new QWidget(m_body);
    auto* grid = new QGridLayout(gridHost);
    grid->setContentsMargins(6, 0, 6, 8);
    grid->setVerticalSpacing(1);
    for (int c = 0; c < content.columns; ++c) grid->setColumnStretch(c, 1);
    for (int i = 0; i < content.cells.size(); ++i) {
        const auto& cell = content.cells[i];
        const QString text = PaletteHintContent::clickText(cell);
        auto* row = new FilterHintRow(cell.icon, cell.label, cell.trigger, [this, text] { if (m_onPick) m_onPick(text); }, gridHost);
        grid->addWidget(row, i / content.columns, i % content.columns);
    }
    v->addWidget(gridHost);
}

QList<FilterHintRow*> PaletteHintView::cells() const { return findChildren<FilterHintRow*>(); }

QString PaletteHintView::headingText() const {
    auto* l = findChild<QLabel*>(QStringLiteral("hintHeading"));
    return l ? l->text() : QString();
}

QString PaletteHintView::lineText() const {
    auto* l = findChild<QLabel*>(QStringLiteral("hintLine"));
    return l ? l->text() : QString();
}
