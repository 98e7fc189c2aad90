/*
 * Builds the alert and funnels every way of answering it into one path. Clicks, Return and, when
 * there is a cancel button, Escape all end in answer(), which records the button, closes the
 * dialog and queues the button's action on the owner. Callers construct the alert, add buttons,
 * optionally name a default, and then call present(), which measures the finished layout.
 */
#include "HaldenCore/UI/Sheets/QNAlert.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int alertWidth = 420;
constexpr qreal symbolSize = 30;

QString symbolFor(QNAlert::Style style) {
    switch (style) {
    case QNAlert::Style::warning: return QStringLiteral("exclamationmark.triangle.fill");
    case QNAlert::Style::question: return QStringLiteral("questionmark.circle");
    case QNAlert::Style::critical: return QStringLiteral("xmark.circle.fill");
    }
    return {};
}

QNColorToken tintFor(QNAlert::Style style) {
    switch (style) {
    case QNAlert::Style::warning: return QNSystemColors::orange;
    case QNAlert::Style::question: return QNColors::accent;
    case QNAlert::Style::critical: return QNSystemColors::red;
    }
    return QNColors::accent;
}

// The alert's symbol in its tint, resolved where it draws.
class AlertSymbol : public QWidget {
public:
    AlertSymbol(QString symbol, QNColorToken tint) : m_symbol(std::move(symbol)), m_tint(tint) {
        setFixedSize(int(symbolSize) + 4, int(symbolSize) + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SymbolIcons::paint(p, QRectF(rect()), m_symbol, symbolSize, m_tint.resolve(this));
    }

private:
    QString m_symbol;
    QNColorToken m_tint;
};

} // namespace

// The dialog's parent is the owner's top-level window, while m_owner follows the asking view
// itself, which may be destroyed earlier. Without an owner the alert has no parent, and a press
// closes it without running an action.
QNAlert::QNAlert(Style style, const QString& title, const QString& message, QWidget* owner)
    : QDialog(owner ? owner->window() : nullptr), m_style(style), m_owner(owner),
      m_title(new QNLabel(title, QNFonts::system(13, QFont::DemiBold), QNColors::text)),
      m_message(new QNLabel(message, QNFonts::system(12), QNColors::textMuted)), m_buttonRow(new QHBoxLayout) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setAccessibleName(title);
    setAccessibleDescription(message);
    setFixedWidth(alertWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(18);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    auto* symbol = new AlertSymbol(symbolFor(style), tintFor(style));
    top->addWidget(symbol, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    m_title->setWordWrap(true);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setVisible(!message.isEmpty());
    words->addWidget(m_title);
    words->addWidget(m_message);
    top->addLayout(words, 1);
    column->addLayout(top);
    m_buttonRow->setSpacing(8);
    // The stretch comes before the buttons, so they gather at the trailing edge.
    m_buttonRow->addStretch(1);
    column->addLayout(m_buttonRow);
}

QString QNAlert::title() const { return m_title->text(); }
QString QNAlert::message() const { return m_message->text(); }
QString QNAlert::symbol() const { return symbolFor(m_style); }

// The alert's layout owns the placing, m_order keeps the order of adding (the hash has none), and
// m_actions holds what to run. A later cancel button replaces an earlier one as the target of
// Escape.
QNButton* QNAlert::addButton(const QString& label, Role role, std::function<void()> action) {
    QNButton* button = role == Role::cancel
                           ? static_cast<QNButton*>(new QNSheetTextButton(label, false))
                           : new QNSettingsAccentButton(label, std::nullopt, role == Role::destructive);
    // Return looks for the focused button, so these must be able to take focus by Tab and by
    // click.
    button->setFocusPolicy(Qt::StrongFocus);
    m_buttonRow->addWidget(button);
    m_order.append(button);
    m_actions.insert(button, std::move(action));
    if (role == Role::cancel) m_cancel = button;
    connect(button, &QAbstractButton::clicked, this, [this, button] { answer(button); });
    return button;
}

void QNAlert::setDefaultButton(QNButton* button) { m_default = button; }

QNButton* QNAlert::button(const QString& label) const {
    for (QNButton* b : m_order)
        if (b->text() == label) return b;
    return nullptr;
}

// Call it after the last addButton(): the height is fixed here from the layout as it stands.
// open() returns at once, so the answer arrives through the button's action and not as a return
// value.
void QNAlert::present() {
    // As tall as its wrapped words need at its width.
    if (QLayout* l = layout()) setFixedHeight(l->hasHeightForWidth() ? l->totalHeightForWidth(alertWidth) : l->totalSizeHint().height());
    open();
    if (m_default) m_default->setFocus(Qt::OtherFocusReason);
}

// QDialog sends both Escape and the window's close here. With a cancel button they count as a
// press of it, its action included; without one the alert just closes as rejected.
void QNAlert::reject() {
    if (m_cancel) answer(m_cancel);
    else if (!m_clicked) done(QDialog::Rejected);
}

void QNAlert::answer(QNButton* button) {
    if (m_clicked) return; // one answer; the alert is closing
    // Set before done(), whose signals run their slots at once, so those slots can already read
    // clickedButton().
    m_clicked = button;
    // The action and the owner are copied out first, so nothing is read from the alert after
    // done(). The QPointer turns null if a slot called by done() destroys the owner, and the
    // action is then dropped.
    std::function<void()> action = m_actions.value(button);
    const QPointer<QWidget> owner = m_owner;
    done(button == m_cancel ? QDialog::Rejected : QDialog::Accepted);
    // Posted to the owner: dropped with it, run once this press has left the alert.
    if (action && owner) QMetaObject::invokeMethod(owner.data(), std::move(action), Qt::QueuedConnection);
}

void QNAlert::keyPressEvent(QKeyEvent* event) {
    // Enter on the number pad carries KeypadModifier, so it counts as unmodified too.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        // A focused alert button wins over the default one. If the focus is elsewhere, as in the
        // selectable message, the default is pressed; with no default the key is still consumed
        // here and does not reach QDialog.
        auto* focused = qobject_cast<QNButton*>(focusWidget());
        if (QNButton* pressed = m_order.contains(focused) ? focused : m_default) pressed->click();
        return;
    }
    QDialog::keyPressEvent(event); // Escape rejects
}

void QNAlert::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QNColors::bg.resolve(this));
}
