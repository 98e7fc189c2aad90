#pragma once

#include "Halden/Settings/AI/AISetupModel.h"
#include "Halden/Settings/AI/AIWidgets.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QWidget>

class QAbstractButton;
class QGridLayout;
class QNLabel;
class QLineEdit;
class QNSettingsRow;
class QNSettingsFooterText;
class QNSettingsTextField;
class QHBoxLayout;
class ModelPicker;
class ProviderTile;
class QPushButton;

// The "AI Setup" tab: the active-model card and the connect section (paste field, provider grid, more or fewer
// providers, error line, footnote). Presents the connect and edit pages on the settings window's page stack.
class AISetupView : public QWidget {
    Q_OBJECT
public:
    explicit AISetupView(QWidget* parent = nullptr);
    AISetupView(ConfigManager& config, KeychainManager& keychain, ChatGPTAccount& account, OpenRouterSignIn& openRouter,
                QWidget* parent = nullptr);

    AISetupModel* model() const { return m_model; }
    QNSettingsRow* activeModelRow() const { return m_activeRow; }
    ModelPicker* modelPicker() const { return m_picker; }
    QLineEdit* pasteField() const { return m_pasteField; }
    QNLabel* pasteMessage() const { return m_pasteMessage; }
    QList<QAbstractButton*> pasteChoices() const { return m_pasteChoices; }
    QList<ProviderTile*> tiles() const { return m_tiles; }
    QAbstractButton* moreButton() const { return m_more; }
    QNLabel* errorLabel() const { return m_error; }
    QNSettingsFooterText* footnote() const { return m_footnote; }
    // Why Sign in with ChatGPT is not offered (hidden while it is), and the Advanced field that offers it.
    QNSettingsFooterText* chatGPTNote() const { return m_chatGPTNote; }
    QNSettingsTextField* chatGPTClientIdField() const { return m_chatGPTClientId; }
    // The presented pages' content (for tests): the connect and edit pages while shown.
    QWidget* connectPage() const { return m_connectPage; }
    QWidget* editPage() const { return m_editPage; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    void refreshActiveModel();
    void refreshPaste();
    void refreshGrid();
    QWidget* buildConnectPage(const ConnectRequest& request);
    QWidget* buildEditPage();
    int gridColumns() const;

    AISetupModel* m_model;
    QNSettingsRow* m_activeRow = nullptr;
    QHBoxLayout* m_activeTrailing = nullptr;
    ModelPicker* m_picker = nullptr;
    QWidget* m_fastBadge = nullptr;
    QLineEdit* m_pasteField = nullptr;
    QWidget* m_pasteLine = nullptr;
    QNLabel* m_pasteMessage = nullptr;
    QHBoxLayout* m_pasteButtons = nullptr;
    QList<QAbstractButton*> m_pasteChoices;
    QList<AIProviderKind> m_pasteChoiceKinds; // what m_pasteChoices offer
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QList<ProviderTile*> m_tiles;
    QString m_tilesSignature;
    int m_columns = 0;
    AccentTextButton* m_more = nullptr;
    QNLabel* m_error = nullptr;
    QNSettingsFooterText* m_footnote = nullptr;
    QNSettingsFooterText* m_chatGPTNote = nullptr;
    QNSettingsTextField* m_chatGPTClientId = nullptr;
    QNItemPresented<ConnectRequest>* m_connectPresenter = nullptr;
    QNPagePresented* m_editPresenter = nullptr;
    QPointer<QWidget> m_connectPage;
    QPointer<QWidget> m_editPage;
};
