/*
 * Builds the mouse settings page and keeps it in step with the model. A change signal from the
 * model or the list of mice lands in refresh(), which compares a key of what each part shows with
 * the key it was built for and rebuilds that part only when they differ. Values inside the profile
 * editor are not in a key: fillEditor() writes them into the existing widgets. Edits go the other
 * way through editDraft(), which changes a copy of the draft and gives it back to the model. The
 * apply bar lies over the page as a child of the pane itself, so rebuilding the content does not
 * touch it.
 */
#include "Halden/Settings/Mouse/MousePane.h"
#include "HaldenCore/Sections/MouseConfig.h"

#include "Halden/Settings/Mouse/ConnectedMice.h"
#include "Halden/Settings/Mouse/MouseEditors.h"
#include "Halden/Settings/Mouse/MousePaneModel.h"
#include "Halden/Settings/Mouse/MousePaneParts.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QColorDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Takes a widget out of the pane at once and deletes it later: it may be the sender of the signal being handled.
void retire(QWidget* widget) {
    // Without a parent the widget also leaves its layout. deleteLater() waits for the event loop,
    // so a handler still running inside the widget can return first.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// The height the apply bar takes at the bottom of the pane.
constexpr int applyBarRoom = 84;

// Stacks widgets without gaps, such as a card and its footer text. The layout makes them children
// of the returned box, which has no parent until the caller adds it somewhere.
QWidget* column(std::initializer_list<QWidget*> widgets) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* w : widgets) layout->addWidget(w);
    return box;
}

} // namespace

// Pointers into the editor's widget tree, which Qt owns through root. Dropping this struct deletes
// no widget, so the slot has to be cleared as well. The members fill up over several turns of the
// event loop, and a part that isn't built yet is null or missing from its list.
struct MousePane::Editor {
    QWidget* root = nullptr;
    QNSettingsCard* buttonsCard = nullptr;
    // Rows are added in index order, so row i shows and edits draft.buttons[i].
    QList<MouseButtonRow*> buttons;
    // X first, Y second, at the same index as the draft's stage.
    QList<std::pair<DPIField*, DPIField*>> stages;
    // Null until the last part is built. fillEditor() takes that as the sign that effect, colorRow
    // and well don't exist yet either.
    QNSettingsPicker* polling = nullptr;
    QNSettingsPicker* effect = nullptr;
    QNSettingsRow* colorRow = nullptr;
    MouseColorWell* well = nullptr;
    // What the widgets show now, so that a refresh touches them only when it changed.
    std::optional<std::pair<MouseProfileSettings, std::optional<MouseProfileSettings>>> filled;
};

namespace {

// A text that changes whenever what a part shows changes.
QString key(std::initializer_list<QString> parts) { return QStringList(parts).join(QChar(0x1F)); }
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
// The prefix keeps a text that is there but empty apart from no text: "" gives "+" and nullopt
// gives "-".
QString optionalText(const std::optional<QString>& text) { return text ? QStringLiteral("+") + *text : QStringLiteral("-"); }

// Sets a picker's options and selection where they differ (each change lays the row out again).
void setMenu(QNSettingsPicker* picker, const QList<QNOption>& options, const QVariant& selection) {
    // Order counts in this comparison: the same options in another order are set again. The
    // options go in before the selection, so the picker has the new list when the value arrives.
    const QList<QNOption> now = picker->menuButton()->options();
    const bool same = now.size() == options.size() && std::equal(now.begin(), now.end(), options.begin(), [](const QNOption& a, const QNOption& b) {
                          return a.value == b.value && a.label == b.label;
                      });
    if (!same) picker->menuButton()->setOptions(options);
    if (picker->selection() != selection) picker->setSelection(selection);
}

// Empties a slot but leaves the slot and its layout for new content. The slot must have a layout.
void clearSlot(QWidget* slot) {
    QLayout* layout = slot->layout();
    // takeAt(0) moves the rest up and returns null once the layout is empty, which ends the loop.
    // It also hands over the item, and deleting a layout item doesn't delete its widget, so the
    // two are dealt with separately.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) retire(w);
        delete item;
    }
}

// An empty holder that keeps its place in the page while its content is swapped, so a rebuilt part
// comes back in the same position.
QWidget* slotWidget() {
    auto* slot = new QWidget;
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

} // namespace

// An empty Environment means a scan of its own, the default pool and the built-in message box.
MousePane::MousePane(ConfigManager& configManager, QWidget* parent) : MousePane(configManager, Environment{}, parent) {}

MousePane::MousePane(ConfigManager& configManager, Environment environment, QWidget* parent)
    : QWidget(parent), m_environment(std::move(environment)) {
    // Reads the member, since the parameter has been moved from by now. Mice passed in are shared
    // with whoever made them.
    m_mice = m_environment.mice ? m_environment.mice : std::make_shared<ConnectedMice>(ConnectedMice::standardScan(), m_environment.pool);
    // The model works on *m_mice. m_mice is declared before m_model in the class, so it is
    // destroyed after it.
    m_model = std::make_unique<MousePaneModel>(configManager, *m_mice, m_environment.pool);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    m_pane = new QNSettingsPane(QStringLiteral("Mouse"), MouseConfig::help());
    m_outer->addWidget(m_pane, 1);
    m_content = new QWidget;
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(QNLayout::cardSpacing);
    m_pane->addContent(m_content);
    m_pane->contentLayout()->addStretch(1);
    m_pane->contentLayout()->addSpacing(applyBarRoom); // the apply bar never covers the last card
    // Both sources lead to the same refresh(), which works out itself what changed, so it doesn't
    // matter which one signals first or whether both do.
    connect(m_model.get(), &MousePaneModel::changed, this, &MousePane::refresh);
    connect(m_mice.get(), &ConnectedMice::changed, this, &MousePane::refresh);
    // Nothing has signalled yet, so the first layout is built by hand.
    refresh();
}

// Defined here because the header only declares MousePaneModel and Editor, and unique_ptr needs
// the full types to delete them.
MousePane::~MousePane() = default;

QString MousePane::leftButtonMessage(int profile) {
    return QStringLiteral("The left button on Profile %1 won't left click anymore. While this profile is active, click with the "
                          "trackpad or another button.")
        .arg(profile);
}

// Each part is built again only when what it shows changed, so a result from the mouse repaints little.
void MousePane::refresh() {
    // The device pointer is only compared. The loaded flag matters without a mouse: going from
    // {false, null} to {true, null} turns the blank page into the "No Supported Mouse Connected"
    // card. m_layoutKey starts empty, so the first call builds.
    const std::pair<bool, MouseDevice*> layoutKey{m_mice->hasLoaded(), m_model->device().get()};
    if (m_layoutKey != layoutKey) {
        m_layoutKey = layoutKey;
        buildLayout();
    }
    // Without a device buildLayout() leaves the three slots null, so the parts must not be
    // refreshed.
    if (m_model->device()) {
        refreshTabs();
        refreshStatus();
        refreshEditor();
    }
    // Runs without a device too, so that the bar goes away when the mouse is unplugged.
    refreshApplyBar();
    // The question opens a nested event loop, so it waits until the signal that led here has been
    // handled. Several refreshes can queue it more than once; askAboutLeftButton() checks both
    // conditions again.
    if (m_model->confirmLeftButton() && !m_asking) QTimer::singleShot(0, this, &MousePane::askAboutLeftButton);
}

void MousePane::buildLayout() {
    clearSlot(m_content);
    // These point into the content just retired, so they are dropped together with it.
    m_tabsSlot = m_statusSlot = m_editorSlot = nullptr;
    m_nameField = nullptr;
    m_editor.reset();
    // The new slots are empty. An old key that still matched would leave them that way. m_applyKey
    // stays, because the apply bar isn't part of m_content.
    m_tabsKey = m_statusKey = m_editorKey = QVariant();
    auto* layout = static_cast<QVBoxLayout*>(m_content->layout());
    if (!m_model->device()) {
        if (!m_mice->hasLoaded()) return; // nothing until the first scan ends
        auto* card = new QNSettingsCard;
        card->addRow(new QNSettingsRow(QStringLiteral("computermouse"), QNColors::textMuted, QStringLiteral("No Supported Mouse Connected"),
                                       QStringLiteral("Plug in a supported mouse with its USB cable.")));
        layout->addWidget(column({card, new QNSettingsFooterText(QStringLiteral("Quorlin edits the onboard profiles of supported mice. "
                                                                                "This page updates when one is plugged in."))}));
        auto* supported = new QNSettingsCard(QStringLiteral("Supported Mice"));
        supported->addRow(new QNSettingsRow(QStringLiteral("computermouse.fill"), std::nullopt, QStringLiteral("Redragon M801 RGB"),
                                            QStringLiteral("USB 04d9:fc58")));
        layout->addWidget(supported);
        return;
    }
    m_tabsSlot = slotWidget();
    m_statusSlot = slotWidget();
    m_editorSlot = slotWidget();
    layout->addWidget(m_tabsSlot);
    // The footer shares a column with the status slot, so it sits right under the card instead of
    // a card spacing below it.
    layout->addWidget(column({m_statusSlot,
                              new QNSettingsFooterText(QStringLiteral("Keep the mouse still while Quorlin reads or applies settings. The "
                                                                      "profile name saves right away; other changes are written when you "
                                                                      "apply them."))}));
    layout->addWidget(m_editorSlot);
}

void MousePane::refreshTabs() {
    QStringList labels;
    for (int n = 1; n <= m_model->tabCount(); ++n) labels << m_model->tabLabel(n);
    // 0x1E separates the labels and 0x1F, in key(), the parts, so different lists of labels don't
    // run together into the same text.
    const QString now = key({labels.join(QChar(0x1E)), QString::number(m_model->selectedProfile())});
    if (m_tabsKey == now) return;
    m_tabsKey = now;
    clearSlot(m_tabsSlot);
    QList<QNOption> tabs;
    // Profiles count from 1 and the list from 0: tab 1 takes labels[0]. The number is the option's
    // value and comes back in selectionEdited.
    for (int n = 1; n <= m_model->tabCount(); ++n) tabs.append({n, labels[n - 1]});
    auto* control = new QNSegmentedControl(tabs, m_model->selectedProfile(), QStringLiteral("Profile"));
    control->setObjectName(QStringLiteral("mouse.tabs"));
    // Selecting a profile can lead back to refreshTabs() and retire this control while its own
    // signal is being handled, which is why clearSlot() defers the deletion.
    connect(control, &QNSegmentedControl::selectionEdited, this, [this](const QVariant& v) { m_model->setSelectedProfile(v.toInt()); });
    m_tabsSlot->layout()->addWidget(control);
}

void MousePane::refreshStatus() {
    const MousePaneModel& m = *m_model;
    const bool hasEditor = m.isLoaded() && m.draft(m.selectedProfile());
    // An unknown active profile counts as 0, which no tab uses. The profile's name is left out on
    // purpose: with it each typed letter would rebuild the card around the field being typed in.
    const QString now = key({m.device()->displayName(), QString::number(m.activeProfile().value_or(0)), QString::number(m.selectedProfile()),
                             optionalText(m.busyMessage()), optionalText(m.errorMessage()), flag(m.isLoaded()), flag(hasEditor)});
    if (m_statusKey == now) {
        // Only a name changed: the field follows when someone else wrote it.
        if (m_nameField && !m_nameField->field()->hasFocus() && m_nameField->text() != m.name(m.selectedProfile()))
            m_nameField->setText(m.name(m.selectedProfile()));
        return;
    }
    m_statusKey = now;
    // Keep typing in the name field going across a rebuild.
    const bool typing = m_nameField && m_nameField->field()->hasFocus();
    const int cursor = typing ? m_nameField->field()->cursorPosition() : 0;
    // buildStatusCard() sets the field again only when the profile can be edited. Otherwise it has
    // to stay null and not point at the retired one.
    m_nameField = nullptr;
    clearSlot(m_statusSlot);
    m_statusSlot->layout()->addWidget(buildStatusCard());
    if (typing && m_nameField) {
        m_nameField->field()->setFocus();
        m_nameField->field()->setCursorPosition(cursor);
    }
}

void MousePane::refreshEditor() {
    const MousePaneModel& m = *m_model;
    const auto draft = m.draft(m.selectedProfile());
    if (!m.isLoaded() || !draft) {
        if (m_editor) {
            clearSlot(m_editorSlot);
            m_editor.reset();
        }
        // With the key cleared, the editor is built again once the draft is back, even if its
        // structure is the same as before.
        m_editorKey = QVariant();
        return;
    }
    // The editor's structure: the profile, the mouse's lists, and what the pane shows but never edits.
    const MouseCapabilities caps = m.capabilities();
    // The on or off state of a stage shows in its icon and subtitle, which are set only when the
    // row is made, so a change there needs a rebuild.
    QStringList stageFlags;
    for (const MouseDPIStage& stage : draft->dpiStages) stageFlags << flag(stage.enabled);
    QStringList dpi, rates, effects;
    for (int v : caps.dpiValues) dpi << QString::number(v);
    for (int v : caps.pollingRates) rates << QString::number(v);
    for (MouseLightingEffect e : caps.lightingEffects) effects << QString::number(int(e));
    // Button actions, DPI values, polling rate and lighting are left out, because fillEditor()
    // updates them in place. A rebuild on each edit would take the focus from the field in use.
    const QString now = key({QString::number(m.selectedProfile()), caps.buttonNames.join(QChar(0x1E)), dpi.join(u','), rates.join(u','),
                             effects.join(u','), QString::number(caps.buttonActions.size()), stageFlags.join(u','),
                             QString::number(draft->activeDPIStage), QString::number(draft->buttons.size())});
    if (m_editorKey != now) {
        m_editorKey = now;
        clearSlot(m_editorSlot);
        buildEditor();
    }
    fillEditor();
    // Set on the root, so cards added by later parts are disabled with it.
    m_editor->root->setEnabled(!m.isBusy()); // no draft changes while it is written
}

void MousePane::refreshApplyBar() {
    // The key is the selected profile's number while the bar shows, because its text names the
    // profile, and empty while it doesn't.
    const bool show = m_model->device() && m_model->hasUnsavedChanges();
    const QString now = show ? QString::number(m_model->selectedProfile()) : QString();
    if (m_applyKey == now) {
        // Busy or not only changes what the buttons take.
        for (QAbstractButton* button : m_applyButtons) button->setEnabled(!m_model->isBusy());
        return;
    }
    m_applyKey = now;
    // Going from one changed profile to another swaps the bar in place. It slides only when it
    // appears or leaves for good.
    const bool wasShown = m_applyBar != nullptr;
    if (m_applyBar) {
        if (show) retire(m_applyBar);
        else dismissApplyBar(m_applyBar);
        // A leaving bar lives on until its slide ends, but from here on nothing in the pane may
        // reach it or its buttons.
        m_applyBar = nullptr;
        m_applyButtons.clear();
    }
    if (!show) return;
    m_applyBar = new QWidget;
    m_applyBar->setObjectName(QStringLiteral("mouse.applyBar"));
    auto* outer = new QHBoxLayout(m_applyBar);
    outer->setContentsMargins(int(QNLayout::paneInset), 0, int(QNLayout::paneInset), 16);
    auto* ground = new MouseApplyBarGround;
    ground->setMaximumWidth(int(QNLayout::paneMaxWidth));
    auto* inner = new QVBoxLayout(ground);
    inner->setContentsMargins(0, 0, 0, 0);
    auto* card = new QNSettingsCard;
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* revert = new MousePlainButton(QStringLiteral("Revert"));
    revert->setEnabled(!m_model->isBusy());
    connect(revert, &QAbstractButton::clicked, m_model.get(), &MousePaneModel::revert);
    auto* apply = new QNSettingsAccentButton(QStringLiteral("Apply"));
    apply->setEnabled(!m_model->isBusy());
    // Asks the model instead of applying directly. When the left button needs confirming,
    // refresh() sees confirmLeftButton() and askAboutLeftButton() ends in apply() or
    // cancelLeftButton().
    connect(apply, &QAbstractButton::clicked, m_model.get(), &MousePaneModel::requestApply);
    row->addWidget(revert);
    row->addWidget(apply);
    m_applyButtons = {revert, apply};
    card->addRow(new QNSettingsRow(QStringLiteral("square.and.arrow.down"), QNColors::accent, QStringLiteral("Unsaved Changes"),
                                   QStringLiteral("Apply writes Profile %1 to the mouse.").arg(m_model->selectedProfile()), buttons));
    inner->addWidget(card);
    outer->addWidget(ground);
    // Laid over the bottom of the pane (the content keeps room for it), so showing it moves nothing.
    m_applyBar->setParent(this);
    // setParent() leaves the bar hidden, so it gets its place before show(). raise() then puts it
    // above the pane's content.
    placeApplyBar();
    m_applyBar->show();
    m_applyBar->raise();
    if (!wasShown) revealApplyBar();
}

// The bar fades in while it rises from the bottom edge, and fades out while it sinks back.
void MousePane::slideApplyBar(QWidget* bar, bool in, const std::function<void()>& done) {
    const QNAnimation& motion = QNMotion::reveal();
    // With nobody to see it, or with no duration, the end state comes at once. The callers rely on
    // done for their cleanup, so it has to run here too.
    if (!isVisible() || motion.durationMs <= 0) {
        done();
        return;
    }
    // A slide still running (the bar leaves while it comes in) stops without finishing.
    for (QVariantAnimation* running : bar->findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly)) {
        // Disconnecting first keeps the old slide's done from running. That of a reveal would take
        // the new fade effect off a bar that is on its way out. The old slide then deletes itself,
        // as it was started with DeleteWhenStopped.
        running->disconnect();
        running->stop();
    }
    // The bar owns the effect and deletes it when another one is set, so the slide holds only a
    // guarded pointer.
    QPointer<QGraphicsOpacityEffect> fade = new QGraphicsOpacityEffect(bar);
    fade->setOpacity(in ? 0 : 1);
    bar->setGraphicsEffect(fade); // deletes the one before
    auto* slide = new QVariantAnimation(bar);
    slide->setDuration(motion.durationMs);
    slide->setEasingCurve(motion.curve);
    // The value is the share of the bar that is in view, used for both opacity and position.
    slide->setStartValue(in ? 0.0 : 1.0);
    slide->setEndValue(in ? 1.0 : 0.0);
    // The bar is the context object, so the connection ends when the bar is deleted.
    connect(slide, &QVariantAnimation::valueChanged, bar, [this, bar, fade](const QVariant& v) {
        const qreal t = v.toReal();
        if (fade) fade->setOpacity(t);
        // For a pane 600 high and a bar 80 high, the top is at 600 (just out of view) for t = 0,
        // at 560 for 0.5 and at 520 for 1. The pane's height is read at each step, so a resize
        // during the slide is followed.
        bar->move(0, height() - int(std::lround(bar->height() * t)));
    });
    connect(slide, &QVariantAnimation::finished, bar, done);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void MousePane::revealApplyBar() {
    // Kept in a local, because m_applyBar may be null or another bar by the time the slide ends.
    QWidget* bar = m_applyBar;
    slideApplyBar(bar, true, [this, bar] {
        // Removing the effect deletes it and lets the bar paint directly again.
        bar->setGraphicsEffect(nullptr);
        placeApplyBar();
    });
}

// The bar that leaves is no longer the pane's: it goes out of the way on its own and deletes itself.
void MousePane::dismissApplyBar(QWidget* bar) {
    // A bar on its way out must not take another click on Revert or Apply.
    bar->setEnabled(false);
    slideApplyBar(bar, false, [bar] { retire(bar); });
}

void MousePane::placeApplyBar() {
    // resizeEvent() also comes while there is no bar.
    if (!m_applyBar) return;
    const int height = m_applyBar->sizeHint().height();
    // Full width along the bottom edge. The bar isn't in the pane's layout, so each resize has to
    // place it again.
    m_applyBar->setGeometry(0, this->height() - height, width(), height);
}

void MousePane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeApplyBar();
}

QWidget* MousePane::buildStatusCard() {
    const MousePaneModel& m = *m_model;
    const auto device = m.device();
    auto* card = new QNSettingsCard;
    const QString subtitle =
        m.activeProfile() ? QStringLiteral("Profile %1 is active.").arg(*m.activeProfile()) : QStringLiteral("Reading profiles\u2026");
    QWidget* trailing = nullptr;
    // An empty optional equals no number, so while the active profile is unknown the button is
    // shown, disabled until the profiles are loaded.
    if (m.activeProfile() == m.selectedProfile()) {
        auto* active = new QWidget;
        auto* row = new QHBoxLayout(active);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new QNRowIcon(QStringLiteral("checkmark.circle.fill"), QNSystemColors::green));
        row->addWidget(new QNLabel(QStringLiteral("Active"), QNFonts::system(12, QFont::Medium), QNSystemColors::green));
        trailing = active;
    } else {
        auto* makeActive = new QNSettingsAccentButton(QStringLiteral("Make Active"));
        makeActive->setEnabled(!m.isBusy() && m.isLoaded());
        connect(makeActive, &QAbstractButton::clicked, this, [this] { m_model->makeActive(m_model->selectedProfile()); });
        trailing = makeActive;
    }
    card->addRow(new QNSettingsRow(QStringLiteral("computermouse"), std::nullopt, device->displayName(), subtitle, trailing));
    // A busy message takes the place of an error, so an old error doesn't show beside work in
    // progress.
    if (m.busyMessage()) {
        card->addDivider();
        card->addRow(new QNSettingsRow(QStringLiteral("hourglass"), QNColors::textMuted, *m.busyMessage(), std::nullopt));
    } else if (m.errorMessage()) {
        card->addDivider();
        QWidget* retry = nullptr;
        // Only a failed load gets the button. An error that comes with the profiles loaded is
        // shown without one.
        if (!m.isLoaded()) {
            auto* button = new QNSettingsAccentButton(QStringLiteral("Try Again"));
            connect(button, &QAbstractButton::clicked, m_model.get(), &MousePaneModel::reload);
            retry = button;
        }
        card->addRow(new QNSettingsRow(QStringLiteral("exclamationmark.triangle.fill"), QNSystemColors::orange,
                                       QStringLiteral("Something Went Wrong"), *m.errorMessage(), retry));
    }
    if (m.isLoaded() && m.draft(m.selectedProfile())) {
        card->addDivider();
        // Captured by value below, so the text goes to the profile this field was made for,
        // whatever is selected by then.
        const int profile = m.selectedProfile();
        m_nameField = new QNSettingsTextField(QStringLiteral("character.cursor.ibeam"), std::nullopt, QStringLiteral("Profile Name"),
                                              QStringLiteral("Profile %1").arg(profile), false, m.name(profile), 200);
        connect(m_nameField, &QNSettingsTextField::textEdited, this, [this, profile](const QString& text) { m_model->setName(profile, text); });
        card->addRow(m_nameField);
    }
    return card;
}

// While the mouse is read or written the draft stays as it is (the widgets are put back); the status card says why.
void MousePane::editDraft(const std::function<void(MouseProfileSettings&)>& change) {
    // A copy. The model sees the edit only through setDraft() at the end.
    auto draft = m_model->draft(m_model->selectedProfile());
    if (!draft) return;
    if (m_model->isBusy()) {
        // The widget already shows the user's edit while the draft doesn't have it. Forgetting
        // what was filled makes the next fillEditor() write the draft's values back. The refresh
        // is queued so that the widget isn't changed inside its own signal.
        if (m_editor) m_editor->filled.reset();
        QTimer::singleShot(0, this, &MousePane::refresh);
        return;
    }
    change(*draft);
    m_model->setDraft(m_model->selectedProfile(), *draft);
}

// The editor's cards come one per turn of the event loop, so that no turn lays out and paints them all at once.
void MousePane::buildEditor() {
    m_editor = std::make_unique<Editor>();
    m_editor->root = new QWidget;
    auto* layout = new QVBoxLayout(m_editor->root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(QNLayout::cardSpacing);
    m_editorSlot->layout()->addWidget(m_editor->root);
    // The first part is built right away, so the slot isn't left empty until the next turn.
    buildEditorPart(m_editor.get(), 0);
}

void MousePane::buildEditorPart(Editor* editor, int part) {
    if (editor != m_editor.get()) return; // the editor was built anew meanwhile
    constexpr int buttonsPerPart = 2;
    // Rounds up. With 7 buttons it is (7 + 2 - 1) / 2 = 4: parts 0 to 3 make button rows, part 4
    // the stages and part 5, the last, the advanced section.
    const int buttonParts = (int(m_model->capabilities().buttonNames.size()) + buttonsPerPart - 1) / buttonsPerPart;
    QWidget* card = part < buttonParts ? buildButtonRows(part * buttonsPerPart, buttonsPerPart)
                    : part == buttonParts ? buildStagesCard()
                                          : buildAdvanced();
    // Null means the rows went into the buttons card that is already in the layout.
    if (card) m_editor->root->layout()->addWidget(card);
    // The draft hasn't changed since the last fill, so without this fillEditor() would return
    // early and leave the new widgets with what they were built with.
    m_editor->filled.reset();
    fillEditor();
    // A timer, not a queued call: the event loop gets its turn (input, painting) between the parts.
    if (part < buttonParts + 1) QTimer::singleShot(2, this, [this, editor, part] { buildEditorPart(editor, part + 1); });
}

// Adds the rows of buttons [first, first + count) to the buttons card, made with the first of them.
QWidget* MousePane::buildButtonRows(int first, int count) {
    const MouseCapabilities caps = m_model->capabilities();
    const MouseProfileSettings draft = *m_model->draft(m_model->selectedProfile());
    // Only the first call makes the card. Later calls add rows to it and return null, so it enters
    // the layout once.
    const bool fresh = !m_editor->buttonsCard;
    if (fresh) m_editor->buttonsCard = new QNSettingsCard(QStringLiteral("Buttons"));
    QNSettingsCard* card = m_editor->buttonsCard;
    for (qsizetype i = first; i < std::min<qsizetype>(caps.buttonNames.size(), first + count); ++i) {
        // i counts across parts, so the first row of a later part is also divided from the row
        // before it.
        if (i > 0) card->addDivider();
        if (i >= draft.buttons.size()) continue;
        // No saved action is given here; fillEditor() passes it along right after this part is
        // built.
        auto* row = new MouseButtonRow(int(i), caps.buttonNames[i], draft.buttons[i], std::nullopt, caps.buttonActions);
        // i is captured, but the draft is fetched again for each edit, hence the range check
        // inside.
        connect(row, &MouseButtonRow::actionEdited, this, [this, i](const MouseButtonAction& action) {
            editDraft([&](MouseProfileSettings& d) {
                if (i < d.buttons.size()) d.buttons[i] = action;
            });
        });
        card->addRow(row);
        m_editor->buttons.append(row);
    }
    return fresh ? card : nullptr;
}

QWidget* MousePane::buildStagesCard() {
    const MouseCapabilities caps = m_model->capabilities();
    const MouseProfileSettings draft = *m_model->draft(m_model->selectedProfile());
    auto* card = new QNSettingsCard(QStringLiteral("DPI Stages"));
    for (qsizetype i = 0; i < draft.dpiStages.size(); ++i) {
        if (i > 0) card->addDivider();
        const MouseDPIStage& stage = draft.dpiStages[i];
        // The index counts from 0 and the shown name from 1: activeDPIStage 1 marks "Stage 2".
        const bool isActive = i == draft.activeDPIStage;
        auto* fields = new QWidget;
        auto* row = new QHBoxLayout(fields);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        const QString stageName = QStringLiteral("Stage %1").arg(i + 1);
        auto* x = new DPIField(stageName, QStringLiteral("X"), stage.x, caps.dpiValues);
        auto* y = new DPIField(stageName, QStringLiteral("Y"), stage.y, caps.dpiValues);
        row->addWidget(x, 0, Qt::AlignVCenter);
        row->addWidget(y, 0, Qt::AlignVCenter);
        connect(x, &DPIField::valueEdited, this, [this, i](int v) {
            editDraft([&](MouseProfileSettings& d) {
                if (i < d.dpiStages.size()) d.dpiStages[i].x = v;
            });
        });
        connect(y, &DPIField::valueEdited, this, [this, i](int v) {
            editDraft([&](MouseProfileSettings& d) {
                if (i < d.dpiStages.size()) d.dpiStages[i].y = v;
            });
        });
        // The second stage gives "2.circle.fill" when active and "2.circle" otherwise.
        const QString stageSymbol = QStringLiteral("%1.circle%2").arg(i + 1).arg(isActive ? QStringLiteral(".fill") : QString());
        // Active wins over Off; a stage that is on but not active has no subtitle.
        const std::optional<QString> subtitle =
            isActive ? std::optional(QStringLiteral("Active")) : (!stage.enabled ? std::optional(QStringLiteral("Off")) : std::nullopt);
        card->addRow(new QNSettingsRow(stageSymbol, stage.enabled ? QNColors::accent : QNColors::textDim, stageName,
                                       subtitle, fields));
        m_editor->stages.append(std::pair{x, y});
    }
    return column({card, new QNSettingsFooterText(QStringLiteral(
                             "The mouse decides which stages are on and which is active. Switch stages with its DPI button."))});
}

QWidget* MousePane::buildAdvanced() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(QNLayout::cardSpacing);

    auto* pollingCard = new QNSettingsCard;
    // Starts with no options and no selection. fillEditor() sets both as soon as this part is in
    // place.
    m_editor->polling = new QNSettingsPicker(QStringLiteral("timer"), std::nullopt, QStringLiteral("Polling Rate"), std::nullopt, QVariant(), {});
    connect(m_editor->polling, &QNSettingsPicker::selectionEdited, this, [this](const QVariant& v) {
        editDraft([&](MouseProfileSettings& d) { d.pollingRate = v.toInt(); });
    });
    pollingCard->addRow(m_editor->polling);
    layout->addWidget(pollingCard);

    auto* lighting = new QNSettingsCard(QStringLiteral("Lighting"));
    m_editor->effect = new QNSettingsPicker(QStringLiteral("lightbulb"), std::nullopt, QStringLiteral("Effect"), std::nullopt, QVariant(), {});
    connect(m_editor->effect, &QNSettingsPicker::selectionEdited, this, [this](const QVariant& v) {
        // The option values are the effects as integers, as fillEditor() sets them, so the cast
        // turns the choice back into the effect.
        editDraft([&](MouseProfileSettings& d) { d.lighting.effect = MouseLightingEffect(v.toInt()); });
    });
    lighting->addRow(m_editor->effect);
    lighting->addDivider();
    m_editor->well = new MouseColorWell;
    connect(m_editor->well, &QAbstractButton::clicked, this, &MousePane::pickColor);
    // The well is inside the row, so disabling the row in fillEditor() also stops clicks on the
    // well.
    m_editor->colorRow = new QNSettingsRow(QStringLiteral("paintpalette"), std::nullopt, QStringLiteral("Color"), std::nullopt, m_editor->well);
    m_editor->colorRow->setObjectName(QStringLiteral("mouse.color"));
    lighting->addRow(m_editor->colorRow);
    layout->addWidget(lighting);
    return new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("mouse"), content);
}

// Puts the draft's values into the editor's widgets.
void MousePane::fillEditor() {
    // Needs an editor and a draft for the selected profile, since both are used unchecked.
    // refreshEditor() makes sure of them before it calls.
    const MouseCapabilities caps = m_model->capabilities();
    const MouseProfileSettings draft = *m_model->draft(m_model->selectedProfile());
    // The mouse's saved settings are part of the comparison, because button rows get the saved
    // action beside the edited one. After an apply the draft can be the same while the saved side
    // has changed.
    const auto stored = m_model->stored(m_model->selectedProfile());
    const std::pair now{draft, stored};
    if (m_editor->filled == now) return;
    m_editor->filled = now;
    // Parts not built yet are filled when they come.
    for (qsizetype i = 0; i < m_editor->buttons.size() && i < draft.buttons.size(); ++i) {
        // Nothing stored, or a shorter stored list, gives a row without a saved action.
        const std::optional<MouseButtonAction> saved =
            stored && i < stored->buttons.size() ? std::optional(stored->buttons[i]) : std::nullopt;
        m_editor->buttons[i]->setAction(draft.buttons[i], saved);
    }
    for (qsizetype i = 0; i < m_editor->stages.size() && i < draft.dpiStages.size(); ++i) {
        m_editor->stages[i].first->setValue(draft.dpiStages[i].x);
        m_editor->stages[i].second->setValue(draft.dpiStages[i].y);
    }
    if (!m_editor->polling) return;
    QList<QNOption> rates;
    // The draft's own rate is passed along with the mouse's capabilities. The effects below are
    // handled the same way.
    for (int rate : MousePaneModel::rates(caps, draft.pollingRate)) rates.append({rate, QStringLiteral("%1 Hz").arg(rate)});
    setMenu(m_editor->polling, rates, draft.pollingRate);
    QList<QNOption> effects;
    for (MouseLightingEffect e : MousePaneModel::effects(caps, draft.lighting.effect))
        effects.append({int(e), MousePaneModel::effectLabel(e)});
    setMenu(m_editor->effect, effects, int(draft.lighting.effect));
    m_editor->well->setColor(MousePaneModel::color(draft.lighting));
    // Off and rainbow take no chosen color, so the row is disabled for these two.
    m_editor->colorRow->setEnabled(draft.lighting.effect != MouseLightingEffect::off &&
                                   draft.lighting.effect != MouseLightingEffect::rainbow);
}

void MousePane::pickColor() {
    const auto draft = m_model->draft(m_model->selectedProfile());
    if (!draft) return;
    // The draft only gives the starting color. The dialog runs its own event loop, so editDraft()
    // fetches the draft again afterwards instead of using this copy.
    const QColor chosen = QColorDialog::getColor(MousePaneModel::color(draft->lighting), window(), QStringLiteral("Color"));
    // A cancelled dialog returns an invalid color and changes nothing.
    if (!chosen.isValid()) return;
    editDraft([&](MouseProfileSettings& d) { d.lighting = MousePaneModel::withColor(d.lighting, chosen); });
}

void MousePane::askAboutLeftButton() {
    // A queued call may come after the question was answered, or while it is still open.
    if (!m_model->confirmLeftButton() || m_asking) return;
    // Signals still arrive while the box is open, and refresh() must not queue a second question
    // on top of it.
    m_asking = true;
    const int profile = m_model->selectedProfile();
    bool apply = false;
    // A given callback replaces the message box, so the decision can be made without a dialog.
    if (m_environment.confirmLeftButton) {
        apply = m_environment.confirmLeftButton(this, profile);
    } else {
        const QString title = QStringLiteral("Change the Left Button?");
        QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, window());
        box.setInformativeText(leftButtonMessage(profile));
        box.addButton(QMessageBox::Cancel);
        QPushButton* confirm = box.addButton(QStringLiteral("Apply"), QMessageBox::DestructiveRole);
        // Pressing Enter cancels, so losing the left click takes a deliberate choice.
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        // Closing the box or pressing Escape doesn't count as the Apply button, so it ends in
        // cancelLeftButton().
        apply = box.clickedButton() == confirm;
    }
    // Cleared before the model is told, because its answer may signal a change, and refresh() must
    // be able to ask again by then.
    m_asking = false;
    if (apply) m_model->apply();
    else m_model->cancelLeftButton();
}
