/*
 * Holds the larger building blocks of settings pages: a collapsible section, selectable cards, a
 * row that leads elsewhere and a row with a short text field. A section keeps no expanded flag; it
 * writes to the disclosure store and changes its look when the store signals back, so sections
 * sharing a store and an id move together. A choice list owns the selection and pushes it to its
 * cards, which blend between their two looks while painting.
 */
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"

#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNReveal.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

// --- Disclosure store

QNDisclosureStore& QNDisclosureStore::shared() {
    static QNDisclosureStore* store = new QNDisclosureStore(UserDefaults::shared()); // lives for the process
    return *store;
}

QNDisclosureStore::QNDisclosureStore(UserDefaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults) {}

// An id of "shortcuts" is saved under "settings.disclosure.shortcuts". Changing the prefix or an
// id makes the section lose its saved state and start collapsed.
QString QNDisclosureStore::key(const QString& id) { return QStringLiteral("settings.disclosure.") + id; }

bool QNDisclosureStore::isExpanded(const QString& id) const { return m_defaults.value(key(id), false).toBool(); }

// The value is stored before the signal goes out, so a listener that calls isExpanded gets the new
// state. The signal is sent even when the value was the same before.
void QNDisclosureStore::setExpanded(const QString& id, bool expanded) {
    m_defaults.setValue(key(id), expanded);
    m_defaults.sync();
    Q_EMIT expandedChanged(id, expanded);
}

// --- Advanced section

namespace {
constexpr qreal chevronSize = 10;
}

QNDisclosureHeader::QNDisclosureHeader(const QString& title, QWidget* parent) : QNButton(parent) {
    setText(title);
    setFont(QNFonts::system(13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QNDisclosureHeader::setChevronAngle(qreal degrees) {
    m_angle = degrees;
    update();
}

QSize QNDisclosureHeader::sizeHint() const {
    const QFontMetrics fm(font());
    // The 32 and 8 are the paddings of 16 and 4 on both sides that paintEvent uses, and the 6 is
    // its gap before the chevron; change them together. A title 60 wide needs 32 + 60 + 6 + 10 =
    // 108.
    return {int(32 + fm.horizontalAdvance(text()) + 6 + chevronSize), fm.height() + 8};
}

void QNDisclosureHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = QNColors::textMuted(this);
    const QRectF inner = QRectF(rect()).adjusted(16, 4, -16, -4);
    p.setFont(font());
    p.setPen(c);
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    // The chevron follows the text instead of the right edge: for a title 60 wide its centre is at
    // 16 + 60 + 6 + 5 = 87.
    const QPointF centre(inner.left() + textWidth + 6 + chevronSize / 2, inner.center().y());
    // Moving the origin to the chevron's centre before rotating makes it turn in place; the other
    // way round it would swing about the widget's corner.
    p.translate(centre);
    p.rotate(m_angle);
    SymbolIcons::paint(p, QRectF(-chevronSize / 2, -chevronSize / 2, chevronSize, chevronSize),
                       QStringLiteral("chevron.right"), chevronSize, c);
}

QNSettingsAdvanced::QNSettingsAdvanced(const QString& title, const QString& id, QWidget* content, QNDisclosureStore* store,
                                       QWidget* parent)
    : QWidget(parent), m_id(id), m_store(store ? store : &QNDisclosureStore::shared()),
      m_header(new QNDisclosureHeader(title, this)), m_contentArea(new QWidget(this)), m_chevron(new QVariantAnimation(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(m_header);
    auto* contentColumn = new QVBoxLayout(m_contentArea);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(20);
    if (content) contentColumn->addWidget(content);
    column->addWidget(m_contentArea);

    m_chevron->setDuration(QNMotion::disclosure().durationMs);
    m_chevron->setEasingCurve(QNMotion::disclosure().curve);
    connect(m_chevron, &QVariantAnimation::valueChanged, m_header,
            [this](const QVariant& v) { m_header->setChevronAngle(v.toReal()); });
    // A click changes the store and nothing else; the visible change arrives through the
    // connection below.
    connect(m_header, &QAbstractButton::clicked, this, &QNSettingsAdvanced::toggle);
    // The store signals for all ids, so the section has to pick out its own.
    connect(m_store, &QNDisclosureStore::expandedChanged, this, [this](const QString& changedId, bool expanded) {
        if (changedId == m_id) apply(expanded, true);
    });
    // Takes over the saved state without animation, so a section left open is open from the start.
    apply(isExpanded(), false);
}

bool QNSettingsAdvanced::isExpanded() const { return m_store->isExpanded(m_id); }

QString QNSettingsAdvanced::accessibilityValue() const { return isExpanded() ? tr("Expanded") : tr("Collapsed"); }

void QNSettingsAdvanced::toggle() { m_store->setExpanded(m_id, !isExpanded()); }

// Brings header and content to the given state without writing to the store, which would make the
// store signal again and call back into this method.
void QNSettingsAdvanced::apply(bool expanded, bool animated) {
    m_header->setAccessibleDescription(expanded ? tr("Expanded") : tr("Collapsed"));
    const qreal target = expanded ? 90 : 0;
    m_chevron->stop();
    if (animated && isVisible()) {
        // Starts from the angle now shown, so a click halfway, say at 40 degrees while opening,
        // turns the chevron back from 40 to 0 without a jump.
        m_chevron->setStartValue(m_header->chevronAngle());
        m_chevron->setEndValue(target);
        m_chevron->start();
    } else {
        // Nobody sees a hidden header turn, so it gets its final angle at once. The animation was
        // stopped above and can't overwrite it.
        m_header->setChevronAngle(target);
    }
    const QNAnimation none{};
    qnRevealAnimated(m_contentArea, expanded, QNMotion::revealTransition(), animated ? QNMotion::disclosure() : none);
}

// --- Choice cards

namespace {
constexpr qreal cardRadius = 12;
const char* const hoverProperty = "qnChoiceCardIsHovered";
} // namespace

// A disabled reason takes the place of the description in the detail line and also disables the
// card. Its presence decides, not its text: an empty reason disables the card too.
QNChoiceCard::QNChoiceCard(const QString& title, const std::optional<QString>& description,
                           const std::optional<QString>& eyebrow, bool isSelected,
                           const std::optional<QString>& disabledReason, QWidget* preview, QWidget* parent)
    : QNButton(parent), m_isSelected(isSelected), m_disabled(disabledReason.has_value()),
      m_detail(disabledReason ? disabledReason : description), m_preview(preview), m_selectAnim(new QVariantAnimation(this)) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setProperty(hoverProperty, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    if (eyebrow) {
        auto* e = new QNLabel(*eyebrow, QNFonts::system(10, QFont::DemiBold), QNColors::accent);
        e->setWordWrap(true);
        text->addWidget(e);
    }
    auto* t = new QNLabel(title, QNFonts::system(13, QFont::Medium), QNColors::text);
    t->setWordWrap(true);
    text->addWidget(t);
    if (m_detail) {
        auto* d = new QNLabel(*m_detail, QNFonts::system(11), QNColors::textMuted);
        d->setWordWrap(true);
        text->addWidget(d);
    }
    row->addLayout(text, 1);
    row->addSpacing(8 + row->spacing());
    if (preview) row->addWidget(preview, 0, Qt::AlignVCenter);
    setMinimumHeight(44);

    m_selectAnim->setDuration(QNMotion::select().durationMs);
    m_selectAnim->setEasingCurve(QNMotion::select().curve);
    // The animation carries a blend factor and no colours; paintEvent looks the colours up itself,
    // so they are current for each frame.
    m_selectAnim->setStartValue(0.0);
    m_selectAnim->setEndValue(1.0);
    connect(m_selectAnim, &QVariantAnimation::valueChanged, this, [this] { update(); });

    if (m_disabled) {
        setEnabled(false);
        // The effect applies to the card with its children, so the labels and the preview fade
        // along with the surface.
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.4);
        setGraphicsEffect(fade);
    }
    if (isSelected) setAccessibleDescription(tr("Selected"));
}

std::optional<QString> QNChoiceCard::detailText() const { return m_detail; }

void QNChoiceCard::setSelected(bool selected) {
    // QNChoiceList calls this for every card on each change; returning here keeps cards whose
    // state stays the same from replaying their blend.
    if (m_isSelected == selected) return;
    m_isSelected = selected;
    setAccessibleDescription(selected ? tr("Selected") : QString());
    m_selectAnim->stop();
    // A hidden card skips the blend, and its next paint shows the final look.
    if (isVisible()) m_selectAnim->start();
    update();
}

QColor QNChoiceCard::fillFor(bool selected) const {
    // Selection wins over hover: a selected card keeps its fill under the pointer.
    if (selected) return QNColors::accentSoft(this);
    return m_isHovering ? QNColors::surfaceHover(this) : QNColors::surface(this);
}

QColor QNChoiceCard::borderFor(bool selected) const { return selected ? QNColors::accent(this) : QNColors::glassBorder(this); }

qreal QNChoiceCard::borderWidthFor(bool selected) { return selected ? 1.5 : 1.0; }

QColor QNChoiceCard::currentFill() const { return fillFor(m_isSelected); }
QColor QNChoiceCard::currentBorder() const { return borderFor(m_isSelected); }
qreal QNChoiceCard::currentBorderWidth() const { return borderWidthFor(m_isSelected); }

void QNChoiceCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QColor fill = currentFill();
    QColor border = currentBorder();
    qreal width = currentBorderWidth();
    if (m_selectAnim->state() == QAbstractAnimation::Running) {
        // Blend from the other selection look.
        const qreal t = m_selectAnim->currentValue().toReal();
        // m_isSelected already holds the new state, so its opposite is the look being left. When a
        // card gets selected, its border grows from 1.0 to 1.5; at t = 0.4 it is 1.0 + 0.5 x 0.4 =
        // 1.2.
        fill = QNPaint::mix(fillFor(!m_isSelected), fill, t);
        border = QNPaint::mix(borderFor(!m_isSelected), border, t);
        const qreal otherWidth = borderWidthFor(!m_isSelected);
        width = otherWidth + (width - otherWidth) * t;
    }
    QNPaint::fill(p, QNPaint::roundedRect(r, cardRadius), fill);
    QNPaint::strokeInside(p, r, cardRadius, border, width);
}

void QNChoiceCard::setHovering(bool hovering) {
    if (m_isHovering == hovering) return;
    // The flag is set before the repaints and the signal, so a preview that asks
    // qnChoiceCardIsHovered while painting gets the new answer.
    m_isHovering = hovering;
    setProperty(hoverProperty, hovering);
    update();
    if (m_preview) {
        m_preview->update();
        // findChildren searches at any depth, so nested parts of a preview are repainted as well.
        for (QWidget* w : m_preview->findChildren<QWidget*>()) w->update();
    }
    Q_EMIT hoveringChanged(hovering);
}

void QNChoiceCard::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void QNChoiceCard::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

bool QNChoiceCard::hitButton(const QPoint& pos) const {
    // Clicks count inside the rounded shape, not in the whole rectangle. Half a pixel is added to
    // test the pixel's centre: the corner pixel (0, 0) becomes (0.5, 0.5), about 16.3 from the
    // corner's centre at (12, 12) and so outside the radius of 12.
    return QNPaint::roundedRect(QRectF(rect()), cardRadius).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

// Climbs from the view itself to the nearest enclosing card. A null view, or one outside a card,
// gives false.
bool qnChoiceCardIsHovered(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget())
        if (auto* card = qobject_cast<const QNChoiceCard*>(w)) return card->isHovering();
    return false;
}

QNChoiceList::QNChoiceList(const QVariant& selection, const QList<QNChoiceOption>& options, PreviewBuilder preview,
                           QWidget* parent)
    : QWidget(parent), m_selection(selection), m_options(options) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const QNChoiceOption& option : options) {
        auto* card = new QNChoiceCard(option.title, option.description, option.eyebrow,
                                      option.value == selection, option.disabledReason,
                                      preview ? preview(option.value) : nullptr, this);
        column->addWidget(card);
        m_cards.append(card);
        // The lambda runs long after the loop has ended, so it captures a copy of the value and
        // not the reference to the option.
        const QVariant value = option.value;
        connect(card, &QAbstractButton::clicked, this, [this, value] {
            // The cards are updated before the signal, so listeners find the list in its new
            // state. Calling setSelection from code emits no selectionEdited, so a caller can
            // write a value back without a loop.
            setSelection(value);
            Q_EMIT selectionEdited(value);
        });
    }
}

// m_cards and m_options run in parallel, one card per option in the same order. A value that
// matches no option leaves all cards unselected; options with equal values are selected together.
void QNChoiceList::setSelection(const QVariant& selection) {
    m_selection = selection;
    for (int i = 0; i < m_cards.size(); ++i) m_cards[i]->setSelected(m_options[i].value == selection);
}

// --- Navigation row

QNSettingsNavigationRow::QNSettingsNavigationRow(const QString& icon, std::optional<QNColorToken> iconColor,
                                                 const QString& title, const std::optional<QString>& subtitle,
                                                 const std::optional<QString>& value, QWidget* parent)
    : QNButton(parent), m_row(new QNSettingsRow(icon, iconColor, title, subtitle)),
      m_valueLabel(new QNLabel(QString(), QNFonts::system(13), QNColors::textMuted)) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_row);
    // The row covers the whole button and would take its clicks; with this attribute the mouse
    // events of the row and its children go to the button.
    m_row->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* trailing = new QWidget;
    auto* stack = new QHBoxLayout(trailing);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(m_valueLabel);
    class Chevron : public QWidget {
    public:
        Chevron() { setFixedSize(11, 16); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            SymbolIcons::paint(p, QRectF(rect()), QStringLiteral("chevron.right"), 11, QNColors::textDim(this));
        }
    };
    stack->addWidget(new Chevron);
    m_row->setTrailing(trailing);
    // Has to come after the label was added to the stack: setVisible on a label without a parent
    // would open it as a window.
    setValue(value);
}

// No value hides the label, and the layout then drops its gap too, leaving the chevron alone. An
// empty string counts as a value and keeps the label in place.
void QNSettingsNavigationRow::setValue(const std::optional<QString>& value) {
    m_value = value;
    m_valueLabel->setText(value.value_or(QString()));
    m_valueLabel->setVisible(value.has_value());
    setAccessibleDescription(value.value_or(QString()));
}

void QNSettingsNavigationRow::paintEvent(QPaintEvent*) {
    // The highlight belongs to the button, which paints before its children, so the icon and texts
    // of the row appear on top of it.
    if (!m_isHovering) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::fill(p, QNPaint::roundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 10), QNColors::surfaceHover(this));
}

void QNSettingsNavigationRow::enterEvent(QEnterEvent* event) {
    m_isHovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void QNSettingsNavigationRow::leaveEvent(QEvent* event) {
    m_isHovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- Trigger row

QNSettingsTriggerRow::QNSettingsTriggerRow(const QString& text, const QString& placeholder,
                                           const std::optional<QString>& subtitle, QWidget* parent)
    : QNSettingsRow(QStringLiteral("text.cursor"), std::nullopt, tr("Palette Trigger"), subtitle, nullptr, parent),
      m_field(new QNLineEdit) {
    m_field->setMonospaced(true);
    m_field->setPlaceholder(placeholder);
    m_field->setText(text);
    m_field->setFixedWidth(80);
    m_field->setAccessibleName(tr("Palette Trigger"));
    setTrailing(m_field);
    // textEdited is emitted for the user's typing and not for setText, so a value set from code
    // does not come back as an edit.
    connect(m_field, &QLineEdit::textEdited, this, &QNSettingsTriggerRow::textEdited);
}

QString QNSettingsTriggerRow::text() const { return m_field->text(); }
void QNSettingsTriggerRow::setText(const QString& text) {
    // Setting a line edit's text moves the cursor to the end and clears the undo history, so an
    // equal text is skipped. This matters when each edit is written back here while the user is
    // typing.
    if (text != m_field->text()) m_field->setText(text);
}
