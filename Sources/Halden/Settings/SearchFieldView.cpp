/*
 * Lays a text field with an icon and a clear button over a second row that holds the shortcut
 * recorder and its own clear button. The text lives in the line edit itself, while the combination
 * lives in this view and the recorder reads it through two getters. An edit by the user ends in
 * `queryEdited` or `shortcutEdited`. The two setters update what is shown but send neither signal,
 * so an owner may push its values back without starting a loop.
 */
#include "Halden/Settings/SearchFieldView.h"

#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

class SymbolView : public QWidget {
public:
    explicit SymbolView(QString symbol) : m_symbol(std::move(symbol)) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The colour is asked for on each paint instead of being kept, so a repaint draws with
        // what the theme gives at that moment.
        SymbolIcons::paint(p, rect(), m_symbol, 13, QNColors::textMuted(this));
    }

private:
    QString m_symbol;
};

class ClearButton : public QAbstractButton {
public:
    ClearButton() {
        setFixedSize(14, 14);
        setCursor(Qt::PointingHandCursor);
        // The button paints an icon and has no text, so this name is what a screen reader has to
        // go by.
        setAccessibleName(QStringLiteral("Clear"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        SymbolIcons::paint(p, rect(), QStringLiteral("xmark.circle.fill"), 13, QNColors::textMuted(this));
    }
};

// The glass box behind the search row.
class GlassBox : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, QNColors::glass(this));
    }
};

} // namespace

SearchFieldView::SearchFieldView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // Made without a parent, like the widgets below: adding them to a layout hands them to the
    // widget that layout serves, which then deletes them.
    m_box = new GlassBox;
    auto* row = new QHBoxLayout(m_box);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(6);
    row->addWidget(new SymbolView(QStringLiteral("magnifyingglass")));
    m_field = new QLineEdit;
    // Frame and background are both turned off so that the rounded box painted behind the field
    // shows through.
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Search"));
    m_field->setAccessibleName(QStringLiteral("Search")); // a placeholder is no name to a screen reader
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // The stretch of 1 gives the field all the spare width, which keeps the clear button at the
    // far end.
    row->addWidget(m_field, 1);
    auto* clear = new ClearButton;
    m_clear = clear;
    m_clear->setVisible(false);
    row->addWidget(m_clear);
    column->addWidget(m_box);

    // The getters read the members at call time, so the recorder needs no values passed in when
    // they change, only a `refresh()`.
    m_recorder = new ShortcutRecorderView([this] { return m_keyCode; }, [this] { return m_modifiers; },
                                          [this](std::optional<quint16> keyCode, ModifierSet modifiers) {
                                              setShortcut(keyCode, modifiers);
                                              // Sent after `setShortcut` and from the members, so
                                              // listeners get the stored form, in which modifiers
                                              // without a key are already dropped.
                                              Q_EMIT shortcutEdited(m_keyCode, m_modifiers);
                                          });
    m_recorder->setRecordsGlobalCombination(false); // a search takes any key
    m_recorder->setTakesFirstCombination(true); // and searches at once, with nothing to confirm
    m_recorder->setHintSide(ShortcutHintPanel::Side::below); // above it is the text field
    m_recorder->setPurpose(QStringLiteral("Search by shortcut"));
    // The combination row: the recorder, and a clear button like the text field's while a combination is set.
    auto* chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    chipRow->addWidget(m_recorder);
    m_clearShortcut = new ClearButton;
    m_clearShortcut->setAccessibleName(QStringLiteral("Clear Shortcut"));
    m_clearShortcut->setVisible(false);
    chipRow->addWidget(m_clearShortcut);
    // Takes the spare width, so the recorder and its clear button stay together at the start of
    // the row.
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    // Runs for typing and for the clear button, but not for `setQuery`, which blocks the field's
    // signals.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT queryEdited(text);
    });
    // No signal is sent here: clearing the field fires `textChanged`, which hides the button and
    // reports the empty query.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_field->clear(); });
    connect(m_clearShortcut, &QAbstractButton::clicked, this, [this] {
        if (m_recorder->isRecording()) m_recorder->cancelRecording();
        // `setShortcut` is silent, so unlike the text field's button this one has to report the
        // change itself.
        setShortcut(std::nullopt, {});
        Q_EMIT shortcutEdited(std::nullopt, {});
    });
}

QString SearchFieldView::query() const { return m_field->text(); }

void SearchFieldView::setQuery(const QString& query) {
    // Setting the same text again would still move the cursor to the end, which would disturb
    // someone typing when the owner echoes the query back.
    if (m_field->text() == query) return;
    const QSignalBlocker block(m_field);
    m_field->setText(query);
    // The blocked `textChanged` would have done this, so it is repeated here.
    m_clear->setVisible(!query.isEmpty());
}

void SearchFieldView::setShortcut(std::optional<quint16> keyCode, ModifierSet modifiers) {
    m_keyCode = keyCode;
    // Modifiers count only together with a key: no key with Shift is stored as no key and no
    // modifiers.
    m_modifiers = keyCode ? modifiers : ModifierSet();
    // Comes after both members are set, because the recorder reads them through its getters.
    m_recorder->refresh();
    m_clearShortcut->setVisible(keyCode.has_value());
}
