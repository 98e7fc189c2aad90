/*
 * Opens a small window whose action runs only once the typed text matches a given phrase. present
 * builds a fresh panel each time and wires the field to the sheet, so each edit enables or
 * disables the action. Cancelling and confirming both close the panel, and confirming then calls
 * the caller's function. Closing deletes the panel, and the guarded pointers to it become null,
 * which is how the accessors know that none is open.
 */
#include "RazidodOruzuvudi/PhraseConfirmation.h"

#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "Platform/PanelWindowing.h"
#include "RazidodOruzuvudi/BreakOverlayModel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The panel's window: the kit's background behind the sheet.
class PhrasePanel : public QWidget {
public:
    PhrasePanel() : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint) {
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedSize(380, 210);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QNColors::bg.resolve(this));
    }
};

} // namespace

PhraseConfirmation::PhraseConfirmation(std::shared_ptr<PanelWindowing> windowing) : m_windowing(std::move(windowing)) {}

PhraseConfirmation::~PhraseConfirmation() {
    // The panel has no parent widget, so one still open has to be deleted here.
    if (m_panel) delete m_panel.data();
}

QNSheetView* PhraseConfirmation::sheet() const { return m_panel ? m_panel->findChild<QNSheetView*>() : nullptr; }
QNLineEdit* PhraseConfirmation::field() const { return m_panel ? m_panel->findChild<QNLineEdit*>() : nullptr; }

void PhraseConfirmation::present(const QString& title, const QString& phrase, const QString& actionLabel,
                                 std::function<void()> onConfirm) {
    // The old request ends without its onConfirm being called.
    if (m_panel) m_panel->close();
    auto* panel = new PhrasePanel;
    panel->setWindowTitle(title);
    QPointer<QWidget> weak(panel);
    auto* field = new QNLineEdit;
    field->setPlaceholder(phrase);
    auto* sheet = new QNSheetView(
        title, QStringLiteral("Cancel"), actionLabel, true, true,
        [weak] {
            if (weak) weak->close();
        },
        [weak, field, phrase, onConfirm] {
            // The match is tested again, so the action does not rest on the button's disabled
            // state alone.
            if (!weak || !BreakOverlayModel::matches(field->text(), phrase)) return;
            // close only schedules the deletion, so the captured onConfirm is still there for the
            // next line.
            weak->close();
            if (onConfirm) onConfirm();
        });
    auto* line = new QNLabel(BreakOverlayModel::confirmInstruction(phrase), QNFonts::system(12), QNColors::textMuted);
    line->setWordWrap(true);
    sheet->addContent(line);
    sheet->addContent(field);
    QObject::connect(field, &QLineEdit::textChanged, sheet, [sheet, phrase](const QString& typed) {
        sheet->setSaveDisabled(!BreakOverlayModel::matches(typed, phrase));
    });
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the panel the sheet's parent, so the sheet is deleted with it and findChild
    // can reach it.
    layout->addWidget(sheet);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On an available area of 1920 × 1040 at the origin, the centre (959, 519) less (190, 105)
        // puts the corner at (769, 414).
        panel->move(area.center() - QPoint(panel->width() / 2, panel->height() / 2));
    }
    m_panel = panel;
    panel->show();
    // Follows show, so the platform code gets a panel that already has its native window.
    if (m_windowing) m_windowing->preparePanel(panel);
    panel->raise();
    panel->activateWindow();
    if (m_windowing) (void)m_windowing->activate(quint64(panel->winId()));
    field->setFocus(Qt::OtherFocusReason);
}
