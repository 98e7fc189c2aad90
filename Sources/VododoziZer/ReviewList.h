#pragma once

#include "VododoziZer/Client.h"
#include "VododoziZer/Strings.h"

#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace VododoziZer {

// The open feedback pull requests, for a user the server lets review: number, state, round, changed screens and a
// link to each, with Accept, Reject and More feedback. Loading tells the server which pull requests the user has now
// seen. A page for a host's page stack; it closes itself through the stack's dismiss action.
class FeedbackReviewList : public QWidget {
    Q_OBJECT
public:
    enum class Action { accept, reject, more };
    using PRURL = std::function<std::optional<QUrl>(qint64 pr)>;

    // The widgets of one pull request's row, for tests and screenshots.
    struct Row {
        qint64 pr = 0;
        QWidget* widget = nullptr;
        QWidget* newDot = nullptr;
        QLabel* title = nullptr;
        QLabel* badge = nullptr;
        QLabel* round = nullptr;
        QLabel* openLink = nullptr;
        QLabel* previewLink = nullptr;
        QAbstractButton* more = nullptr;
        QAbstractButton* reject = nullptr;
        QAbstractButton* accept = nullptr;
    };

    FeedbackReviewList(FeedbackClient client, PRURL prURL, QWidget* parent = nullptr);

    // How "More feedback" opens the overlay (the shared controller's follow-up unless replaced) and how links open
    // (the workspace, `xdg-open`, unless replaced).
    std::function<void(qint64 pr)> presentFollowUp;
    std::function<void(const QUrl& url)> openURL;

    // `done` runs when the load has ended, whatever its outcome.
    void load(std::function<void()> done = {});
    void act(Action action, const OpenPR& item);

    const std::optional<ClientConfig>& config() const { return m_config; }
    const QList<OpenPR>& items() const { return m_items; }
    const QSet<qint64>& newOnLoad() const { return m_newOnLoad; }
    const std::optional<QString>& error() const { return m_error; }
    bool isLoading() const { return m_loading; }
    std::optional<qint64> busy() const { return m_busy; }
    const Strings& strings() const;

    QList<Row> rows() const { return m_rows; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QLabel* messageLabel() const { return m_message; }
    QAbstractButton* reloadButton() const { return m_reload; }
    QLabel* titleLabel() const { return m_title; }
    // The state colour of a pull request's badge: green "ready", red "failed" and "needs-human", orange otherwise.
    static QColor stateColor(const QString& status, const QWidget* view);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    Row makeRow(const OpenPR& item);
    void confirm(Action action, const OpenPR& item);
    void markSeen(QList<qint64> remaining, std::function<void()> done);

    FeedbackClient m_client;
    PRURL m_prURL;
    std::optional<ClientConfig> m_config;
    QList<OpenPR> m_items;
    QSet<qint64> m_newOnLoad;
    std::optional<QString> m_error;
    bool m_loading = false;
    int m_loads = 0;
    std::optional<qint64> m_busy;
    bool m_loadedOnce = false;

    QLabel* m_title = nullptr;
    QAbstractButton* m_reload = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_message = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<Row> m_rows;
};

} // namespace VododoziZer
