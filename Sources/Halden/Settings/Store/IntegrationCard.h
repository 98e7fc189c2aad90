#pragma once

#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QNHelpButton;
class QNLabel;
class QNSymbolButton;

// The install control of a card: "Install" in white on the accent, or a checkmark and "Installed" in the accent
// on a faint accent fill, each with its tooltip. A screen reader hears which integration: "Install GitHub",
// "GitHub installed".
class IntegrationInstallButton : public QNButton {
    Q_OBJECT
public:
    IntegrationInstallButton(bool isInstalled, const QString& integrationName, QWidget* parent = nullptr);
    bool isInstalled() const { return m_isInstalled; }
    void setInstalled(bool installed);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showState();

    bool m_isInstalled;
    QString m_integrationName;
};

// One integration of the store: its icon, name, category and what it needs, the description, the author and
// version, and the help, configure and install controls. Installed cards are marked in the accent colour.
class IntegrationCard : public QWidget {
    Q_OBJECT
public:
    IntegrationCard(const IntegrationDescriptor& descriptor, bool isInstalled, std::function<void()> onToggleInstall,
                    std::function<void()> onConfigure, QWidget* parent = nullptr);

    const IntegrationDescriptor& descriptor() const { return m_descriptor; }
    bool isInstalled() const { return m_isInstalled; }
    void setInstalled(bool installed);
    bool isHovering() const { return m_isHovering; }

    QNLabel* nameLabel() const { return m_name; }
    QNLabel* requiresLabel() const { return m_requires; } // null without an outside program
    QNLabel* descriptionText() const { return m_description; } // wrapped in full
    QNHelpButton* helpButton() const { return m_help; }   // null without a help document
    QNSymbolButton* configureButton() const { return m_configure; }
    IntegrationInstallButton* installButton() const { return m_install; } // null when it cannot be disabled
    QNLabel* builtInLabel() const { return m_builtIn; }                    // null when it can be disabled

    QColor fillColor() const;
    QColor borderColor() const;
    QColor iconTileColor() const;
    QColor iconColor() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildBottomRow();

    IntegrationDescriptor m_descriptor;
    bool m_isInstalled;
    bool m_isHovering = false;
    std::function<void()> m_onToggleInstall;
    std::function<void()> m_onConfigure;
    QWidget* m_iconTile = nullptr;
    QNLabel* m_name = nullptr;
    QNLabel* m_requires = nullptr;
    QNLabel* m_description = nullptr;
    QNHelpButton* m_help = nullptr;
    QNSymbolButton* m_configure = nullptr;
    IntegrationInstallButton* m_install = nullptr;
    QNLabel* m_builtIn = nullptr;
};
