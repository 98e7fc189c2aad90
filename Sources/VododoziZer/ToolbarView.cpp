/*
 * Builds the overlay's toolbar once and then redraws it from the session's state. A click goes to
 * the controller or its session and leaves the widgets as they are; the session's changed signal
 * then runs sync, which sets texts, enabled states and visibility anew. After that the layout is
 * settled and shapeChanged tells listeners that shapes may be read again. The cards behind the
 * parts are painted by this widget from the parts' geometry, so painting, shapes and layout depend
 * on the same visibility.
 */
#include "VododoziZer/ToolbarView.h"

#include "HaldenCore/UI/Theme/QNTokens.h"
#include "VododoziZer/Controller.h"
#include "VododoziZer/MarksLayer.h"
#include "VododoziZer/ToolbarButtons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace VododoziZer {

namespace {

void paintCard(QPainter& p, const QRect& r, double radius, bool outline) {
    QPainterPath path;
    path.addRoundedRect(QRectF(r), radius, radius);
    p.fillPath(path, Palette::bar());
    if (!outline) return;
    QPainterPath inner;
    // A pen 1 wide is centred on its path, so moving the path in by 0.5 keeps the whole line
    // inside the card; the radius shrinks by the same 0.5 to keep the corners parallel.
    inner.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    p.strokePath(inner, QPen(OverlayColors::white(0.08), 1));
}

// The label is made without a parent; adding it to a layout installed on a widget gives it one,
// and with it an owner.
QLabel* label(const QFont& font, const QColor& color) {
    auto* l = new QLabel;
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    return l;
}

} // namespace

ToolbarView::ToolbarView(FeedbackController& controller, QWidget* parent) : QWidget(parent), m_controller(controller) {
    build();
    connect(&m_controller.session(), &FeedbackSession::changed, this, [this] { sync(); });
    // The first sync is called directly, because the captions and visibility that build leaves
    // open would otherwise wait for the first change of the session.
    sync();
}

void ToolbarView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The widget always takes the size its layout asks for, so it shrinks and grows as the parts
    // below the bar are hidden and shown.
    column->setSizeConstraint(QLayout::SetFixedSize);

    m_bar = new QWidget;
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(2);
    // The order of the tools is shared with the arrays in sync, which address m_tools by index: a
    // tool added or moved here must be added or moved there too, along with both loop counts.
    const Tool tools[] = {Tool::navigate, Tool::arrow, Tool::text, Tool::rect};
    const char* symbols[] = {"hand.point.up.left", "arrow.up.right", "textformat", "rectangle"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new ToolbarSymbolButton(QString::fromLatin1(symbols[i]), ToolbarSymbolButton::Kind::tool);
        // Copied for the lambda, which runs long after this local array is gone.
        const Tool tool = tools[i];
        connect(button, &QAbstractButton::clicked, this, [this, tool] { m_controller.setTool(tool); });
        m_tools.append(button);
        row->addWidget(button);
    }
    row->addWidget(new ToolbarDivider);
    m_color = new ColorDotButton;
    connect(m_color, &QAbstractButton::clicked, this, [this] { m_controller.toggleColor(); });
    row->addWidget(m_color);
    row->addWidget(new ToolbarDivider);
    m_undo = new ToolbarSymbolButton(QStringLiteral("arrow.uturn.backward"), ToolbarSymbolButton::Kind::icon);
    connect(m_undo, &QAbstractButton::clicked, this, [this] { m_controller.session().undo(); });
    m_redo = new ToolbarSymbolButton(QStringLiteral("arrow.uturn.forward"), ToolbarSymbolButton::Kind::icon);
    connect(m_redo, &QAbstractButton::clicked, this, [this] { m_controller.session().redo(); });
    m_delete = new ToolbarSymbolButton(QStringLiteral("trash"), ToolbarSymbolButton::Kind::icon);
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_controller.session().deleteSelection(); });
    for (QWidget* w : {static_cast<QWidget*>(m_undo), static_cast<QWidget*>(m_redo), static_cast<QWidget*>(m_delete)}) row->addWidget(w);
    row->addWidget(new ToolbarDivider);
    m_count = label(QNFonts::system(12), OverlayColors::white(0.6));
    m_count->setContentsMargins(4, 0, 4, 0);
    row->addWidget(m_count);
    m_send = new SendToggleButton;
    connect(m_send, &QAbstractButton::clicked, this, [this] { toggleSendPanel(); });
    row->addWidget(m_send);
    m_close = new ToolbarSymbolButton(QStringLiteral("xmark"), ToolbarSymbolButton::Kind::icon);
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_controller.requestClose(); });
    row->addWidget(m_close);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);

    m_notice = label(QNFonts::system(12, QFont::DemiBold), OverlayColors::errorRed());
    m_notice->setContentsMargins(10, 6, 10, 6);
    // QLabel has no clicked signal, so the click that dismisses the notice is caught in
    // eventFilter.
    m_notice->installEventFilter(this);
    column->addWidget(m_notice, 0, Qt::AlignHCenter);

    m_question = new QWidget;
    m_question->setFixedWidth(340);
    auto* ask = new QHBoxLayout(m_question);
    ask->setContentsMargins(10, 10, 10, 10);
    ask->setSpacing(8);
    m_questionText = label(QNFonts::system(13, QFont::DemiBold), OverlayColors::foreground());
    ask->addWidget(m_questionText);
    ask->addStretch(1);
    // Both answers start without a caption; sync sets the text and then the width that fits it.
    m_discard = new FeedbackTextButton(QString(), FeedbackTextButton::Style::ghostDanger);
    connect(m_discard, &QAbstractButton::clicked, this, [this] { m_controller.close(false); });
    m_keep = new FeedbackTextButton(QString(), FeedbackTextButton::Style::primary);
    connect(m_keep, &QAbstractButton::clicked, this, [this] { m_controller.close(true); });
    ask->addWidget(m_discard);
    ask->addWidget(m_keep);
    column->addWidget(m_question, 0, Qt::AlignHCenter);
}

void ToolbarView::setSendPanel(QWidget* panel) {
    m_sendPanel = panel;
    // The cast holds because build installs a QVBoxLayout on this widget. Adding the panel also
    // makes it a child of this widget.
    static_cast<QVBoxLayout*>(layout())->addWidget(panel, 0, Qt::AlignHCenter);
    // Gives the new panel its visibility at once, so it does not show while the session's panel is
    // closed.
    sync();
}

void ToolbarView::toggleSendPanel() {
    // A text edit still open is committed before the panel's state is flipped.
    m_controller.commitEditing();
    FeedbackSession& session = m_controller.session();
    session.setPanelOpen(!session.panelOpen());
    // The state is read again after the flip, so focus moves to the toolbar on opening and stays
    // where it is on closing.
    if (session.panelOpen()) m_controller.focusToolbar();
}

void ToolbarView::sync() {
    const FeedbackSession& session = m_controller.session();
    const Strings& s = m_controller.strings();
    const QString labels[] = {s.navigate, s.arrow, s.text, s.rect};
    const char* letters[] = {"D", "A", "T", "R"};
    const Tool tools[] = {Tool::navigate, Tool::arrow, Tool::text, Tool::rect};
    for (int i = 0; i < 4; ++i) {
        m_tools[i]->setSelected(session.tool() == tools[i]);
        m_tools[i]->setToolTip(QStringLiteral("%1 (%2)").arg(labels[i], QLatin1String(letters[i])));
        m_tools[i]->setAccessibleName(labels[i]);
    }
    const QString colorText = session.color() == MarkColor::green ? s.colorGreen : s.colorRed;
    m_color->setColor(session.color());
    m_color->setToolTip(colorText + QStringLiteral(" (G)"));
    m_color->setAccessibleName(colorText);

    // Undo, redo and delete are offered only with a drawing tool; under navigate they stay off
    // even when the session has something to undo.
    const bool drawing = session.tool() != Tool::navigate;
    m_undo->setEnabled(drawing && session.canUndo());
    m_redo->setEnabled(drawing && session.canRedo());
    m_undo->setToolTip(s.undo + QStringLiteral(" (Ctrl+Z)"));
    m_redo->setToolTip(s.redo + QStringLiteral(" (Ctrl+Shift+Z)"));
    m_delete->setToolTip(s.deleteMark + QStringLiteral(" (Backspace)"));
    m_undo->setAccessibleName(s.undo);
    m_redo->setAccessibleName(s.redo);
    m_delete->setAccessibleName(s.deleteMark);
    // The selected id may belong to a mark that is not among the current ones, so Delete shows
    // only when the id is found in that list.
    bool selectedHere = false;
    if (session.selection())
        for (const DrawnMark& m : session.currentMarks()) selectedHere = selectedHere || m.id == *session.selection();
    m_delete->setVisible(drawing && selectedHere);

    const qint64 total = session.totalMarks();
    m_count->setText(s.marks(total));
    m_count->setVisible(total >= 1);
    m_send->setText(s.send);
    m_send->setAccessibleName(s.send);
    m_send->setOpen(session.panelOpen());
    // sizeHint measures the caption, so the width is set after the text; otherwise it would fit
    // the previous one.
    m_send->setFixedWidth(m_send->sizeHint().width());
    m_close->setToolTip(s.close);
    m_close->setAccessibleName(s.close);

    m_notice->setText(session.notice().value_or(QString()));
    m_notice->setVisible(session.notice().has_value());
    m_questionText->setText(s.closeAsk);
    m_discard->setText(s.discard);
    m_keep->setText(s.keep);
    m_discard->setFixedWidth(m_discard->sizeHint().width());
    m_keep->setFixedWidth(m_keep->sizeHint().width());
    m_question->setVisible(session.closeAsk());
    if (m_sendPanel) m_sendPanel->setVisible(session.panelOpen());
    // Places the parts now instead of at the next event loop pass, so that a listener of
    // shapeChanged reads geometry that matches the new visibility.
    if (QLayout* l = layout()) l->activate();
    update();
    Q_EMIT shapeChanged();
}

QList<QRect> ToolbarView::shapes() const {
    QList<QRect> out;
    // isHidden asks for the part's own state, where isVisible would also be false for every part
    // while the toolbar itself is not shown. The null test covers the time before a send panel is
    // set.
    for (QWidget* w : {m_bar, static_cast<QWidget*>(m_notice), m_question, m_sendPanel})
        if (w && !w->isHidden()) out.append(w->geometry());
    return out;
}

void ToolbarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The cards lie beneath the child widgets, which paint after their parent. The conditions
    // match those in shapes, so a part added to one belongs in the other.
    paintCard(p, m_bar->geometry(), 11, true);
    if (!m_notice->isHidden()) paintCard(p, m_notice->geometry(), 8, false);
    if (!m_question->isHidden()) paintCard(p, m_question->geometry(), 11, false);
    if (m_sendPanel && !m_sendPanel->isHidden()) paintCard(p, m_sendPanel->geometry(), 11, true);
}

bool ToolbarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_notice && event->type() == QEvent::MouseButtonRelease) {
        // Only the session is changed here; the label itself is hidden by sync. Returning true
        // keeps the release from the label.
        m_controller.session().setNotice(std::nullopt);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace VododoziZer
