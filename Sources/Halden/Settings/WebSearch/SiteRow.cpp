#include "Halden/Settings/WebSearch/SiteRow.h"

#include "Halden/Settings/RecorderListItem.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "Halden/Settings/WebSearch/SiteIcon.h"
#include "Halden/Settings/WebSearch/WebSearchPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/ShortcutConflictChecker.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

MiddleElidedText::MiddleElidedText(const QFont& font, const QNColorToken& color, QWidget* parent)
    : QWidget(parent), m_font(font), m_color(color) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MiddleElidedText::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    setToolTip(text);
    updateGeometry();
    update();
}

void MiddleElidedText::setColor(const QNColorToken& color) {
    m_color = color;
    update();
}

QSize MiddleElidedText::sizeHint() const {
    const QFontMetrics fm(m_font);
    return {std::min(fm.horizontalAdvance(m_text), 360) + 2, fm.height()};
}

QSize MiddleElidedText::minimumSizeHint() const { return {24, QFontMetrics(m_font).height()}; }

void MiddleElidedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(m_color(this));
    const QString shown = QFontMetrics(m_font).elidedText(m_text, Qt::ElideMiddle, width());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

AliasChip::AliasChip(QWidget* parent) : QWidget(parent) {
    setFont(QNFonts::system(10, QFont::Bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AliasChip::setText(const QString& text) {
    m_text = text;
    updateGeometry();
    update();
}

QSize AliasChip::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text) + 10, fm.height() + 2};
}

void AliasChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::fill(p, QNPaint::roundedRect(QRectF(rect()), 3), QNColors::glass(this));
    p.setFont(font());
    p.setPen(QNColors::textMuted(this));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

SiteRow::SiteRow(ConfigManager& configManager, const WebSearchSite& site, std::function<void()> onEdit,
                 std::function<void()> onDelete, QWidget* parent)
    : HighlightableListRow(parent), m_config(configManager), m_id(site.id) {
    setObjectName(WebSearchPaneModel::rowId(site));
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    m_icon = new SiteIconView(SiteIconView::Use::row);
    line->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(4);
    m_name = new QNLabel(QString(), QNFonts::system(13), QNColors::text);
    first->addWidget(m_name);
    m_alias = new AliasChip;
    first->addWidget(m_alias, 0, Qt::AlignVCenter);
    first->addStretch(1);
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    m_trigger = new MiddleElidedText(QNFonts::monospaced(11), QNColors::textMuted);
    m_trigger->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    second->addWidget(m_trigger);
    m_address = new MiddleElidedText(QNFonts::system(11), QNColors::textDim);
    second->addWidget(m_address, 1);
    column->addLayout(second);
    line->addLayout(column, 1);

    m_recorder = new ShortcutRecorderView(
        [this] { const auto s = current(); return s ? s->keyCode : std::nullopt; },
        [this] { const auto s = current(); return s ? s->effectiveModifiers() : ModifierSet(); },
        [this](std::optional<quint16> key, ModifierSet mods) {
            const QString id = m_id;
            m_config.updateConfig([&](HaldenConfig& c) {
                for (WebSearchSite& s : c.webSearch.sites)
                    if (s.id == id) WebSearchPaneModel::setShortcut(s, key, mods);
            });
        },
        [this](quint16 key, ModifierSet mods) {
            return ShortcutConflictChecker::conflictName(key, mods, m_id, m_config.config(), m_config.shortcutOverrides());
        });
    const RecorderListItem entry = addRecorderListItem(this, content, m_recorder, QStringLiteral("Edit"));
    m_item = entry.item;
    m_edit = entry.edit;

    connect(m_edit, &QAbstractButton::clicked, this, [onEdit] { onEdit(); });
    connect(m_item, &QNSettingsListItem::deleteRequested, this, [onDelete] { onDelete(); });
}

std::optional<WebSearchSite> SiteRow::current() const {
    for (const WebSearchSite& s : m_config.config().webSearch.sites)
        if (s.id == m_id) return s;
    return std::nullopt;
}

void SiteRow::display(const WebSearchSite& site, const QString& webTrigger) {
    m_icon->setSite(site);
    m_name->setText(site.displayName);
    m_item->setName(site.displayName);
    const bool hasAlias = site.alias && !site.alias->isEmpty();
    m_alias->setText(hasAlias ? *site.alias : QString());
    m_alias->setVisible(hasAlias);
    const std::optional<QString> trigger = WebSearchPaneModel::triggerLine(webTrigger, site);
    m_trigger->setText(trigger.value_or(QString()));
    m_trigger->setVisible(trigger.has_value());
    m_address->setText(site.urlTemplate);
    m_address->setColor(trigger ? QNColors::textDim : QNColors::textMuted);
    m_recorder->refresh();
}

