/*
 * Draws a table that compares the speech models for one language, with a label column at the left
 * and one column per model, each ending in a mark, a progress text or a button. sync() rebuilds
 * the whole table from the choices given at construction and the store's present state, and runs
 * again when the store's status, installing model or error changes. A click goes through press()
 * to the store, whose signals lead back to sync(), so the table keeps no progress state of its
 * own.
 */
#include "Halden/Settings/Voice/OndelModelComparison.h"

#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace CM = OndelModelComparisonModel;
using State = OndelModelChoices::Choice::State;

namespace {

// The label column and the model columns are separate layouts, and their rows line up only because
// both use these heights. With five rows, each column is 112 + 5 * 36 + 56 = 348 high.
constexpr int headHeight = 112;
constexpr int valueHeight = 36;
constexpr int actionHeight = 56;
constexpr int labelWidth = 140;

QVBoxLayout* bareColumn(QWidget* widget, int spacing = 0) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A table cell of fixed height with a 1 pt rule along its top; its content sits at the left.
class RuledCell : public QWidget {
public:
    RuledCell(int height, QWidget* content) {
        setFixedHeight(height);
        auto* row = new QHBoxLayout(this);
        // The top margin of 1 keeps the content clear of the rule painted there.
        row->setContentsMargins(8, 1, 8, 0);
        row->addWidget(content, 0, Qt::AlignVCenter | Qt::AlignLeft);
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRectF(0, 0, width(), 1), QNColors::glassBorder(this));
    }
};

// The in-use model's column lies on a rounded hover-surface rectangle.
class ModelColumn : public QWidget {
public:
    explicit ModelColumn(bool inUse) : m_inUse(inUse) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // The other columns paint nothing and let the card show through.
        if (!m_inUse) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, QNColors::surfaceHover(this));
    }

private:
    bool m_inUse;
};

// A small accent dot before "In Use".
class InUseMark : public QWidget {
public:
    InUseMark() {
        auto* row = new QHBoxLayout(this);
        // The left margin of 12 leaves room for the dot, which paintEvent() draws 6 wide, and a
        // gap of 6 before the text.
        row->setContentsMargins(12, 0, 0, 0);
        row->setSpacing(6);
        auto* label = new QNLabel(QStringLiteral("In Use"), QNFonts::system(13, QFont::Medium), QNColors::text);
        row->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QNColors::accent(this));
        // Centred on the height: in a widget 20 high the dot runs from 7 to 13.
        p.drawEllipse(QRectF(0, height() / 2.0 - 3, 6, 6));
    }
};

// A value: a check mark when the row shows one and the cell has a score, then the text, emphasised when best.
class ValueCell : public QWidget {
public:
    ValueCell(const QString& text, bool check, bool best) : m_check(check), m_best(best) {
        auto* row = new QHBoxLayout(this);
        // With a check mark the text starts at 16, which is the 12 wide mark and a gap of 4;
        // without one it starts at the left edge.
        row->setContentsMargins(check ? 16 : 0, 0, 0, 0);
        m_label = new QNLabel(text, QNFonts::system(13, best ? QFont::DemiBold : QFont::Normal), best ? QNColors::text : QNColors::textMuted);
        row->addWidget(m_label);
    }
    QNLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_check) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SymbolIcons::paint(p, QRectF(0, height() / 2.0 - 6, 12, 12), QStringLiteral("checkmark"), 11,
                           m_best ? QNColors::text(this) : QNColors::textMuted(this));
    }

private:
    bool m_check;
    bool m_best;
    QNLabel* m_label;
};

} // namespace

// --- quiet button -------------------------------------------------------------------------------------------------

OndelQuietButton::OndelQuietButton(const QString& label, QWidget* parent) : QNButton(parent) {
    setText(label);
    setFont(QNFonts::system(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
}

// The text's width plus 10 on each side, so a text 60 wide gives a button of 80 by 24.
QSize OndelQuietButton::sizeHint() const { return {fontMetrics().horizontalAdvance(text()) + 20, 24}; }

void OndelQuietButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fill lies half a unit inside the edge, so that its antialiased rim stays under the
    // border stroke.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 6, 6);
    p.fillPath(path, m_hovering ? QNColors::surfaceHover(this) : QNColors::glass(this));
    QNPaint::strokeInside(p, QRectF(rect()), 6, QNColors::glassBorder(this), 1);
    p.setPen(QNColors::text(this));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

void OndelQuietButton::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    // The fill colour depends on `m_hovering`, so a change of it needs a repaint.
    update();
    QAbstractButton::enterEvent(event);
}

void OndelQuietButton::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- comparison ---------------------------------------------------------------------------------------------------

OndelModelComparison::OndelModelComparison(OndelEngineStore& store, OndelModelChoices choices, QWidget* parent)
    : QWidget(parent), m_store(store), m_choices(std::move(choices)) {
    auto* column = bareColumn(this);
    auto* card = new QNSettingsCard(QStringLiteral("Models for ") + m_choices.languageName);
    auto* table = new QWidget;
    m_table = new QHBoxLayout(table);
    m_table->setContentsMargins(12, 12, 12, 12);
    m_table->setSpacing(0);
    card->addWidget(table);
    column->addWidget(card);
    m_message = new QNLabel(QString(), QNFonts::system(11), QNSystemColors::red);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(16, 4, 16, 0);
    column->addWidget(m_message);
    column->addWidget(new QNSettingsFooterText(
        QStringLiteral("Wait is the time from letting go to the text, after 30 s of talking. Models run on this computer.")));
    // These signals cover the store state the table reads. The choices are not read again from the
    // store, so a new set of them needs a new widget.
    for (auto signal : {&OndelEngineStore::statusChanged, &OndelEngineStore::installingModelIdChanged, &OndelEngineStore::errorChanged})
        connect(&store, signal, this, &OndelModelComparison::sync);
    // The first fill; it needs `m_table` and `m_message`, so it stays at the end.
    sync();
}

QWidget* OndelModelComparison::labelColumn(const QList<OndelModelMeasure>& rows) {
    auto* labels = new QWidget;
    labels->setFixedWidth(labelWidth);
    auto* column = bareColumn(labels);
    // Leaves the height of the model heads empty, so that the first label stands beside the first
    // value.
    column->addSpacing(headHeight);
    for (const OndelModelMeasure& row : rows) {
        // One line that may shrink to 85 % of its size, then ends in an ellipsis.
        const int room = labelWidth - 16;
        // The room is 140 - 16 = 124, as the cell has margins of 8 on both sides. The size falls
        // in steps of 0.25 while it is above 10.2; a step from 10.25 is still taken, so the
        // smallest size is 10.
        qreal size = 12;
        while (size > 12 * 0.85 && QFontMetrics(QNFonts::system(size)).horizontalAdvance(row.label) > room) size -= 0.25;
        const QFont font = QNFonts::system(size);
        auto* label = new QNLabel(QFontMetrics(font).elidedText(row.label, Qt::ElideRight, room), font, QNColors::textMuted);
        // Gives the full text when the label had to be cut.
        label->setToolTip(row.label);
        column->addWidget(new RuledCell(valueHeight, label));
    }
    // An empty cell that carries the rule above the action row across the label column.
    column->addWidget(new RuledCell(actionHeight, new QWidget));
    column->addStretch(1);
    return labels;
}

// `index` picks the model in the choices and also its entry in each row's `values` and `scores`,
// so the rows must have been made from the same list in the same order.
QWidget* OndelModelComparison::modelColumn(qsizetype index, const QList<OndelModelMeasure>& rows, bool isPrimary) {
    const OndelModelChoices::Choice& choice = m_choices.choices[index];
    auto* view = new ModelColumn(choice.state == State::inUse);
    view->setAccessibleName(choice.name);
    auto* column = bareColumn(view);

    // The fixed height keeps the value rows level across columns, however many lines a blurb
    // takes.
    auto* head = new QWidget;
    head->setFixedHeight(headHeight);
    auto* headLines = new QVBoxLayout(head);
    headLines->setContentsMargins(8, 8, 8, 4);
    headLines->setSpacing(2);
    // A blank stands in for a missing role, so the line keeps its height and the model names stay
    // level.
    headLines->addWidget(new QNLabel(choice.role.value_or(QStringLiteral(" ")), QNFonts::system(11, QFont::DemiBold),
                                     choice.recommended ? QNColors::accent : QNColors::textMuted));
    headLines->addWidget(new QNLabel(choice.name, QNFonts::system(13, QFont::DemiBold), QNColors::text));
    auto* blurb = new QNLabel(choice.blurb, QNFonts::system(11), QNColors::textMuted);
    blurb->setWordWrap(true);
    headLines->addWidget(blurb);
    headLines->addStretch(1);
    column->addWidget(head);

    for (const OndelModelMeasure& row : rows) {
        // A row that shows checks still leaves the mark out for a model without a score.
        const bool check = row.showsCheck && row.scores[index].has_value();
        auto* cell = new ValueCell(row.values[index], check, row.best() == index);
        // sync() builds the columns from left to right, so each list holds a row's labels in model
        // order.
        m_values[row.label].append(cell->label());
        column->addWidget(new RuledCell(valueHeight, cell));
    }

    // Decided anew at each rebuild, which is how the foot moves between button, progress text and
    // mark as the store changes.
    const CM::Action action = CM::action(choice, m_store.installingModelId(), m_store.modelProgress(choice.id));
    QWidget* foot = nullptr;
    switch (action.kind) {
    case CM::Action::Kind::inUse: foot = new InUseMark; break;
    case CM::Action::Kind::progress: {
        auto* label = new QNLabel(action.text, QNFonts::system(11), QNColors::textMuted);
        label->setWordWrap(true);
        foot = label;
        break;
    }
    case CM::Action::Kind::button: {
        // At most one column gets the accent button. The casts give both branches one type, which
        // the conditional operator needs.
        QAbstractButton* button = isPrimary ? static_cast<QAbstractButton*>(new QNSettingsAccentButton(action.text))
                                            : static_cast<QAbstractButton*>(new OndelQuietButton(action.text));
        // Keeps the column number instead of a reference to the choice; press() checks the number
        // and looks the choice up again.
        connect(button, &QAbstractButton::clicked, this, [this, index] { press(index); });
        foot = button;
        break;
    }
    }
    m_actions << foot;
    column->addWidget(new RuledCell(actionHeight, foot));
    column->addStretch(1);
    return view;
}

// Takes everything out of the table and builds it again. The old widgets are hidden at once but
// deleted later: a click can lead here through the store while the clicked button is still sending
// its signal, and deleting it directly would destroy it in the middle of that call.
void OndelModelComparison::sync() {
    while (QLayoutItem* item = m_table->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item to the caller, and deleting the item does not delete its
        // widget.
        delete item;
    }
    // Both hold pointers into the widgets just removed, so they are emptied before the new columns
    // fill them.
    m_actions.clear();
    m_values.clear();
    const QList<OndelModelMeasure> rows = OndelModelMeasure::all(m_choices.choices);
    // May be empty; it then equals no index and every button is a quiet one.
    const std::optional<qsizetype> primary = CM::primaryIndex(m_choices.choices);
    m_table->addWidget(labelColumn(rows));
    // Model columns share the width left by the label column equally, as far as their contents
    // allow: 600 wide with three models gives (600 - 140) / 3, about 153 each.
    for (qsizetype i = 0; i < m_choices.choices.size(); ++i) m_table->addWidget(modelColumn(i, rows, primary == i), 1);
    const std::optional<QString> message = CM::message(m_store.status(), m_store.error());
    m_message->setText(message.value_or(QString()));
    // A hidden label takes no room in the layout, so the footer moves up when there is no message.
    m_message->setVisible(message.has_value());
}

void OndelModelComparison::press(qsizetype column) {
    // While a model is being prepared a click does nothing, so a second request cannot start on
    // top of the first.
    if (m_store.isPreparingModel() || column < 0 || column >= m_choices.choices.size()) return;
    const OndelModelChoices::Choice& choice = m_choices.choices[column];
    // Only a model that is not downloaded is installed; any other state goes to useModel(). Both
    // pass the language this comparison was made for.
    if (choice.state == State::notDownloaded) m_store.installModel(choice.id, m_choices.language);
    else m_store.useModel(choice.id, m_choices.language);
}
