/*
 * Builds and paints one integration's card: a header with icon tile, name and badges, the
 * description, and a bottom row of controls. The card holds the installed flag, and setInstalled
 * spreads it to the configure button, the install button and the colours the tile reads back from
 * the card. Clicks do not change that flag; they only run the callbacks given to the constructor,
 * and the look follows once setInstalled is called.
 */
#include "Halden/Settings/Store/IntegrationCard.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNHelp.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int minimumCardHeight = 160;
constexpr qreal cardRadius = 10;

// Multiplies the colour's own alpha, so a translucent theme colour stays proportionally
// translucent: 0.8 with factor 0.5 gives 0.4.
QColor withAlpha(QColor c, qreal factor) {
    c.setAlphaF(c.alphaF() * factor);
    return c;
}

// The 40 x 40 tile behind the integration's symbol; its colours follow the card's installed state.
class IconTile : public QWidget {
public:
    // Keeps a plain pointer to the card and asks it for colours on every paint, so the tile stores
    // no state of its own. Mouse events pass through to the widgets beneath it.
    IconTile(const QString& symbol, const IntegrationCard* card) : m_symbol(symbol), m_card(card) {
        setFixedSize(40, 40);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QNPaint::fill(p, QNPaint::roundedRect(QRectF(rect()), 9), m_card->iconTileColor());
        SymbolIcons::paint(p, QRectF(rect()), m_symbol, 20, m_card->iconColor());
    }

private:
    QString m_symbol;
    const IntegrationCard* m_card;
};

// The small capsule with the category's name.
class CategoryBadge : public QWidget {
public:
    explicit CategoryBadge(const QString& title) : m_title(title) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    // 6 px on each side of the title, measured in the widget's current font.
    QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(m_title) + 12, 16}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QNPaint::fill(p, QNPaint::capsule(QRectF(rect())), QNColors::glass(this));
        p.setFont(font());
        p.setPen(QNColors::textMuted(this));
        p.drawText(rect(), Qt::AlignCenter, m_title);
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // The size policy is fixed and the hint depends on the font, so the layout must ask again;
        // buildHeader sets the font after construction.
        if (event->type() == QEvent::FontChange) updateGeometry();
    }

private:
    QString m_title;
};

} // namespace

IntegrationInstallButton::IntegrationInstallButton(bool isInstalled, const QString& integrationName, QWidget* parent)
    : QNButton(parent), m_isInstalled(isInstalled), m_integrationName(integrationName) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(QNFonts::system(12, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    showState();
}

void IntegrationInstallButton::setInstalled(bool installed) {
    if (installed == m_isInstalled) return;
    m_isInstalled = installed;
    showState();
}

void IntegrationInstallButton::showState() {
    const bool installed = m_isInstalled;
    setText(installed ? QStringLiteral("Installed") : QStringLiteral("Install"));
    setToolTip(installed ? QStringLiteral("Disable this integration") : QStringLiteral("Install this integration"));
    // The accessible name carries the integration's name, which the visible text leaves out, so
    // that the buttons of several cards can be told apart.
    setAccessibleName(installed ? m_integrationName + QStringLiteral(" installed") : QStringLiteral("Install ") + m_integrationName);
    // The width changes with both the word and the checkmark, so this follows setText.
    updateGeometry();
    update();
}

QSize IntegrationInstallButton::sizeHint() const {
    const int title = QFontMetrics(font()).horizontalAdvance(text());
    // 10 px of padding on each side, plus 16 for the checkmark (12) and its gap (4) when
    // installed. A text 50 px wide gives 70 without the mark and 86 with it. paintEvent uses the
    // same numbers, so change them together.
    return {title + 2 * 10 + (m_isInstalled ? 16 : 0), 24};
}

void IntegrationInstallButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const QColor accent = QNColors::accent(this);
    QNPaint::fill(p, QNPaint::roundedRect(r, 6), m_isInstalled ? withAlpha(accent, 0.15) : accent);
    const QColor fg = m_isInstalled ? accent : QNColors::textSelected(this);
    QRectF textRect = r.adjusted(10, 0, -10, 0);
    if (m_isInstalled) {
        SymbolIcons::paint(p, QRectF(textRect.left(), r.top(), 12, r.height()), QStringLiteral("checkmark"), 11, fg);
        // Moves the text past the checkmark by the 16 px that sizeHint reserved.
        textRect.setLeft(textRect.left() + 16);
    }
    p.setPen(fg);
    p.setFont(font());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        p.setPen(QPen(accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(QNPaint::roundedRect(r.adjusted(1, 1, -1, -1), 6));
    }
}

// Either callback may be empty; the click handlers test them before calling.
IntegrationCard::IntegrationCard(const IntegrationDescriptor& descriptor, bool isInstalled, std::function<void()> onToggleInstall,
                                 std::function<void()> onConfigure, QWidget* parent)
    : QWidget(parent), m_descriptor(descriptor), m_isInstalled(isInstalled), m_onToggleInstall(std::move(onToggleInstall)),
      m_onConfigure(std::move(onConfigure)) {
    setObjectName(QStringLiteral("integration.") + descriptor.id);
    setAccessibleName(descriptor.name);
    setMinimumHeight(minimumCardHeight);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 14);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    // The whole description, wrapped at word boundaries; the card grows to hold it.
    m_description = new QNLabel(descriptor.description, QNFonts::system(12), QNColors::textMuted);
    m_description->setWordWrap(true);
    column->addWidget(m_description);
    // Takes up spare height, so the bottom row stays at the lower edge when a layout makes the
    // card taller than its content, as AdaptiveGridLayout does to level a row.
    column->addStretch(1);
    column->addWidget(buildBottomRow());
    // Must come after both build calls, because it uses the configure button and the icon tile
    // they create.
    setInstalled(isInstalled);
}

QWidget* IntegrationCard::buildHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The second argument is the card to read colours from, not the parent; adding the tile to the
    // row gives it its parent.
    m_iconTile = new IconTile(m_descriptor.icon, this);
    row->addWidget(m_iconTile, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_name = new QNLabel(m_descriptor.name, QNFonts::system(14, QFont::DemiBold), QNColors::text);
    titles->addWidget(m_name);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    auto* badge = new CategoryBadge(Json::rawValue(m_descriptor.category));
    badge->setFont(QNFonts::system(10, QFont::Medium));
    badges->addWidget(badge);
    if (m_descriptor.externalAppName) {
        m_requires = new QNLabel(QStringLiteral("Requires ") + *m_descriptor.externalAppName, QNFonts::system(10), QNColors::textDim);
        badges->addWidget(m_requires);
    }
    badges->addStretch(1);
    titles->addLayout(badges);
    // The stretch gives the titles all the width the fixed 40 px tile leaves.
    row->addLayout(titles, 1);
    return header;
}

QWidget* IntegrationCard::buildBottomRow() {
    auto* bottom = new QWidget;
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new QNLabel(m_descriptor.author, QNFonts::system(11), QNColors::textDim));
    row->addWidget(new QNLabel(QStringLiteral("v") + m_descriptor.version, QNFonts::system(11), QNColors::textDim));
    row->addStretch(1);
    if (m_descriptor.helpDocument) {
        m_help = new QNHelpButton(*m_descriptor.helpDocument);
        row->addWidget(m_help);
    }
    m_configure = new QNSymbolButton(QStringLiteral("gearshape"), 14, QNColors::textMuted);
    m_configure->setToolTip(QStringLiteral("Configure"));
    m_configure->setAccessibleName(QStringLiteral("Configure ") + m_descriptor.name);
    m_configure->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_configure);
    connect(m_configure, &QAbstractButton::clicked, this, [this] {
        if (m_onConfigure) m_onConfigure();
    });
    // An integration that cannot be disabled gets a plain label in place of the button, so there
    // is nothing to click.
    if (m_descriptor.canDisable) {
        m_install = new IntegrationInstallButton(m_isInstalled, m_descriptor.name);
        row->addWidget(m_install);
        // Only reports the click. The button keeps its current text until the card's setInstalled
        // is called with the new state.
        connect(m_install, &QAbstractButton::clicked, this, [this] {
            if (m_onToggleInstall) m_onToggleInstall();
        });
    } else {
        m_builtIn = new QNLabel(QStringLiteral("Built in"), QNFonts::system(12, QFont::Medium), QNColors::accent);
        row->addWidget(m_builtIn);
    }
    return bottom;
}

void IntegrationCard::setInstalled(bool installed) {
    m_isInstalled = installed;
    // Configuring is offered only while installed, for built-in integrations too.
    m_configure->setVisible(installed);
    // Built-in cards have no install button, hence the check.
    if (m_install) m_install->setInstalled(installed);
    update();
    // The tile takes its colours from the card when it paints, so a change of state has to repaint
    // it as well.
    m_iconTile->update();
}

// Hovering raises the factor from 0.4 to 0.7: a surface of alpha 0.5 goes from 0.2 to 0.35.
QColor IntegrationCard::fillColor() const { return withAlpha(QNColors::surface(this), m_isHovering ? 0.7 : 0.4); }

QColor IntegrationCard::borderColor() const {
    return m_isInstalled ? withAlpha(QNColors::accent(this), 0.3) : withAlpha(QNColors::glassBorder(this), 0.5);
}

QColor IntegrationCard::iconTileColor() const {
    return m_isInstalled ? withAlpha(QNColors::accent(this), 0.15) : withAlpha(QNColors::surface(this), 0.8);
}

QColor IntegrationCard::iconColor() const { return m_isInstalled ? QNColors::accent(this) : QNColors::textMuted(this); }

int IntegrationCard::heightForWidth(int width) const {
    // The layout's total includes its margins; short descriptions still get the 160 px minimum.
    return std::max(minimumCardHeight, layout()->totalHeightForWidth(width));
}

void IntegrationCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QNPaint::fill(p, QNPaint::roundedRect(r, cardRadius), fillColor());
    QNPaint::strokeInside(p, r, cardRadius, borderColor(), 1);
}

// Hover affects only fillColor, so repainting the card is enough and the tile's colours stay as
// they are.
void IntegrationCard::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_isHovering = true;
    update();
}

void IntegrationCard::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_isHovering = false;
    update();
}
