#include "Halden/Settings/SettingsSearchResultsPane.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The chevron at the end of a result row.
class Chevron : public QWidget {
public:
    Chevron() { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        SymbolIcons::paint(p, rect(), QStringLiteral("chevron.right"), 11, QNColors::textDim(this));
    }
};

// A whole-row button around a settings row.
class ResultEntry : public QWidget {
public:
    ResultEntry(const SettingsSearchResult& row, std::function<void()> action) : m_action(std::move(action)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* settingsRow = new QNSettingsRow(row.iconSystemName, std::nullopt, row.title, row.subtitle, new Chevron);
        settingsRow->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(settingsRow);
        setAccessibleName(row.title);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_action();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) m_action();
        else QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

SettingsSearchResultsPane::SettingsSearchResultsPane(ConfigManager& configManager, Navigate onNavigate, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_onNavigate(std::move(onNavigate)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_configManager, &ConfigManager::configChanged, this, [this] { rebuild(); });
    rebuild();
}

void SettingsSearchResultsPane::setSearch(const QString& query, std::optional<quint16> keyCode, ModifierSet modifiers) {
    if (query == m_query && keyCode == m_keyCode && modifiers == m_modifiers) return;
    m_query = query;
    m_keyCode = keyCode;
    m_modifiers = modifiers;
    rebuild();
}

void SettingsSearchResultsPane::activate(const SettingsSearchResult& row) {
    // Only rows with their own shortcut carry a highlight target.
    if (m_onNavigate) m_onNavigate(row.section, row.rawKeyCode ? std::optional<QString>(row.id) : std::nullopt);
}

void SettingsSearchResultsPane::rebuild() {
    m_groups = SettingsSearchIndex::groupedResults(m_query, m_keyCode, m_modifiers, m_configManager.config());
    auto* pane = new QNSettingsPane(QStringLiteral("Search Results"));
    if (m_groups.isEmpty()) {
        auto* card = new QNSettingsCard;
        card->addWidget(new QNSettingsRow(QStringLiteral("magnifyingglass"), QNColors::textMuted,
                                          QStringLiteral("No Results"), QStringLiteral("No settings match your search.")));
        pane->addContent(card);
    }
    for (const auto& [section, rows] : m_groups) {
        auto* card = new QNSettingsCard(SettingsSections::title(section));
        bool first = true;
        for (const SettingsSearchResult& row : rows) {
            if (!first) card->addDivider(48);
            first = false;
            card->addWidget(new ResultEntry(row, [this, row] { activate(row); }));
        }
        pane->addContent(card);
    }
    if (m_pane) {
        m_layout->removeWidget(m_pane);
        m_pane->deleteLater();
    }
    m_pane = pane;
    m_layout->addWidget(pane);
}
