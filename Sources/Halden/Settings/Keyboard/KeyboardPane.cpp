/*
 * Stacks a tab strip, a notice slot, three tab bodies and a footer in one column. User input and
 * runtime signals go to the pane model, the model emits `changed`, and sync() then brings the
 * widgets in line with it. Showing and hiding the pane start and end the model's work, so the
 * config is loaded on show and not at construction.
 */
#include "Halden/Settings/Keyboard/KeyboardPane.h"
#include "HaldenCore/Sections/KeyboardIntegrationConfig.h"

#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/Keyboard/KeyMappingView.h"
#include "Halden/Settings/Keyboard/KeyboardPaneModel.h"
#include "Halden/Settings/Keyboard/KeyboardSetupView.h"
#include "Halden/Settings/Keyboard/KeyboardWidgets.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "Halden/TextExpansion/EspansoSectionModel.h"
#include "Halden/TextExpansion/EspansoViews.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <QVBoxLayout>

KeyboardPane::KeyboardPane(KanataRuntime& runtime, EspansoRuntime& espanso, QWidget* parent)
    : KeyboardPane(runtime, espanso, KeyboardPaneEnvironment::forRuntime(runtime), parent) {}

KeyboardPane::KeyboardPane(KanataRuntime& runtime, EspansoRuntime& espanso, const KeyboardPaneEnvironment& environment,
                           QWidget* parent)
    : QNSettingsPane(QStringLiteral("Keyboard"), KeyboardIntegrationConfig::help(), false, parent) {
    // The models come first because the views below are built on references to them.
    m_model = new KeyboardPaneModel(environment, this);
    m_replacements = new EspansoSectionModel(espanso, this);

    QList<QNOption> tabs;
    for (auto tab : {KeyboardPaneModel::Tab::setup, KeyboardPaneModel::Tab::mapping, KeyboardPaneModel::Tab::replacements})
        tabs.append({int(tab), KeyboardPaneModel::tabTitle(tab)});
    m_tabs = new QNSegmentedControl(tabs, int(m_model->tab()), QStringLiteral("Keyboard settings section"));
    // sync() sets the selection back from the model. Should that echo as an edit, setTab() returns
    // early for an unchanged tab, so no loop arises.
    connect(m_tabs, &QNSegmentedControl::selectionEdited, this,
            [this](const QVariant& v) { m_model->setTab(KeyboardPaneModel::Tab(v.toInt())); });
    addContent(m_tabs);

    m_notice = new QWidget;
    auto* notice = new QVBoxLayout(m_notice);
    notice->setContentsMargins(0, 0, 0, 0);
    addContent(m_notice);

    m_setup = new KeyboardSetupView(runtime, espanso, *m_model);
    addContent(m_setup);
    m_replacementsView = new EspansoSectionView(*m_replacements, espanso);
    addContent(m_replacementsView);
    m_mapping = new KeyMappingView(*m_model);
    addContent(m_mapping);
    m_footer = new QWidget;
    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    addContent(m_footer);
    contentLayout()->addStretch(1);

    connect(&runtime, &KanataRuntime::configRevisionChanged, m_model, &KeyboardPaneModel::configDidChangeOnDisk);
    connect(&runtime, &KanataRuntime::statusChanged, m_model, &KeyboardPaneModel::statusDelivered);
    connect(&runtime, &KanataRuntime::lastApplyChanged, m_model, &KeyboardPaneModel::runtimeChanged);
    connect(m_model, &KeyboardPaneModel::changed, this, &KeyboardPane::sync);
    sync();
}

KeyboardPane::~KeyboardPane() {
    // When the base destructor hides the widget, this class's hideEvent() is no longer reached, so
    // an edit still waiting for its delay is handed on here.
    if (m_visible) m_model->disappear();
}

void KeyboardPane::showEvent(QShowEvent* event) {
    QNSettingsPane::showEvent(event);
    // Pairs each appear() with one disappear(). A second show event in a row must not get through,
    // because appear() reloads the config and clears the undo history and the selection.
    if (m_visible) return;
    m_visible = true;
    m_model->appear();
}

void KeyboardPane::hideEvent(QHideEvent* event) {
    QNSettingsPane::hideEvent(event);
    if (!m_visible) return;
    m_visible = false;
    m_model->disappear();
}

void KeyboardPane::sync() {
    using Tab = KeyboardPaneModel::Tab;
    const Tab tab = m_model->tab();
    m_tabs->setSelection(int(tab));
    m_setup->setVisible(tab == Tab::setup);
    m_replacements->setShown(tab == Tab::replacements);
    m_replacementsView->setVisible(tab == Tab::replacements);
    // Without a loaded layout the mapping tab stays empty and the footer's message tells why.
    m_mapping->setVisible(tab == Tab::mapping && m_model->layout().has_value());

    const auto notice = m_model->applyNotice();
    // The zero character keeps title and message apart: "ab" with "c" and "a" with "bc" give
    // different keys. The card is rebuilt only when the key changes.
    const QString noticeKey = notice ? notice->title + QChar(0) + notice->message : QString();
    if (noticeKey != m_noticeShown) {
        m_noticeShown = noticeKey;
        // Taking an item out of a layout does not delete its widget, which stays a child of
        // `m_notice`, so both are deleted.
        while (QLayoutItem* item = m_notice->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (notice) {
            auto* card = new QNSettingsCard;
            card->addRow(new QNSettingsRow(QStringLiteral("exclamationmark.triangle.fill"), QNSystemColors::orange, notice->title, notice->message));
            m_notice->layout()->addWidget(card);
        }
    }
    m_notice->setVisible(notice.has_value());
    const QString footer = m_model->message().value_or(QString());
    if (footer != m_footerShown) {
        m_footerShown = footer;
        while (QLayoutItem* item = m_footer->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (!footer.isEmpty()) m_footer->layout()->addWidget(new QNSettingsFooterText(footer));
    }
    m_footer->setVisible(!footer.isEmpty());
}
