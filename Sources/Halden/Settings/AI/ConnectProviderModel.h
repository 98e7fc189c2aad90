#pragma once

#include "HaldenCore/AI/AIErrors.h"
#include "HaldenCore/AI/AIProviderKind.h"
#include "HaldenCore/AI/AIRequest.h"
#include "HaldenCore/Sections/AIProcessingConfig.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <expected>

// The connect page of one provider kind: what the user types, the connection check that lists the provider's
// models 0.45 s after the last change of the endpoint or key (a stale answer is dropped), the model choice, and
// the entry it hands over on Connect. Writes nothing itself. Main thread.
class ConnectProviderModel : public QObject {
    Q_OBJECT
public:
    static constexpr int checkDelayMs = 450;

    struct KeyCheck {
        enum class Case { idle, checking, verified, failed };
        Case kind = Case::idle;
        QString message; // failed only
        bool operator==(const KeyCheck&) const = default;
    };
    // How the "Model" field offers its choice.
    enum class ModelChoice { segmented, picker, textField, chosenText, hint };

    ConnectProviderModel(AIProviderKind kind, const QString& initialKey, QObject* parent = nullptr);
    ~ConnectProviderModel() override;

    AIProviderKind kind() const { return m_kind; }
    QString name() const { return m_name; }
    QString endpointURL() const { return m_endpointURL; }
    QString apiKey() const { return m_apiKey; }
    QString model() const { return m_model; }
    QStringList models() const { return m_models; }
    KeyCheck check() const { return m_check; }

    void setName(const QString& name);
    void setEndpointURL(const QString& url);
    void setAPIKey(const QString& key);
    void setModel(const QString& model);
    // The page came on screen: the first check starts.
    void start();

    bool isKeyless() const;
    bool isStatusOnly() const;
    static QString title(AIProviderKind kind);
    QString title() const { return title(m_kind); }
    QString keyFieldLabel() const; // "Status" for the status-only kinds
    QString keyPlaceholder() const { return QStringLiteral("Paste your %1 API key").arg(m_kind.name()); }
    // The status line: text and whether it is a success or failure (for colour); empty text shows nothing.
    QString statusText() const;
    QList<AIProviderKind::Model> curatedInList() const;
    ModelChoice modelChoice() const;
    // The segmented control's labels ("Fast · …", "Quality · …").
    QStringList segmentLabels() const;
    // Text of the model field where it is not a control.
    QString modelText() const;
    bool showsRecommendedNote() const;
    QString modelPickerLabel() const;
    // A custom provider also needs its server to have answered the check, so a refused address never connects.
    bool canConnect() const;
    // The new entry and the trimmed key.
    QPair<AIProviderEntry, QString> connection() const;

Q_SIGNALS:
    void changed();

private:
    QString requestID() const { return m_endpointURL + QLatin1Char('|') + m_apiKey; }
    void restartCheck();
    void runCheck();
    void finish(quint64 generation, const std::expected<QStringList, AIFailure>& models);
    void setCheck(KeyCheck check);

    AIProviderKind m_kind;
    QString m_name;
    QString m_endpointURL;
    QString m_apiKey;
    QString m_model;
    QStringList m_models;
    KeyCheck m_check;
    QTimer m_wait;
    quint64 m_generation = 0;
    AIRequest m_request;
    bool m_started = false;
    bool m_serverAnswered = false; // the last check reached a server at the endpoint
};
