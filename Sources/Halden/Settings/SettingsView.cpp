#include "Halden/Settings/SettingsView.h"

#include "Halden/Settings/GeneralPane.h"
#include "Halden/Settings/SettingsSection.h"
#include "HaldenCore/Core/Notifications.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>

QList<std::pair<QString, QString>> SettingsView::sections() {
    return {{SettingsSection::general, QStringLiteral("General")}};
}

QWidget* SettingsView::detailPane(const QString& section) {
    if (section == SettingsSection::general) return new GeneralPane;
    return nullptr;
}

SettingsView::SettingsView(const QString& selectedSection, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sidebar = new QListWidget(this);
    m_sidebar->setFixedWidth(200);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setStyleSheet(QStringLiteral("QListWidget { background: transparent; padding: 8px; }"
                                            "QListWidget::item { padding: 6px 10px; border-radius: 6px; color: palette(text); }"
                                            "QListWidget::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    for (const auto& [id, title] : sections()) {
        auto* item = new QListWidgetItem(title, m_sidebar);
        item->setData(Qt::UserRole, id);
    }
    m_detail = new QStackedWidget(this);
    layout->addWidget(m_sidebar);
    layout->addWidget(m_detail, 1);
    connect(m_sidebar, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item) selectSection(item->data(Qt::UserRole).toString());
    });
    NotificationCenter::shared().observe(Notifications::settingsSectionRequested, this, [this](const QVariantMap& info) {
        selectSection(info.value(QStringLiteral("object")).toString());
    });
    selectSection(selectedSection);
    if (m_selected.isEmpty()) selectSection(SettingsSection::general);
}

QWidget* SettingsView::currentPane() const { return m_detail->currentWidget(); }

void SettingsView::selectSection(const QString& section) {
    if (section == m_selected) return;
    QWidget* pane = detailPane(section);
    if (!pane) return;
    m_selected = section;
    // A section gets a fresh pane each time it is shown.
    while (m_detail->count() > 0) {
        QWidget* old = m_detail->widget(0);
        m_detail->removeWidget(old);
        old->deleteLater();
    }
    m_detail->addWidget(pane);
    for (int i = 0; i < m_sidebar->count(); ++i)
        if (m_sidebar->item(i)->data(Qt::UserRole).toString() == section) {
            const QSignalBlocker block(m_sidebar);
            m_sidebar->setCurrentRow(i);
        }
}
