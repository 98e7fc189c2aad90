#include "Halden/Settings/Apps/ApplicationsPane.h"

#include "ApplicationLauncher/AppLaunchService.h"
#include "Halden/Settings/Apps/AppIconView.h"
#include "Halden/Settings/Apps/EditAppSheet.h"
#include "Halden/Settings/SettingsHighlightState.h"
#include "Halden/Settings/RecorderListItem.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/ShortcutConflictChecker.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNReveal.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsRowList.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace APM = ApplicationsPaneModel;

namespace {

// The alias after the name: 10 pt bold, muted, on a small glass tag.
class AliasBadge : public QNLabel {
public:
    AliasBadge() : QNLabel(QString(), QNFonts::system(10, QFont::Bold), QNColors::textMuted) { setContentsMargins(5, 1, 5, 1); }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath tag;
            tag.addRoundedRect(QRectF(rect()), 3, 3);
            p.fillPath(tag, QNColors::glass(this));
        }
        QNLabel::paintEvent(event);
    }
};

} // namespace

// --- row ---------------------------------------------------------------------------------------------------------------

AppBindingRow::AppBindingRow(ConfigManager& configManager, APM::BindingRef ref, AppPickerSheet::Environment picker, QWidget* parent)
    : HighlightableListRow(parent), m_configManager(configManager), m_ref(std::move(ref)) {
    setObjectName(APM::rowPrefix + m_ref.id);
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_icon = new AppIconView(QString(), 24);
    line->addWidget(m_icon);
    auto* names = new QHBoxLayout;
    names->setSpacing(4);
    m_name = new QNLabel(QString(), QNFonts::system(13), QNColors::text);
    m_alias = new AliasBadge;
    names->addWidget(m_name);
    names->addWidget(m_alias, 0, Qt::AlignVCenter);
    names->addStretch(1);
    // Under the name while no application answers to the binding: its key is not grabbed and does nothing here.
    m_inactive = new QNLabel(QString(), QNFonts::system(11), QNColors::textMuted);
    m_inactive->setWordWrap(true);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    text->addLayout(names);
    text->addWidget(m_inactive);
    line->addLayout(text, 1);

    m_recorder = new ShortcutRecorderView(
        [this] { const auto b = current(); return b ? b->keyCode : std::nullopt; },
        // A binding without stored modifiers shows the default, Ctrl+Alt+Super.
        [this] { const auto b = current(); return b ? b->effectiveModifiers() : ModifierSet(); },
        [this](std::optional<quint16> key, ModifierSet mods) {
            // Two assignments, key code then modifiers, as two edits of the field would be.
            edit([&](AppLauncherBinding& b) { b.keyCode = key; });
            edit([&](AppLauncherBinding& b) { b.modifiers = mods.sideNormalized(); });
        },
        [this](quint16 key, ModifierSet mods) {
            return ShortcutConflictChecker::conflictName(key, mods, m_ref.id, m_configManager.config(),
                                                         m_configManager.shortcutOverrides());
        });
    const RecorderListItem entry = addRecorderListItem(this, content, m_recorder, QStringLiteral("Edit Application"));
    m_item = entry.item;
    m_edit = entry.edit;

    const APM::BindingRef sheetRef = m_ref;
    m_sheet = qnSheet(this, 420, 380, {}, [&configManager, sheetRef, picker] {
        return new EditAppSheet(configManager, sheetRef, picker);
    });
    connect(m_edit, &QAbstractButton::clicked, this, &AppBindingRow::editApp);
    connect(m_item, &QNSettingsListItem::deleteRequested, this, &AppBindingRow::remove);
    if (const auto b = current()) display(*b);
}

std::optional<AppLauncherBinding> AppBindingRow::current() const {
    const HaldenConfig config = m_configManager.config();
    if (const AppLauncherBinding* b = APM::resolve(config.applicationLauncher.bindings, m_ref)) return *b;
    return std::nullopt;
}

void AppBindingRow::edit(const std::function<void(AppLauncherBinding&)>& change) {
    if (!current()) return; // a stale position is never written
    const APM::BindingRef ref = m_ref;
    m_configManager.updateConfig([&](HaldenConfig& c) {
        if (AppLauncherBinding* b = APM::resolve(c.applicationLauncher.bindings, ref)) change(*b);
    });
}

void AppBindingRow::display(const AppLauncherBinding& binding) {
    m_icon->setBundleId(binding.bundleId);
    m_name->setText(binding.displayName);
    m_item->setName(binding.displayName);
    m_alias->setText(binding.alias.value_or(QString()));
    m_alias->setVisible(binding.alias.has_value());
    const std::optional<QString> inactive = AppLaunchService::shared().inactiveKeyNote(binding.bundleId, binding.displayName);
    m_inactive->setText(inactive.value_or(QString()));
    m_inactive->setVisible(inactive.has_value());
    m_recorder->refresh();
}

void AppBindingRow::editApp() { m_sheet->setPresented(true); }

void AppBindingRow::remove() {
    if (!current()) return;
    const QString id = m_ref.id;
    m_configManager.updateConfig([&](HaldenConfig& c) { APM::removeId(c.applicationLauncher.bindings, id); });
}


// --- pane --------------------------------------------------------------------------------------------------------------

ApplicationsPane::ApplicationsPane(ConfigManager& configManager, QWidget* parent)
    : ApplicationsPane(configManager, Environment{}, parent) {}

ApplicationsPane::ApplicationsPane(ConfigManager& configManager, Environment environment, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_environment(std::move(environment)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pane = new QNSettingsPane(QStringLiteral("Applications"));
    layout->addWidget(m_pane);

    auto* main = new QNSettingsCard;
    m_enabled = main->addRow(new QNSettingsToggle(QStringLiteral("app.badge"), std::nullopt, QStringLiteral("Application Launcher"),
                                                  QStringLiteral("Launch or switch to apps with a shortcut."),
                                                  configManager.config().applicationLauncher.enabled));
    m_pane->addContent(main);

    m_group = new QWidget;
    auto* column = new QVBoxLayout(m_group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* apps = new QNSettingsCard(QStringLiteral("Apps"));
    m_empty = new QNLabel(QStringLiteral("No apps yet. Add one to give it a shortcut."), QNFonts::system(13), QNColors::textMuted);
    m_empty->setContentsMargins(16, 8, 16, 8);
    m_empty->setWordWrap(true);
    apps->addWidget(m_empty);
    m_list = new QNSettingsRowList(48);
    apps->addWidget(m_list);
    // One divider above "Add App": under the empty text, or under the last row.
    m_lastDivider = new QNSettingsRowDivider(48);
    apps->addWidget(m_lastDivider);
    m_add = apps->addRow(new QNSettingsAddButton(QStringLiteral("Add App")));
    column->addWidget(apps);
    column->addWidget(new QNSettingsFooterText(APM::footer));
    m_pane->addContent(m_group);
    m_pane->contentLayout()->addStretch(1);

    m_picker = qnSheet(this, 460, 540, {}, [this] {
        QPointer<ApplicationsPane> self(this);
        return new AppPickerSheet([self](const QString& name, const QString& bundleId) {
            if (self) self->addApp(name, bundleId);
        }, m_environment.picker);
    });

    connect(m_enabled, &QNSettingsToggle::isOnEdited, this, [this](bool on) {
        m_revealNext = true;
        m_configManager.updateConfig([on](HaldenConfig& c) { c.applicationLauncher.enabled = on; });
        m_revealNext = false;
    });
    connect(m_add, &QAbstractButton::clicked, this, &ApplicationsPane::showAppPicker);
    connect(&m_configManager, &ConfigManager::configChanged, this, &ApplicationsPane::reload);
    reload();

    // The highlight state lives in the settings window around the pane; it is found once the pane is placed.
    QTimer::singleShot(0, this, [this] {
        m_highlight = SettingsHighlightState::from(this);
        if (!m_highlight) return;
        connect(m_highlight, &SettingsHighlightState::targetIdChanged, this, &ApplicationsPane::highlightChanged);
        m_target = m_highlight->targetId();
        applyHighlight();
    });
}

void ApplicationsPane::showAppPicker() { m_picker->setPresented(true); }

void ApplicationsPane::addApp(const QString& name, const QString& bundleId) {
    m_configManager.updateConfig([&](HaldenConfig& c) {
        QList<AppLauncherBinding>& bindings = c.applicationLauncher.bindings;
        bindings.append(APM::newBinding(bindings, name, bundleId));
    });
}

AppBindingRow* ApplicationsPane::row(const QString& id) const {
    for (AppBindingRow* r : m_rows)
        if (r->ref().id == id) return r;
    return nullptr;
}

void ApplicationsPane::reload() {
    const HaldenConfig config = m_configManager.config();
    const QList<AppLauncherBinding>& bindings = config.applicationLauncher.bindings;
    m_enabled->setOn(config.applicationLauncher.enabled);
    const bool shown = config.applicationLauncher.enabled;
    if (m_group->isHidden() == shown) {
        if (m_revealNext) qnRevealAnimated(m_group, shown, QNMotion::revealTransition(), QNMotion::reveal());
        else m_group->setVisible(shown);
    }

    QList<APM::BindingRef> refs, rowRefs;
    for (qsizetype position : APM::listedPositions(bindings)) refs << APM::BindingRef{position, bindings[position].id};
    for (const AppBindingRow* r : m_rows) rowRefs << r->ref();
    if (refs != rowRefs) {
        m_list->clear();
        m_rows.clear();
        for (const APM::BindingRef& ref : refs) {
            auto* r = new AppBindingRow(m_configManager, ref, m_environment.picker);
            m_list->append(r);
            m_rows << r;
        }
    } else {
        for (AppBindingRow* r : std::as_const(m_rows)) r->display(bindings[r->ref().position]);
    }
    m_empty->setVisible(m_rows.isEmpty());
    m_list->setVisible(!m_rows.isEmpty());
    applyHighlight();
}

void ApplicationsPane::applyHighlight() {
    for (AppBindingRow* r : std::as_const(m_rows)) r->setHighlighted(m_target && *m_target == r->objectName());
}

void ApplicationsPane::highlightChanged(const std::optional<QString>& target) {
    m_target = target;
    applyHighlight();
    if (!target) return;
    QPointer<ApplicationsPane> self(this);
    const QString id = *target;
    QTimer::singleShot(0, this, [self, id] {
        if (!self) return;
        AppBindingRow* row = nullptr;
        for (AppBindingRow* r : std::as_const(self->m_rows))
            if (r->objectName() == id) row = r;
        if (!row || !row->isVisible()) return;
        self->m_pane->centreOn(row);
    });
}
