/*
 * Builds and shows the error panel from a model of texts, options and callbacks. Presenting stores
 * the model, rebuilds the child widgets, fits the height to them and only then centres the window,
 * because the position depends on the final size. The click handlers read the stored model when
 * they run, so the panel acts on the error presented last. Opening or closing the model list goes
 * through the same fitting step but leaves the position alone.
 */
#include "AITextProcessing/UI/AIErrorPanelWindow.h"

#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int panelWidth = 320;

constexpr int iconSize = 16;

QPushButton* filledButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // A click must not move the keyboard focus, in line with the window itself, which refuses it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 6px;"
                                    " padding: 5px 10px; font-size: 12px; font-weight: 500; }")
                         .arg(QNColors::accent(parent).name(QColor::HexArgb)));
    // The label is measured at the 12 px the style sheet draws with, since that size is set there
    // and not on the button's own font. The extra 24 covers the 10 px padding on both sides plus 4
    // px to spare, so a 70 px label gets at least 94 px.
    QFont f = b->font();
    f.setPixelSize(12);
    b->setMinimumWidth(QFontMetrics(f).horizontalAdvance(text) + 24);
    return b;
}

QPushButton* plainButton(const QString& text, const QColor& colour, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-size: 12px; }")
                         .arg(colour.name(QColor::HexArgb)));
    return b;
}

} // namespace

AIErrorPanelWindow::AIErrorPanelWindow() : QWidget(nullptr), m_layout(new QVBoxLayout(this)) {
    // Bypassing the window manager and refusing focus lets the panel appear while the user's
    // application keeps the keyboard.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Quorlin AI error"));
    setFixedWidth(panelWidth);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setFeedbackPrivate(this, true);
}

QPoint AIErrorPanelWindow::placement(const QRect& screen, const QSize& size) {
    // Centred, then raised by 100. On a 1920 x 1080 screen at the origin, a 320 x 200 panel lands
    // at x = 800 and y = 440 - 100 = 340.
    return {screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2 - 100};
}

// A child is visible only while its window is, so a hidden panel reports a closed list even if the
// list was left open.
bool AIErrorPanelWindow::isModelListOpen() const { return m_modelList && m_modelList->isVisible(); }

QPushButton* AIErrorPanelWindow::button(const QString& text) const {
    // The first match wins. The suffix test lets a model row, whose text is model then provider,
    // be found by its provider name alone. Gives null when nothing matches.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == text || b->text().endsWith(text)) return b;
    return nullptr;
}

void AIErrorPanelWindow::present(const AIErrorPanelModel& model) {
    // Kept as a copy, because the buttons call its callbacks long after this method has returned.
    m_model = model;
    rebuild();
    fitToContent();
    QScreen* screen = QGuiApplication::primaryScreen();
    move(placement(screen ? screen->geometry() : QRect(), size()));
    QWidget::show();
    raise();
}

void AIErrorPanelWindow::rebuild() {
    // The layout hands over its items but not the widgets in them, so both are disposed of.
    // Widgets go through deleteLater because a callback may present a new error while one of these
    // buttons is still delivering its click.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The old list is about to be deleted, and the pointer stays null when the new model offers no
    // retry.
    m_modelList = nullptr;
    const AIErrorPanelModel& m = m_model;

    auto* header = new QWidget(this);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(20, 14, 20, 8);
    h->setSpacing(10);
    // The kit's glyphs: no font here covers the symbol characters a text label would need.
    auto* icon = new QLabel(header);
    icon->setPixmap(SymbolIcons::pixmap(m.icon, iconSize, QNColors::accent(this), devicePixelRatioF()));
    icon->setFixedSize(iconSize, iconSize);
    auto* title = new QLabel(m.title, header);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(QNColors::text(this).name()));
    auto* close = plainButton(QString(), QNColors::textMuted(this), header);
    close->setIcon(QIcon(SymbolIcons::pixmap(QStringLiteral("xmark"), 12, QNColors::textMuted(this), devicePixelRatioF())));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] { if (m_model.onDismiss) m_model.onDismiss(); });
    h->addWidget(icon);
    h->addWidget(title);
    h->addStretch();
    h->addWidget(close);
    m_layout->addWidget(header);

    auto* rule = new QWidget(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(QNColors::glassBorder(this).name(QColor::HexArgb)));
    m_layout->addWidget(rule);

    auto* message = new QLabel(m.message, this);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::NoTextInteraction);
    message->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; padding: 10px 20px;")
                               .arg(QNColors::textMuted(this).name()));
    m_layout->addWidget(message);

    // Needs both a callback and at least one option. The list and its button depend on this same
    // flag, so neither appears without the other.
    const bool canRetry = m.onRetryWithModel && !m.modelOptions.isEmpty();
    if (canRetry) {
        m_modelList = new QWidget(this);
        auto* list = new QVBoxLayout(m_modelList);
        list->setContentsMargins(14, 8, 14, 8);
        list->setSpacing(4);
        for (const AIModelOption& option : m.modelOptions) {
            auto* row = plainButton(option.model + QStringLiteral("   ") + option.providerName, QNColors::text(this), m_modelList);
            row->setStyleSheet(row->styleSheet() + QStringLiteral("QPushButton { text-align: left; padding: 6px 10px;"
                                                                  " background: rgba(255,255,255,10); border-radius: 6px; }"));
            // The option is captured by value, since the loop variable refers into the stored
            // model, which the next presentation overwrites.
            connect(row, &QPushButton::clicked, this, [this, option] {
                if (m_model.onRetryWithModel) m_model.onRetryWithModel(option);
            });
            list->addWidget(row);
        }
        // Hidden widgets take no room in a layout, so each presentation starts at the short height
        // with the list closed.
        m_modelList->hide();
        m_layout->addWidget(m_modelList);
    }

    auto* buttons = new QWidget(this);
    auto* b = new QHBoxLayout(buttons);
    b->setContentsMargins(20, 8, 20, 12);
    b->setSpacing(8);
    if (m.onOpenSettings) {
        auto* settings = filledButton(QStringLiteral("Open Settings"), buttons);
        connect(settings, &QPushButton::clicked, this, [this] {
            // Both callbacks are copied before either runs. Opening the settings could present or
            // replace a model, and the dismissal must still be the one belonging to this error.
            const auto open = m_model.onOpenSettings;
            const auto dismiss = m_model.onDismiss;
            if (open) open();
            if (dismiss) dismiss();
        });
        b->addWidget(settings);
    }
    if (canRetry) {
        auto* retry = filledButton(QStringLiteral("Try Other Model"), buttons);
        connect(retry, &QPushButton::clicked, this, [this] {
            if (!m_modelList) return;
            m_modelList->setVisible(!m_modelList->isVisible());
            fitToContent(); // the panel grows (or shrinks) with the list, keeping its top edge
        });
        b->addWidget(retry);
    }
    b->addStretch();
    auto* dismiss = plainButton(QStringLiteral("Dismiss"), QNColors::textMuted(this), buttons);
    connect(dismiss, &QPushButton::clicked, this, [this] { if (m_model.onDismiss) m_model.onDismiss(); });
    b->addWidget(dismiss);
    m_layout->addWidget(buttons);
}

void AIErrorPanelWindow::fitToContent() {
    // Drops the cached size hints first, so that a list just shown or hidden counts in the height
    // measured below.
    m_layout->invalidate();
    m_layout->activate();
    // The wrapped message makes the height depend on the width, so it is asked for at the panel's
    // fixed 320. A plain size hint could assume other line breaks.
    const int height = m_layout->hasHeightForWidth() ? m_layout->heightForWidth(panelWidth) : m_layout->sizeHint().height();
    // The floor of 60 is twice the 30 used for the corners in the mask. The mask must be set again
    // after each height change, or the window would stay clipped to its former shape.
    setFixedHeight(std::max(height, 60));
    setMask(QNPaint::shapeMask(QNPaint::roundedRect(QRectF(rect()), 30), size()));
}

void AIErrorPanelWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::opaqueUnderShape(p, this, QNColors::bg(this));
    QNPaint::panelBackground(p, QRectF(rect()), false, this);
}
