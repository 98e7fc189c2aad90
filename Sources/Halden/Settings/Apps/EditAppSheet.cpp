/*
 * Builds the sheet that edits one application binding and writes the result back. The constructor
 * copies the binding's application into drafts and its alias into the text field; the picker
 * changes the drafts, and save() is the one place that writes to the configuration. The binding is
 * looked up again by position and id at each write and after each configuration change. Once
 * m_closed is set, by saving or by a binding that no longer resolves, later saves and stale checks
 * do nothing.
 */
#include "Halden/Settings/Apps/EditAppSheet.h"

#include "Halden/Settings/Apps/AppIconView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace APM = ApplicationsPaneModel;

namespace {

// "Change…": a plain text button, 12 pt medium, in the accent colour.
class AccentTextButton : public QNButton {
public:
    explicit AccentTextButton(const QString& text) {
        setText(text);
        setFont(QNFonts::system(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 4, fm.height() + 4};
    }

protected:
    // The pen set for the text also draws the focus line, so both fade together while the button
    // is held down.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor c = QNColors::accent(this);
        if (isDown()) c.setAlphaF(0.6f);
        p.setFont(font());
        p.setPen(c);
        p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
        if (hasFocus()) p.drawLine(QPointF(2, height() - 1.5), QPointF(width() - 2, height() - 1.5));
    }
};

} // namespace

// The dismiss action is fetched inside the lambda, when Cancel is pressed, because it does not
// exist yet while the sheet is being constructed.
EditAppSheet::EditAppSheet(ConfigManager& configManager, APM::BindingRef ref, AppPickerSheet::Environment picker, QWidget* parent)
    : QNSheetView(QStringLiteral("Edit Application"), QStringLiteral("Cancel"), QStringLiteral("Save"), false, false,
                  [this] { qnSheetDismiss(this)(); }, [this] { save(); }, parent),
      m_configManager(configManager), m_ref(std::move(ref)) {
    // This local copy must live to the end of the constructor: `binding` points into its list and
    // is read again for the alias field and the final check.
    const HaldenConfig config = configManager.config();
    const AppLauncherBinding* binding = APM::resolve(config.applicationLauncher.bindings, m_ref);
    if (binding) {
        m_draftBundleId = binding->bundleId;
        m_draftDisplayName = binding->displayName;
    }

    auto* appCard = new QNSettingsCard;
    auto* appRow = new QWidget;
    auto* line = new QHBoxLayout(appRow);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(12);
    m_icon = new AppIconView(m_draftBundleId, 40);
    line->addWidget(m_icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = new QNLabel(m_draftDisplayName, QNFonts::system(14, QFont::Medium), QNColors::text);
    m_bundleId = new QNLabel(m_draftBundleId, QNFonts::system(11), QNColors::textMuted);
    names->addWidget(m_name);
    names->addWidget(m_bundleId);
    line->addLayout(names, 1);
    m_change = new AccentTextButton(QStringLiteral("Change…"));
    line->addWidget(m_change);
    appCard->addWidget(appRow);
    addContent(appCard);

    auto* aliasCard = new QNSettingsCard;
    m_alias = new QNLineEdit;
    m_alias->setPlaceholder(QStringLiteral("e.g. gh"));
    // A binding without an alias shows an empty field, and storedAlias turns an empty field back
    // into no alias, so saving untouched keeps it unset.
    m_alias->setText(binding ? binding->alias.value_or(QString()) : QString());
    aliasCard->addWidget(new QNSheetField(QStringLiteral("Alias"), QStringLiteral("Type an alias in the palette to find this entry quickly."),
                                          m_alias));
    addContent(aliasCard);
    contentLayout()->addStretch(1);

    // The choice callback holds a QPointer, which becomes null when the sheet is destroyed, so a
    // choice that arrives after that is dropped instead of reaching a dead object.
    m_chooser = qnSheet(this, 460, 540, {}, [this, picker] {
        QPointer<EditAppSheet> self(this);
        return new AppPickerSheet([self](const QString& name, const QString& bundleId) {
            if (self) self->setDraftApplication(name, bundleId);
        }, picker);
    });
    connect(m_change, &QAbstractButton::clicked, this, &EditAppSheet::changeApplication);
    connect(&m_configManager, &ConfigManager::configChanged, this, &EditAppSheet::closeWhenStale);
    // The page gets its dismiss action once it is on the stack.
    if (!binding) QTimer::singleShot(0, this, &EditAppSheet::closeWhenStale);
}

QString EditAppSheet::draftAlias() const { return m_alias->text(); }

// Drafts and visible labels change together here, so what the sheet shows is what save() will
// write.
void EditAppSheet::setDraftApplication(const QString& name, const QString& bundleId) {
    m_draftDisplayName = name;
    m_draftBundleId = bundleId;
    m_name->setText(name);
    m_bundleId->setText(bundleId);
    m_icon->setBundleId(bundleId);
}

void EditAppSheet::changeApplication() { m_chooser->setPresented(true); }

// A widget can be shown more than once. The flag gives the alias field focus on the first show
// only, so a later show does not pull focus away from where the user left it.
void EditAppSheet::showEvent(QShowEvent* event) {
    QNSheetView::showEvent(event);
    if (m_focused) return;
    m_focused = true;
    m_alias->setFocus(Qt::OtherFocusReason);
}

// All values are copied into locals before the first write, so the three writes use one consistent
// set. The closed check is repeated before each of them because a configuration change can run
// closeWhenStale() in between; the remaining writes are then skipped.
void EditAppSheet::save() {
    if (m_closed) return;
    const std::optional<QString> alias = APM::storedAlias(m_alias->text());
    const QString bundleId = m_draftBundleId, name = m_draftDisplayName;
    const APM::BindingRef ref = m_ref;
    // Three writes, as three edits of the binding would be; each finds the binding by its position and id again.
    const auto write = [&](const std::function<void(AppLauncherBinding&)>& change) {
        if (m_closed) return;
        m_configManager.updateConfig([&](HaldenConfig& c) {
            if (AppLauncherBinding* b = APM::resolve(c.applicationLauncher.bindings, ref)) change(*b);
        });
    };
    write([&](AppLauncherBinding& b) { b.alias = alias; });
    write([&](AppLauncherBinding& b) { b.bundleId = bundleId; });
    write([&](AppLauncherBinding& b) { b.displayName = name; });
    m_closed = true;
    qnSheetDismiss(this)();
}

// Staleness goes by position as well as id: if the sheet edits position 2 and an import removes
// entry 0, the binding moves to position 1 and the sheet closes although the binding still exists.
// A change that leaves the id in place keeps the sheet and its drafts open. The flag is set before
// dismissing so that a further notification does not dismiss again.
void EditAppSheet::closeWhenStale() {
    if (m_closed || APM::resolve(m_configManager.config().applicationLauncher.bindings, m_ref)) return;
    m_closed = true;
    qnSheetDismiss(this)();
}
