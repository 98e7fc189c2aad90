#include "CommandPalette/PaletteContentView.h"

#include "CommandPalette/PaletteViewModel.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {
constexpr int rowHeight = PaletteResultRow::iconSize + 18;

const char* helpText =
    "Enter  Run the selected result\n"
    "Tab  Complete or enter a mode\n"
    "Shift+Enter  Search the web · take the calculator answer\n"
    "Ctrl+Enter  Ask AI\n"
    "Alt+Enter  Alternate action\n"
    "Backspace  Leave the folder or the mode\n"
    "Ctrl+O  Open with · Ctrl+Y  Preview\n"
    "Ctrl+/  Show or hide this help · Esc  Close";
} // namespace

void PaletteSearchField::setCompletion(const std::optional<QString>& completion) {
    if (m_completion == completion) return;
    m_completion = completion;
    update();
}

void PaletteSearchField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!m_completion || text().isEmpty() || !m_completion->startsWith(text(), Qt::CaseInsensitive)) return;
    QPainter p(this);
    QColor grey = palette().color(QPalette::Text);
    grey.setAlphaF(0.35);
    p.setPen(grey);
    const QRect r = cursorRect();
    const QString rest = m_completion->mid(text().size());
    const int x = fontMetrics().horizontalAdvance(text()) + textMargins().left() + 2 + contentsMargins().left();
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, rest);
    Q_UNUSED(r);
}

PaletteContentView::PaletteContentView(PaletteViewModel& model, Environment environment, QWidget* parent)
    : QWidget(parent), m_model(model), m_env(std::move(environment)) {
    setObjectName(QStringLiteral("PaletteContentView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(pad + 8, pad, pad + 8, pad + 8);
    outer->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(28, 0, 8, 0); // room for the magnifying glass
    top->setSpacing(8);
    m_modeChip = new QLabel(this);
    m_modeChip->setObjectName(QStringLiteral("PaletteModeChip"));
    m_modeChip->hide();
    m_field = new PaletteSearchField(this);
    m_field->setObjectName(QStringLiteral("PaletteSearchField"));
    m_field->setFrame(false);
    m_field->setAutoFillBackground(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont big = m_field->font();
    big.setPointSizeF(17);
    m_field->setFont(big);
    m_field->setMinimumHeight(searchHeight - 8);
    m_field->installEventFilter(this);
    top->addWidget(m_modeChip, 0, Qt::AlignVCenter); // a pill of its own height, not the row's
    top->addWidget(m_field, 1);
    outer->addLayout(top);

    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_note->setContentsMargins(8, 8, 8, 8);
    m_note->hide();
    outer->addWidget(m_note);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rowHost = new QWidget;
    m_rowHost->setObjectName(QStringLiteral("PaletteRows"));
    m_rowHost->setAutoFillBackground(false);
    m_rowLayout = new QVBoxLayout(m_rowHost);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(2);
    m_rowLayout->addStretch(1);
    m_scroll->setWidget(m_rowHost);
    outer->addWidget(m_scroll, 1);

    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.handleSearchInput(text); });
    connect(&m_model, &PaletteViewModel::changed, this, &PaletteContentView::syncFromModel);
    syncFromModel();
}

QSize PaletteContentView::preferredSize() const {
    int h = pad + searchHeight + pad;
    if (m_note->isVisible()) h += m_note->sizeHint().height();
    if (!m_rows.isEmpty()) h += 6 + std::min<int>(m_rows.size(), maxVisibleRows) * (rowHeight + 2);
    return QSize(width, std::max(h, 68 + 40));
}

void PaletteContentView::syncFromModel() {
    // Only text the program put there differs from the field (typing already shows): the cursor goes to its end.
    if (m_field->text() != m_model.searchText()) {
        m_field->setText(m_model.searchText());
        m_field->end(false);
    }
    QPalette colours = m_field->palette();
    colours.setColor(QPalette::Text, QNColors::text.resolve(this));
    colours.setColor(QPalette::PlaceholderText, QNColors::textMuted.resolve(this));
    colours.setColor(QPalette::Highlight, QNColors::accent.resolve(this));
    m_field->setPalette(colours);
    QPalette noteColours = m_note->palette();
    noteColours.setColor(QPalette::WindowText, QNColors::text.resolve(this));
    m_note->setPalette(noteColours);
    m_modeChip->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 9px; padding: 2px 8px; }")
                                  .arg(QNColors::accent.resolve(this).name()));
    m_field->setPlaceholderText(m_model.searchPlaceholder());
    m_field->setCompletion(m_model.autocompleteText());
    if (m_focusTrigger != m_model.focusTrigger) {
        m_focusTrigger = m_model.focusTrigger;
        m_field->setFocus(Qt::OtherFocusReason);
    }
    if (const auto mode = m_model.activeFilterMode()) {
        m_modeChip->setText(FilterModes::displayName(*mode));
        m_modeChip->show();
    } else {
        m_modeChip->hide();
    }
    QString note;
    if (m_model.showShortcutHelp) {
        note = QString::fromUtf8(helpText);
    } else if (m_model.isAIChatMode()) {
        QStringList lines;
        for (const AIChatMessage& m : m_model.aiChatHistory())
            lines << (m.role == QLatin1String("user") ? QStringLiteral("You: ") : QStringLiteral("AI: ")) + m.content;
        if (m_model.isAIChatLoading()) lines << QStringLiteral("…");
        if (m_model.aiChatError()) lines << *m_model.aiChatError();
        note = lines.join(QLatin1Char('\n'));
    }
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    rebuildRows();
    const QSize size = preferredSize();
    if (size != m_lastSize) {
        m_lastSize = size;
        Q_EMIT preferredSizeChanged(size);
    }
    update();
}

void PaletteContentView::rebuildRows() {
    const QList<CommandItem>& results = m_model.showShortcutHelp ? QList<CommandItem>{} : m_model.results();
    qDeleteAll(m_rows);
    m_rows.clear();
    for (int i = 0; i < results.size(); ++i) {
        auto* row = new PaletteResultRow(results[i], i == m_model.selectedIndex(), m_model.isMultiSelected(i), m_env.appIcon,
                                         m_model.fullImageDataProvider, m_rowHost);
        row->setFixedHeight(rowHeight);
        connect(row, &PaletteResultRow::clicked, this, [this, i](Qt::KeyboardModifiers mods) {
            if (m_model.activeFilterMode() == FilterMode::clipboard && (mods & Qt::ControlModifier)) return m_model.toggleMultiSelect(i);
            if (m_model.activeFilterMode() == FilterMode::clipboard && (mods & Qt::ShiftModifier)) return m_model.rangeSelect(i);
            m_model.setSelectedIndex(i);
        });
        connect(row, &PaletteResultRow::doubleClicked, this, [this] { runSelection(); });
        m_rowLayout->insertWidget(i, row);
        m_rows.append(row);
    }
    m_scroll->setVisible(!m_rows.isEmpty());
    if (m_model.selectedIndex() >= 0 && m_model.selectedIndex() < m_rows.size())
        m_scroll->ensureWidgetVisible(m_rows[m_model.selectedIndex()], 0, 0);
}

void PaletteContentView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(card, 30, 30);
    p.fillPath(path, QNColors::bg.resolve(this));
    p.setPen(QPen(QNColors::glassBorder.resolve(this), 1));
    p.drawPath(path);
    if (!m_rows.isEmpty() || m_note->isVisible()) {
        p.setPen(QPen(QNColors::panelBorder.resolve(this), 1));
        const qreal y = card.top() + searchHeight;
        p.drawLine(QPointF(card.left() + 16, y), QPointF(card.right() - 16, y));
    }
    SymbolIcons::paint(p, QRectF(card.left() + 16, card.top() + (searchHeight - 18) / 2.0, 18, 18), QStringLiteral("magnifyingglass"), 16,
                       QNColors::textMuted.resolve(this));
}

bool PaletteContentView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            m_model.moveSelection(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            runSelection();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PaletteContentView::runSelection() {
    if (m_model.isMultiSelectActive()) {
        if (const auto action = m_model.executeMultiSelected()) {
            m_env.dismiss();
            m_env.postExecuted({{QStringLiteral("moduleId"), action->first}, {QStringLiteral("actionId"), action->second}});
        }
        return;
    }
    if (!m_model.selectedItem()) return;
    m_model.recordHistory(m_model.searchText());
    const auto item = m_model.executeSelected();
    if (item) runItem(*item);
}

void PaletteContentView::runItem(const CommandItem& item) {
    const QVariantMap info{{QStringLiteral("moduleId"), item.moduleId}, {QStringLiteral("actionId"), item.actionId}};
    if (item.moduleId == QLatin1String("filter")) {
        if (auto mode = FilterModes::fromKey(item.actionId.mid(QStringLiteral("mode.enter.").size()))) {
            m_model.setActiveFilterMode(mode);
            m_model.setSearchText(QString());
            ++m_model.textFieldRevision;
            ++m_model.focusTrigger;
            Q_EMIT m_model.changed();
        }
        return;
    }
    if (item.moduleId == QLatin1String("aiChat")) {
        const QString question = m_model.queryText().trimmed();
        m_model.setSearchText(QString());
        m_model.enterAIChatMode(question);
        return;
    }
    if (item.actionId.startsWith(QLatin1String("file.folder."))) {
        m_env.postExecuted(info); // the coordinator scopes the explorer to the folder; the palette stays
        return;
    }
    const bool actsOnAnotherWindow = item.category == CommandItem::Category::window || item.category == CommandItem::Category::ai;
    m_env.dismiss();
    if (actsOnAnotherWindow && m_env.afterClosing) {
        auto post = m_env.postExecuted;
        m_env.afterClosing(windowActionDelayMs, [post, info] { post(info); });
    } else {
        m_env.postExecuted(info);
    }
}
