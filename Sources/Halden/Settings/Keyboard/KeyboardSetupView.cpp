/*
 * Builds the Setup tab with its Kanata checklist, and the Layout and Try Pro pages that open from
 * it. Signals from the runtimes, the pane model and the trial lead to a rebuild() that empties a
 * layout and fills it again from current state. A pick on the Layout page closes that page, goes
 * through KeyboardSetupModel::choose() and ends in a message, a save of the Beginner preset or a
 * Pro trial. Pages and callbacks can outlive the view or the trial, so they hold guarded pointers
 * and test them before use.
 */
#include "Halden/Settings/Keyboard/KeyboardSetupView.h"

#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/Keyboard/KeyboardPaneModel.h"
#include "Halden/Settings/Keyboard/KeyboardWidgets.h"
#include "Halden/Settings/Keyboard/ProLayoutText.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "Halden/TextExpansion/EspansoViews.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Deleting a layout item does not delete its widget, so both are handled. The widget is hidden at
// once because deleteLater() leaves it alive until control returns to the event loop. Deleting it
// directly could destroy a button whose click led to this rebuild. Nested layouts are not walked;
// the layouts passed here are filled with addWidget() only.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// The widgets become children of the new box, which itself has no parent until the caller places
// it in a row.
QWidget* hbox(const QList<QWidget*>& widgets, int spacing = 8) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (QWidget* w : widgets) row->addWidget(w);
    return box;
}

// The checklist's small bordered button.
QPushButton* checkButton(const QString& title, bool disabled) {
    auto* button = new QPushButton(title);
    button->setEnabled(!disabled);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(QNFonts::system(11));
    return button;
}

} // namespace

// MARK: checklist

KanataSetupChecklist::KanataSetupChecklist(KanataRuntime& runtime, QWidget* parent) : QWidget(parent), m_runtime(runtime) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The list works because these signals share one member pointer type; a signal with another
    // signature needs its own connect().
    for (auto signal : {&KanataRuntime::statusChanged, &KanataRuntime::busyTaskChanged, &KanataRuntime::driverJustInstalledChanged,
                        &KanataRuntime::setupMessageChanged})
        connect(&m_runtime, signal, this, &KanataSetupChecklist::rebuild);
    // Fills the list at once, since no signal need arrive soon after construction.
    rebuild();
}

void KanataSetupChecklist::setShowDetails(bool show) {
    if (show == m_showDetails) return;
    m_showDetails = show;
    rebuild();
}

// Carries out what a row's button stands for. The argument matters only for the opening actions,
// which share one call, and for copyCommand. There is no default case, so a new action does
// nothing until it is added here.
void KanataSetupChecklist::run(const KanataCheckButton& button) {
    using A = KanataCheckButton::Action;
    switch (button.action) {
    case A::reloadKeyboard: m_runtime.reloadKeyboard(); break;
    case A::openLog:
    case A::openFolder:
    case A::setupGuide: keyboardOpen(button.argument); break;
    case A::installDriver: m_runtime.installDriver(); break;
    case A::createStarterConfig: m_runtime.createStarterConfig(); break;
    case A::copyCommand: QApplication::clipboard()->setText(button.argument); break;
    case A::installService: m_runtime.installService(); break;
    case A::restartService: m_runtime.restartService(); break;
    case A::uninstallService: m_runtime.uninstallService(); break;
    }
}

QWidget* KanataSetupChecklist::rowWidget(const KanataCheckRow& row) {
    QList<QWidget*> buttons;
    for (const KanataCheckButton& b : row.buttons) {
        QAbstractButton* widget;
        if (b.isLink) {
            auto* link = new QPushButton(b.title);
            link->setFlat(true);
            link->setCursor(Qt::PointingHandCursor);
            link->setFont(QNFonts::system(12));
            link->setStyleSheet(QStringLiteral("QPushButton { border: none; color: palette(link); }"));
            widget = link;
        } else if (b.isPlain) {
            auto* plain = new QPushButton(b.title);
            plain->setFlat(true);
            plain->setEnabled(!b.disabled);
            plain->setFont(QNFonts::system(12));
            plain->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }").arg(QNColors::textMuted(this).name(QColor::HexArgb)));
            widget = plain;
        } else {
            widget = checkButton(b.title, b.disabled);
        }
        if (!b.tooltip.isEmpty()) widget->setToolTip(b.tooltip);
        // The button description is captured by value because the row it came from belongs to a
        // temporary list in rebuild() and is gone by the time of a click.
        connect(widget, &QAbstractButton::clicked, this, [this, b] { run(b); });
        buttons.append(widget);
    }
    const KeyboardCheckLook look = keyboardCheckLook(row.check);
    // Empty details and an empty button list are passed as absent, so the row gets no blank
    // subtitle or empty button box.
    return new QNSettingsRow(look.symbol, keyboardCheckColor(row.check), row.title,
                             row.detail.isEmpty() ? std::nullopt : std::optional(row.detail),
                             buttons.isEmpty() ? nullptr : hbox(buttons));
}

// Shows summary rows first, then issues, then the details toggle, and passed checks only while
// details are open. Until the first status arrives a single "Checking Kanata…" row stands in,
// without a toggle.
void KanataSetupChecklist::rebuild() {
    clear(m_layout);
    const auto& status = m_runtime.status();
    if (!status) {
        m_layout->addWidget(new QNSettingsRow(QStringLiteral("circle.dashed"), QNColors::textMuted, QStringLiteral("Checking Kanata…"), std::nullopt));
        return;
    }
    // All three phases read this one copy, so the rows agree with each other.
    const KanataStatus copy = *status;
    const KanataChecksContext c = context(m_runtime.busyTask().has_value());
    for (const auto& row : KanataChecks::rows(copy, KanataChecks::Phase::summary, c)) m_layout->addWidget(rowWidget(row));
    for (const auto& row : KanataChecks::rows(copy, KanataChecks::Phase::issues, c)) {
        m_layout->addWidget(new QNSettingsRowDivider(48));
        m_layout->addWidget(rowWidget(row));
    }
    m_layout->addWidget(keyboardDetailsToggle(m_showDetails, [this] {
        // The toggle sits in the layout that rebuild() clears, so the change is queued until its
        // click has been handled. With this as the context, the call is dropped if the checklist
        // is destroyed first.
        QMetaObject::invokeMethod(this, [this] { setShowDetails(!m_showDetails); }, Qt::QueuedConnection);
    }));
    if (!m_showDetails) return;
    for (const auto& row : KanataChecks::rows(copy, KanataChecks::Phase::passed, c)) {
        m_layout->addWidget(new QNSettingsRowDivider(48));
        m_layout->addWidget(rowWidget(row));
    }
}

// MARK: pages

KeyboardLayoutPage::KeyboardLayoutPage(KanataLevel initial, const std::optional<KanataStatus>& status, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* sheet = new QNSheetView(QStringLiteral("Layout"), QStringLiteral("Done"), QString(), false, false,
                                  [this] { qnSheetDismiss(this)(); });
    QList<QNChoiceOption> options;
    // The level's integer value serves as the option's id and is cast back when a pick arrives, so
    // ids and levels need no lookup table.
    for (const auto& option : KeyboardSetupModel::layoutOptions(initial, status))
        options.append({int(option.level), option.title, option.description, std::nullopt, option.disabledReason});
    auto* list = new QNChoiceList(int(initial), options);
    connect(list, &QNChoiceList::selectionEdited, this, [this, list, initial](const QVariant& value) {
        list->setSelection(int(initial)); // the page always marks the level it was opened with
        // Closed before the pick is reported: closing it also closes every page above it, such as Try Pro.
        qnSheetDismiss(this)();
        Q_EMIT picked(KanataLevel(value.toInt()));
    });
    sheet->addContent(list);
    column->addWidget(sheet);
}

KanataProSheet::KanataProSheet(KanataProTrial& trial, QWidget* parent) : QWidget(parent), m_trial(&trial) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Each phase change replaces the whole sheet, because its buttons and status row both depend
    // on the phase.
    connect(&trial, &KanataProTrial::phaseChanged, this, &KanataProSheet::rebuild);
    rebuild();
}

// However the page goes, the trial stops; without Keep Pro the previous layout comes back.
KanataProSheet::~KanataProSheet() {
    // This also runs after Keep Pro, so cancel() must leave a trial that was kept alone.
    if (m_trial) m_trial->cancel();
}

void KanataProSheet::rebuild() {
    clear(m_layout);
    // With the trial gone there is no phase to show, and the page stays empty.
    if (!m_trial) return;
    const KanataProTrial::Phase phase = m_trial->phase();
    const bool showsKeep = KeyboardSetupModel::proShowsKeep(phase);
    // The title, the enabled state and the handler of the keep button all follow the phase. While
    // waiting for the fallback, "Keep Pro" is there but disabled; once verified it can be clicked;
    // after a failure its title and handler are empty and the other button reads "Close".
    auto* sheet = new QNSheetView(
        QStringLiteral("Try Pro"), KeyboardSetupModel::proCancelLabel(phase),
        showsKeep ? std::optional(QStringLiteral("Keep Pro")) : std::optional(QString()), !KeyboardSetupModel::proCanKeep(phase),
        false, [this] { qnSheetDismiss(this)(); },
        showsKeep ? std::function<void()>([this] {
            // keep() has to come before the dismissal, because closing the page cancels and
            // releases the trial.
            if (m_trial) m_trial->keep();
            qnSheetDismiss(this)();
        })
                  : std::function<void()>());
    auto* pro = new QNSettingsCard(QStringLiteral("Pro Layout"));
    const auto preset = KanataLevels::bundledConfig(KanataLevel::pro);
    std::optional<KanataLayout> layout;
    // If the preset is missing or cannot be parsed, the two rows below keep their titles with
    // empty descriptions, and the trial itself goes on.
    if (preset)
        if (auto parsed = KanataLayout::parse(*preset)) layout = *parsed;
    pro->addRow(new QNSettingsRow(QString(), std::nullopt, QStringLiteral("Home Row Modifiers"),
                                  layout ? ProLayoutText::homeRowModifiers(*layout) : QString()));
    pro->addDivider(48);
    pro->addRow(new QNSettingsRow(QString(), std::nullopt, QStringLiteral("More Layers"),
                                  layout ? ProLayoutText::moreLayers(*layout) : QString()));
    sheet->addContent(pro);
    auto* fallback = new QNSettingsCard(QStringLiteral("Fallback"));
    fallback->addRow(new QNSettingsRow(QString(), std::nullopt, QStringLiteral("Double-Tap Right Shift"),
                                       QStringLiteral("Switches to normal typing, where every key types as usual. "
                                                      "Double-tap right Shift again to go back to Pro.")));
    fallback->addDivider(48);
    fallback->addRow(keyboardStatusRow(KeyboardSetupModel::proStatusRow(phase)));
    sheet->addContent(fallback);
    m_layout->addWidget(sheet);
}

// MARK: Setup tab

KeyboardSetupView::KeyboardSetupView(KanataRuntime& runtime, EspansoRuntime& espanso, KeyboardPaneModel& model, QWidget* parent)
    : QWidget(parent), m_runtime(runtime), m_espanso(espanso), m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto* top = new QWidget;
    // rebuild() clears only this inner column. The Advanced section below is built once, so the
    // checklist keeps its open or closed details when the rows above change.
    m_top = new QVBoxLayout(top);
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(20);
    column->addWidget(top);

    auto* advancedContent = new QWidget;
    auto* advanced = new QVBoxLayout(advancedContent);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(16);
    auto* checks = new QNSettingsCard(QStringLiteral("Kanata Checks"));
    m_checklist = new KanataSetupChecklist(runtime);
    checks->addWidget(m_checklist);
    advanced->addWidget(checks);
    advanced->addWidget(new EspansoChecksCard(espanso));
    column->addWidget(new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("keyboard.setup"), advancedContent));

    // One event may raise several of these signals; the signature test in rebuild() absorbs the
    // calls that change nothing on screen.
    for (auto signal : {&KanataRuntime::statusChanged, &KanataRuntime::busyTaskChanged, &KanataRuntime::setupMessageChanged,
                        &KanataRuntime::driverJustInstalledChanged})
        connect(&m_runtime, signal, this, &KeyboardSetupView::rebuild);
    for (auto signal : {&EspansoRuntime::setupChanged, &EspansoRuntime::isRunningChanged, &EspansoRuntime::loadedTriggersChanged,
                        &EspansoRuntime::isBusyChanged, &EspansoRuntime::startErrorChanged})
        connect(&m_espanso, signal, this, &KeyboardSetupView::rebuild);
    connect(&m_model, &KeyboardPaneModel::changed, this, &KeyboardSetupView::rebuild);
    rebuild();
}

KeyboardSetupView::~KeyboardSetupView() = default;

// The level is worked out from the layout text on each call, so it follows edits. No text means no
// level, which is what layoutRow() shows as "No Layout Yet".
std::optional<KanataLevel> KeyboardSetupView::currentLevel() const {
    const auto config = m_model.configText();
    if (!config) return std::nullopt;
    return KanataLevels::level(*config);
}

void KeyboardSetupView::rebuild() {
    const auto& status = m_runtime.status();
    const bool busy = m_runtime.busyTask().has_value();
    const auto level = currentLevel();
    const auto& setup = m_espanso.setup();
    // Keeps "not known" apart from zero: an empty trigger list becomes 0, a missing one stays
    // empty.
    const std::optional<qsizetype> loaded =
        m_espanso.loadedTriggers() ? std::optional<qsizetype>(m_espanso.loadedTriggers()->size()) : std::nullopt;
    bool showsReload = false, showsStart = false;
    const KeyboardStatusRow kanata = KeyboardSetupModel::kanataRow(status, &showsReload);
    const KeyboardStatusRow espanso = KeyboardSetupModel::espansoRow(setup, m_espanso.isRunning(), loaded, m_espanso.startError(), &showsStart);
    const KeyboardStatusRow layoutRow = KeyboardSetupModel::layoutRow(level);
    // While the status is unknown this is false, so the set-up card does not appear before the
    // first check has answered.
    const bool needsSetup = status && KeyboardSetupModel::needsSetup(*status);
    // A running task takes the footer's place; the setup message shows only when nothing is
    // running.
    const auto runtimeFooter = m_runtime.busyTask() ? m_runtime.busyTask() : m_runtime.setupMessage();
    const auto managed = KeyboardSetupModel::managedFooter(m_runtime.configFile(), QDir::homePath());

    // Lists what the top part shows, so that a signal without a visible change leaves the widgets
    // alone. Anything new that rebuild() displays must be added here, or its changes will not
    // appear. The reload and start flags can be left out because the row titles settle them: "Not
    // Remapping" always comes with reload, "Espanso Not Running" always with start.
    QStringList sig{QString::number(needsSetup), QString::number(busy), kanata.title, kanata.subtitle.value_or(QString()),
                    espanso.title, espanso.subtitle.value_or(QString()), QString::number(m_espanso.isBusy()),
                    level ? KanataLevels::rawValue(*level) : QString(), runtimeFooter.value_or(QString()),
                    m_message.value_or(QString()), managed.value_or(QString())};
    // The null character keeps neighbouring fields apart: "ab" with "c" and "a" with "bc" would
    // otherwise join to the same text.
    const QString signature = sig.join(QChar(0));
    if (signature == m_signature) return;
    m_signature = signature;
    clear(m_top);

    if (needsSetup) {
        auto* card = new QNSettingsCard;
        auto* button = new QNSettingsAccentButton(QStringLiteral("Set Up Keyboard"), QStringLiteral("wand.and.stars"), false, busy);
        connect(button, &QAbstractButton::clicked, this, [this] { m_runtime.setUpKeyboard(); });
        card->addRow(keyboardStatusRow(KeyboardSetupModel::setupRow(), button));
        m_top->addWidget(card);
    }

    auto* block = new QWidget;
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(0);
    auto* card = new QNSettingsCard;
    // Only an existing layout gets a row that opens the Layout page; without one the row is plain
    // text and setup comes first.
    if (level) {
        auto* row = new QNSettingsNavigationRow(QStringLiteral("keyboard"), std::nullopt, layoutRow.title, layoutRow.subtitle,
                                                KanataLevels::rawValue(*level));
        connect(row, &QAbstractButton::clicked, this, &KeyboardSetupView::showLayoutPage);
        card->addWidget(row);
    } else {
        card->addRow(keyboardStatusRow(layoutRow));
    }
    card->addDivider(48);
    QWidget* reload = nullptr;
    if (showsReload) {
        auto* button = new QNSettingsAccentButton(QStringLiteral("Reload Keyboard"), std::nullopt, false, busy);
        button->setToolTip(QString::fromLatin1(KanataChecks::reloadTooltip));
        connect(button, &QAbstractButton::clicked, this, [this] { m_runtime.reloadKeyboard(); });
        reload = button;
    }
    card->addRow(keyboardStatusRow(kanata, reload));
    card->addDivider(48);
    QWidget* start = nullptr;
    if (showsStart) {
        // Work on either side counts as busy here, Espanso's own or a Kanata task.
        auto* button = new QNSettingsAccentButton(QStringLiteral("Start"), std::nullopt, false, m_espanso.isBusy() || busy);
        connect(button, &QAbstractButton::clicked, this, [this] { m_espanso.start(); });
        start = button;
    }
    card->addRow(keyboardStatusRow(espanso, start));
    blockColumn->addWidget(card);
    // Up to three footers appear, in this order: runtime news, the result of the last choice, then
    // where the layout is managed.
    for (const auto& footer : {runtimeFooter, m_message, managed})
        if (footer) blockColumn->addWidget(new QNSettingsFooterText(*footer));
    m_top->addWidget(block);
}

void KeyboardSetupView::showLayoutPage() {
    // This level only marks the page's selection. choose() reads the level again, so a layout that
    // changed while the page was open is judged by its new state.
    const KanataLevel initial = currentLevel().value_or(KanataLevel::beginner);
    auto* navigation = QNSettingsPageNavigation::from(this);
    if (!navigation) return;
    QPointer<KeyboardSetupView> self(this);
    // The page is created by a callback, so the view is reached through the guarded pointer and
    // the status is left empty if the view is gone.
    navigation->present(QUuid::createUuid(), [self, initial]() -> QWidget* {
        auto* page = new KeyboardLayoutPage(initial, self ? self->m_runtime.status() : std::nullopt);
        QObject::connect(page, &KeyboardLayoutPage::picked, page, [self](KanataLevel level) {
            // The layout text can disappear while the page is open. Without it a pick is dropped,
            // since both switching to Beginner and starting Pro work from that text.
            if (self && self->m_model.configText()) self->choose(level);
        });
        return page;
    }, {});
}

void KeyboardSetupView::choose(KanataLevel picked) {
    // The message of an earlier choice goes first, so an old error does not stay beside a new
    // result.
    m_message.reset();
    const auto choice = KeyboardSetupModel::choose(picked, currentLevel(), m_model.isSavingEdit(), m_runtime.status());
    using K = KeyboardSetupModel::Choice::Kind;
    switch (choice.kind) {
    case K::nothing: break;
    case K::message: m_message = choice.message; break;
    case K::useBeginner: useBeginner(); break;
    case K::confirmBeginner: {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Replace Your Custom Layout?"),
                        QStringLiteral("Your current layout is backed up to ~/.local/share/Quorlin/Backups/Kanata first."),
                        QMessageBox::NoButton, this);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        QAbstractButton* use = box.addButton(QStringLiteral("Use Beginner"), QMessageBox::DestructiveRole);
        box.exec();
        // Compares the button itself, so Cancel and closing the box both leave the custom layout
        // in place.
        if (box.clickedButton() == use) useBeginner();
        break;
    }
    case K::startPro: {
        // The text can be dereferenced because startPro is returned only with a current level, and
        // currentLevel() has one only when the text exists.
        presentProTrial(m_runtime.startProTrial(*m_model.configText()));
        break;
    }
    }
    // m_message sends no signal of its own, so this call is what brings a new or cleared message
    // to the screen.
    rebuild();
}

// Opens the trial's page and ties the trial to it: the second callback releases the trial when the
// page goes.
void KeyboardSetupView::presentProTrial(KanataProTrial* trial) {
    m_proTrial = trial;
    auto* navigation = QNSettingsPageNavigation::from(this);
    if (!navigation) return;
    QPointer<KanataProTrial> guarded(trial);
    navigation->present(QUuid::createUuid(), [guarded]() -> QWidget* {
        // The callback must return a page, so an empty widget stands in if the trial ended before
        // the page was built.
        if (!guarded) return new QWidget;
        auto* page = new KanataProSheet(*guarded);
        return page;
    }, [self = QPointer(this), guarded] {
        // Without Keep Pro the previous layout comes back (the restore point is written once at most).
        if (guarded) guarded->release();
        if (self) self->m_proTrial.clear();
    });
}

void KeyboardSetupView::useBeginner() {
    const auto config = m_model.configText();
    const auto beginner = KanataLevels::bundledConfig(KanataLevel::beginner);
    // Without a present layout or the bundled preset nothing is written and no message appears.
    if (!config || !beginner) return;
    // The text being replaced is handed over along with the new one. The answer arrives through a
    // callback, by which time the view may be gone, hence the guarded pointer. Only a failure is
    // handled: it becomes the footer message, and the rebuild is needed to show it.
    m_runtime.saveConfig(*beginner, *config, true, [self = QPointer(this)](const std::optional<KanataConfigError>& error) {
        if (!self || !error) return;
        self->m_message = QStringLiteral("Couldn't switch to Beginner: ") + error->description();
        self->rebuild();
    });
}
