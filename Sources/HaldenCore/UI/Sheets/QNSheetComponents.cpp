/*
 * Builds the frame and the form rows of settings pages, and carries the action with which a page
 * closes itself. That action sits in a small child object of a widget, so code deep inside a page
 * finds it by walking up its parents. QNSheetView keeps the cancel and save callbacks it is given
 * and reaches them through its footer buttons; Escape and Return click those buttons, so mouse and
 * keyboard end in the same handlers. The field and toggle rows are independent of the frame and
 * only arrange a control with its texts.
 */
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include "HaldenCore/UI/Modifiers/QNAccessibility.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Ties a dismiss action to a widget's lifetime: as a QObject child it is deleted with its owner.
// It has no Q_OBJECT macro, so it is looked up with dynamic_cast; qobject_cast needs the macro.
class DismissHolder : public QObject {
public:
    DismissHolder(QWidget* owner, QNSheetDismissAction a) : QObject(owner), action(std::move(a)) {
        setObjectName(QStringLiteral("qnSheetDismiss"));
    }
    QNSheetDismissAction action;
};

} // namespace

QNSheetTextButton::QNSheetTextButton(const QString& label, bool isOnlyAction, QWidget* parent)
    : QNButton(parent), m_isOnlyAction(isOnlyAction) {
    setText(label);
    setFont(QNFonts::system(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // With WA_Hover Qt repaints the button when the pointer enters or leaves. The muted variant
    // draws the same either way, so it goes without those repaints.
    setAttribute(Qt::WA_Hover, isOnlyAction); // its hover fill
}

QSize QNSheetTextButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Adds 14 on the left and right and 6 above and below: text 40 wide in a font 15 high gives 68
    // x 27.
    return {fm.horizontalAdvance(text()) + 28, fm.height() + 12};
}

void QNSheetTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The page's only way out ("Done") looks like a button, as the kit's plain controls do; beside the accent
    // save button the text alone says what it is.
    if (m_isOnlyAction) {
        p.setRenderHint(QPainter::Antialiasing);
        QNPaint::glassChrome(p, QRectF(rect()), QNLayout::inputCorner, QNLayout::borderWidth, this);
        // Goes over the chrome and under the text drawn below; a disabled button gets no hover
        // fill.
        if (underMouse() && isEnabled()) QNPaint::fill(p, QNPaint::roundedRect(QRectF(rect()), QNLayout::inputCorner), QNColors::surfaceHover(this));
    }
    QColor c = m_isOnlyAction ? QNColors::text(this) : QNColors::textMuted(this);
    // Replaces the colour's own alpha with 0.6; it does not multiply the two.
    if (isDown()) c.setAlphaF(0.6f);
    p.setFont(font());
    p.setPen(c);
    p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

QNSheetDismissAction qnSheetDismiss(const QWidget* view) {
    // The walk starts at the view itself and ends at the first holder, so an action set on an
    // inner widget hides one set further out. The caller gets a copy, which stays callable after
    // the holder is gone.
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        for (QObject* child : w->children())
            if (auto* holder = dynamic_cast<DismissHolder*>(child)) return holder->action;
    }
    // A default action holds an empty lambda, so callers can invoke the result without testing it.
    return {};
}

void qnSetSheetDismiss(QWidget* view, QNSheetDismissAction action) {
    // Looks at direct children only, so a holder deeper in the tree is left alone. An existing
    // holder gets the new action instead of a second holder beside it, because the lookup returns
    // the first one it meets.
    for (QObject* child : view->children())
        if (auto* holder = dynamic_cast<DismissHolder*>(child)) {
            holder->action = std::move(action);
            return;
        }
    new DismissHolder(view, std::move(action));
}

// The footer has three shapes: without a save label there is none; with a label but no save
// callback it holds the cancel button alone and the label's text is unused; with both it holds
// cancel and save. The body must test m_onSave, not onSave, which has been moved from by then.
QNSheetView::QNSheetView(const QString& title, const QString& cancelLabel, const std::optional<QString>& saveLabel,
                         bool isSaveDisabled, bool saveOnReturn, std::function<void()> onCancel, std::function<void()> onSave,
                         QWidget* parent)
    : QWidget(parent), m_title(new QNLabel(title, QNFonts::system(15, QFont::DemiBold), QNColors::text)),
      m_scroll(new QScrollArea), m_content(new QVBoxLayout), m_saveOnReturn(saveOnReturn), m_onCancel(std::move(onCancel)),
      m_onSave(std::move(onSave)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setContentsMargins(0, 14, 0, 14);
    column->addWidget(m_title);
    column->addWidget(new QNDivider);

    auto* body = new QWidget;
    body->setLayout(m_content);
    m_content->setContentsMargins(20, 20, 20, 20);
    m_content->setSpacing(16);
    m_content->setAlignment(Qt::AlignTop);
    m_scroll->setAccessibleName(title);
    m_scroll->setWidget(body);
    // Lets the body follow the width of the viewport, so wrapping labels wrap to the page and do
    // not run off sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the body's background fill on; set earlier, it
    // would be undone.
    body->setAutoFillBackground(false);
    // The stretch gives the scroll area the spare height, which keeps the footer at the bottom.
    column->addWidget(m_scroll, 1);

    if (saveLabel) {
        m_footer = new QWidget;
        auto* footer = new QHBoxLayout(m_footer);
        footer->setContentsMargins(16, 10, 16, 10);
        m_cancel = new QNSheetTextButton(cancelLabel, !m_onSave);
        footer->addWidget(m_cancel);
        footer->addStretch(1);
        connect(m_cancel, &QAbstractButton::clicked, this, [this] {
            if (m_onCancel) m_onCancel();
        });
        if (m_onSave) {
            m_save = new QNSettingsAccentButton(*saveLabel, std::nullopt, false, isSaveDisabled);
            footer->addWidget(m_save);
            // The callback needs no test here, since the button exists only when it is set.
            connect(m_save, &QAbstractButton::clicked, this, [this] { m_onSave(); });
        }
        column->addWidget(m_footer);
    }
}

void QNSheetView::addContent(QWidget* widget) { m_content->addWidget(widget); }

void QNSheetView::setSaveDisabled(bool disabled) {
    if (m_save) m_save->setDisabledLook(disabled);
}

// Gets the keys that the focused control inside has not taken. KeypadModifier counts as plain
// because Enter on the numeric pad carries it; Ctrl+Return or Shift+Return goes to the base class,
// as does Escape on a page without a footer.
void QNSheetView::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && plain && m_cancel) {
        m_cancel->click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain && m_save && m_saveOnReturn) {
        // A disabled save button still uses up the key, so Return does not travel on to a parent
        // widget.
        if (m_save->isEnabled()) m_save->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

QNSheetField::QNSheetField(const QString& label, const std::optional<QString>& footer, QWidget* content, QWidget* parent)
    : QWidget(parent), m_control(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(QNLayout::rowH), int(QNLayout::rowV), int(QNLayout::rowH), int(QNLayout::rowV));
    column->setSpacing(6);
    // An empty label takes no line.
    if (!label.isEmpty()) {
        auto* title = new QNLabel(label, QNFonts::system(12, QFont::Medium), QNColors::text);
        title->setWordWrap(true);
        column->addWidget(title);
    }
    if (content) column->addWidget(content);
    // Differs from the label above: a footer holding an empty string still gets its line, and only
    // nullopt leaves it out.
    if (footer) {
        m_footer = new QNLabel(*footer, QNFonts::system(11), QNColors::textMuted);
        m_footer->setWordWrap(true);
        column->addWidget(m_footer);
    }
    // The field's controls are read by its label, described by its footer.
    QNAccessibility::nameControls(content, label, footer.value_or(QString()));
}

QNSheetToggle::QNSheetToggle(const QString& title, const std::optional<QString>& footer, bool isOn, QWidget* parent)
    : QWidget(parent), m_switch(new QNSwitch) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(QNLayout::rowH), int(QNLayout::rowV), int(QNLayout::rowH), int(QNLayout::rowV));
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    auto* label = new QNLabel(title, QNFonts::system(12, QFont::Medium), QNColors::text);
    label->setWordWrap(true);
    line->addWidget(label, 1);
    line->addWidget(m_switch);
    column->addLayout(line);
    m_switch->setChecked(isOn);
    m_switch->setAccessibleName(title);
    if (footer) {
        m_footer = new QNLabel(*footer, QNFonts::system(11), QNColors::textMuted);
        m_footer->setWordWrap(true);
        column->addWidget(m_footer);
    }
    // clicked() fires for the user's clicks but not for setChecked(), so neither the initial state
    // nor setOn() emits isOnEdited. It carries the new state.
    connect(m_switch, &QAbstractButton::clicked, this, &QNSheetToggle::isOnEdited);
}

bool QNSheetToggle::isOn() const { return m_switch->isChecked(); }
void QNSheetToggle::setOn(bool on) { m_switch->setChecked(on); }
