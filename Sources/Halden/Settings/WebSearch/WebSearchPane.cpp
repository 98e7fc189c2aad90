#include "Halden/Settings/WebSearch/WebSearchPane.h"

#include "Halden/Settings/DestructiveQuestion.h"
#include "Halden/Settings/Files/FolderShortcutsCard.h"
#include "Halden/Settings/SettingsHighlightState.h"
#include "Halden/Settings/WebSearch/SiteRow.h"
#include "Halden/Settings/WebSearch/WebSearchPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsRowList.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr qreal dividerInset = 48;
} // namespace

WebSearchPane::WebSearchPane(ConfigManager& configManager, SiteEditorPanels panels, QWidget* parent)
    : QWidget(parent), m_config(configManager), m_panels(std::move(panels)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pane = new QNSettingsPane(QStringLiteral("Web Search"));
    layout->addWidget(m_pane);

    auto* sitesBlock = new QWidget;
    auto* sitesColumn = new QVBoxLayout(sitesBlock);
    sitesColumn->setContentsMargins(0, 0, 0, 0);
    sitesColumn->setSpacing(0);
    auto* card = new QNSettingsCard;
    m_list = new QNSettingsRowList(dividerInset);
    card->addWidget(m_list);
    m_empty = finderEmptyRow(QStringLiteral("No sites yet. Add one to search it from the palette."));
    card->addWidget(m_empty);
    card->addDivider(dividerInset);
    m_add = card->addRow(new QNSettingsAddButton(QStringLiteral("Add Site")));
    sitesColumn->addWidget(card);
    m_footer = new QNSettingsFooterText(QString());
    sitesColumn->addWidget(m_footer);
    m_pane->addContent(sitesBlock);

    auto* resetCard = new QNSettingsCard;
    m_resetButton = new QNSettingsAccentButton(QStringLiteral("Reset"), std::nullopt, true, false);
    resetCard->addRow(new QNSettingsRow(QStringLiteral("arrow.counterclockwise"), QNSystemColors::red, QStringLiteral("Reset Sites"),
                                        QStringLiteral("Restore the default site list."), m_resetButton));
    m_pane->addContent(resetCard);
    m_pane->contentLayout()->addStretch(1);

    // Leaving the page by any road ends an add, so a later edit cannot append a second copy.
    m_editor = qnSheet<WebSearchSite>(this, 520, 640, [this] { m_isAddingNewSite = false; }, [this](const WebSearchSite& site) -> QWidget* {
        auto* page = new SiteEditor(
            m_config, site, m_isAddingNewSite, [this](const WebSearchSite& saved) { saveSite(saved); }, [this] { cancelEditing(); },
            m_panels);
        m_editorPage = page;
        return page;
    });

    connect(m_add, &QAbstractButton::clicked, this, &WebSearchPane::addSite);
    connect(m_resetButton, &QAbstractButton::clicked, this, &WebSearchPane::confirmReset);
    connect(&m_config, &ConfigManager::configChanged, this, &WebSearchPane::reload);
    reload();

    // The highlight state lives in the settings window around the pane; it is found once the pane is placed.
    QTimer::singleShot(0, this, [this] {
        m_highlight = SettingsHighlightState::from(this);
        if (!m_highlight) return;
        connect(m_highlight, &SettingsHighlightState::targetIdChanged, this, &WebSearchPane::highlightChanged);
        if (m_highlight->targetId()) highlightChanged(m_highlight->targetId());
    });
}

WebSearchPane::~WebSearchPane() = default;

const std::optional<WebSearchSite>& WebSearchPane::editingSite() const { return m_editor->item(); }

void WebSearchPane::addSite() {
    m_isAddingNewSite = true;
    m_editor->setItem(WebSearchPaneModel::newSite());
}

void WebSearchPane::editSite(const QString& id) {
    for (const WebSearchSite& site : m_config.config().webSearch.sites)
        if (site.id == id) return m_editor->setItem(site);
}

void WebSearchPane::saveSite(const WebSearchSite& site) {
    if (m_isAddingNewSite) {
        m_config.updateConfig([&](HaldenConfig& c) { WebSearchPaneModel::append(c.webSearch.sites, site); });
        m_isAddingNewSite = false;
    } else {
        // A site deleted or reset away meanwhile is not brought back.
        HaldenConfig config = m_config.config();
        if (WebSearchPaneModel::replace(config.webSearch.sites, site)) m_config.setConfig(config);
    }
    m_editor->setItem(std::nullopt);
}

void WebSearchPane::cancelEditing() {
    m_isAddingNewSite = false;
    m_editor->setItem(std::nullopt);
}

void WebSearchPane::deleteSite(const QString& id) {
    m_config.updateConfig([&](HaldenConfig& c) { WebSearchPaneModel::remove(c.webSearch.sites, id); });
}

void WebSearchPane::confirmReset() {
    if (m_resetAlert) return;
    m_resetAlert = openDestructiveQuestion(
        this, QStringLiteral("Reset Sites to Defaults?"),
        QStringLiteral("This replaces your site list with the defaults. This action cannot be undone."), QStringLiteral("Reset"),
        [this](bool reset) {
            m_resetAlert = nullptr;
            if (reset) m_config.updateConfig([](HaldenConfig& c) { c.webSearch.sites = WebSearchConfig::defaultSites(); });
        });
}

SiteRow* WebSearchPane::row(const QString& id) const {
    for (SiteRow* r : m_rows)
        if (r->siteId() == id) return r;
    return nullptr;
}

void WebSearchPane::reload() {
    const HaldenConfig config = m_config.config();
    const QList<WebSearchSite>& sites = config.webSearch.sites;
    QStringList ids, shown;
    for (const WebSearchSite& s : sites) ids << s.id;
    for (const SiteRow* r : m_rows) shown << r->siteId();
    if (ids != shown) {
        m_list->clear();
        m_rows.clear();
        for (const WebSearchSite& s : sites) {
            const QString id = s.id;
            auto* r = new SiteRow(m_config, s, [this, id] { editSite(id); }, [this, id] { deleteSite(id); });
            m_list->append(r);
            m_rows << r;
        }
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->display(sites[i], config.search.webTrigger);
        m_rows[i]->setHighlighted(m_highlightTarget && *m_highlightTarget == m_rows[i]->objectName());
    }
    m_list->setVisible(!sites.isEmpty());
    m_empty->setVisible(sites.isEmpty());
    m_footer->label()->setText(WebSearchPaneModel::listFooter(config.search.webTrigger));
}

void WebSearchPane::highlightChanged(const std::optional<QString>& target) {
    m_highlightTarget = target;
    for (SiteRow* r : m_rows) r->setHighlighted(target && *target == r->objectName());
    if (!target) return;
    SiteRow* found = nullptr;
    for (SiteRow* r : m_rows)
        if (r->objectName() == *target) found = r;
    m_scrolledTo.reset();
    if (!found) return;
    m_scrolledTo = *target;
    QPointer<WebSearchPane> self(this);
    QPointer<SiteRow> row(found);
    QTimer::singleShot(0, this, [self, row] {
        if (!self || !row) return;
        self->m_pane->centreOn(row);
    });
}
