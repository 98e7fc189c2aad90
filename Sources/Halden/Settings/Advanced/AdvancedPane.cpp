#include "Halden/Settings/Advanced/AdvancedPane.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/UsageAnalytics.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNReveal.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QVBoxLayout>

AdvancedPane::AdvancedPane(ConfigManager& configManager, QWidget* parent) : AdvancedPane(configManager, Environment{}, parent) {}

AdvancedPane::AdvancedPane(ConfigManager& configManager, Environment environment, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_environment(std::move(environment)) {
    if (!m_environment.analyticsPage.analytics) m_environment.analyticsPage.analytics = m_environment.analytics;
    if (!m_environment.analyticsPage.config) m_environment.analyticsPage.config = &m_configManager;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pane = new QNSettingsPane(QStringLiteral("Advanced"), std::nullopt, true);
    layout->addWidget(m_pane);
    m_pane->addContent(buildAnalyticsCard());
    m_pane->contentLayout()->addStretch(1);

    m_analyticsPage = qnSheet(this, 720, 560, {}, [this] { return new AnalyticsView(m_environment.analyticsPage); });
    connect(&m_configManager, &ConfigManager::configChanged, this, &AdvancedPane::reload);
    reload();
}

UsageAnalytics& AdvancedPane::analytics() const {
    return m_environment.analytics ? *m_environment.analytics : UsageAnalytics::shared();
}

QWidget* AdvancedPane::buildAnalyticsCard() {
    auto* card = new QNSettingsCard(QStringLiteral("Local Usage Analytics"));
    m_analytics = card->addRow(new QNSettingsToggle(QStringLiteral("chart.bar.xaxis"), std::nullopt, QStringLiteral("Local Usage Analytics"),
                                                    QStringLiteral("Record feature usage to a local file. Nothing is sent anywhere."),
                                                    m_configManager.config().general.enableAnalytics));
    m_analyticsRows = new QWidget;
    auto* rows = new QVBoxLayout(m_analyticsRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new QNSettingsRowDivider(48));
    m_dataPath = new QNLabel(QString(), QNFonts::system(11), QNColors::textMuted);
    m_dataPath->setWordWrap(false);
    m_dataPath->setMinimumWidth(80);
    m_dataPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(new QNSettingsRow(QStringLiteral("doc"), std::nullopt, QStringLiteral("Data Stored At"), std::nullopt, m_dataPath));
    rows->addWidget(new QNSettingsRowDivider(48));
    m_viewAnalytics = new QNSettingsNavigationRow(QStringLiteral("chart.pie"), std::nullopt, QStringLiteral("View Analytics"),
                                                  std::nullopt, std::nullopt);
    rows->addWidget(m_viewAnalytics);
    card->addWidget(m_analyticsRows);

    connect(m_analytics, &QNSettingsToggle::isOnEdited, this, [this](bool on) {
        m_revealNext = true;
        m_configManager.updateConfig([on](HaldenConfig& c) { c.general.enableAnalytics = on; });
        m_revealNext = false;
    });
    connect(m_viewAnalytics, &QAbstractButton::clicked, this, [this] { m_analyticsPage->setPresented(true); });
    return card;
}

void AdvancedPane::reload() {
    const GeneralConfig general = m_configManager.config().general;
    m_analytics->setOn(general.enableAnalytics);
    if (m_analyticsRows->isHidden() == general.enableAnalytics) {
        if (m_revealNext) qnRevealAnimated(m_analyticsRows, general.enableAnalytics, QNMotion::revealTransition(), QNMotion::reveal());
        else m_analyticsRows->setVisible(general.enableAnalytics);
    }
    // One line, shortened in the middle to what the row leaves it.
    const QString path = analytics().dataFileURL();
    m_dataPath->setToolTip(path);
    m_dataPath->setText(QFontMetrics(m_dataPath->font()).elidedText(path, Qt::ElideMiddle, 420));
}
