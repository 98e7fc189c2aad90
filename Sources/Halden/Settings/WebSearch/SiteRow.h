#pragma once

#include "Halden/Settings/HighlightableListRow.h"
#include "HaldenCore/Sections/WebSearchConfig.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QWidget>

#include <functional>

class ConfigManager;
class QNLabel;
class QNSettingsEditButton;
class QNSettingsListItem;
class ShortcutRecorderView;
class SiteIconView;

// A line of text drawn on one line, shortened in the middle to the width it gets.
class MiddleElidedText : public QWidget {
    Q_OBJECT
public:
    MiddleElidedText(const QFont& font, const QNColorToken& color, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColor(const QNColorToken& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QNColorToken m_color;
};

// The alias chip beside a site's name: 10 pt bold muted text on a small glass rectangle.
class AliasChip : public QWidget {
    Q_OBJECT
public:
    explicit AliasChip(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// One site of the Web Search list: icon, name and alias, the trigger and address, its global shortcut (recorded
// into the configuration at once), edit and delete. The row finds its site by id each time.
class SiteRow : public HighlightableListRow {
    Q_OBJECT
public:
    SiteRow(ConfigManager& configManager, const WebSearchSite& site, std::function<void()> onEdit,
            std::function<void()> onDelete, QWidget* parent = nullptr);

    QString siteId() const { return m_id; }
    void display(const WebSearchSite& site, const QString& webTrigger);

    SiteIconView* icon() const { return m_icon; }
    QNLabel* nameLabel() const { return m_name; }
    AliasChip* aliasChip() const { return m_alias; }
    MiddleElidedText* triggerText() const { return m_trigger; }
    MiddleElidedText* addressText() const { return m_address; }
    ShortcutRecorderView* recorder() const { return m_recorder; }
    QNSettingsEditButton* editButton() const { return m_edit; }
    QNSettingsListItem* item() const { return m_item; }

private:
    std::optional<WebSearchSite> current() const;

    ConfigManager& m_config;
    QString m_id;
    SiteIconView* m_icon;
    QNLabel* m_name;
    AliasChip* m_alias;
    MiddleElidedText* m_trigger;
    MiddleElidedText* m_address;
    ShortcutRecorderView* m_recorder;
    QNSettingsEditButton* m_edit;
    QNSettingsListItem* m_item;
};
