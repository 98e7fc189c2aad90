#pragma once

#include "HaldenCore/AI/AIErrors.h"
#include "HaldenCore/AI/AIProviderKind.h"
#include "HaldenCore/AI/AIRequest.h"
#include "HaldenCore/Sections/AIProcessingConfig.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <expected>
#include <functional>
#include <optional>

class ChatGPTAccount;
class ConfigManager;

// The edit page of one configured provider. Every change of the entry is written through `setProvider` at once;
// every change of the key is handed to `onSaveKey` at once. Runs the connection test and the model fetch, whose
// answers are dropped when the endpoint or key changed meanwhile. Main thread.
class EditProviderModel : public QObject {
    Q_OBJECT
public:
    static constexpr int fetchDelayMs = 450;

    struct Binding {
        std::function<AIProviderEntry()> provider;
        std::function<void(const AIProviderEntry&)> setProvider;
        std::function<QString()> savedKey;
        std::function<void(const QString&)> onSaveKey;
    };
    struct TestResult {
        bool passed = false;
        QString message;
        bool operator==(const TestResult&) const = default;
    };
    // The ChatGPT account's model list (tests replace it).
    using ChatGPTModels = std::function<AIRequest(std::function<void(std::expected<QStringList, AIFailure>)>)>;

    EditProviderModel(ConfigManager& config, ChatGPTAccount& account, Binding binding, QObject* parent = nullptr);
    ~EditProviderModel() override;
    void setChatGPTModels(ChatGPTModels models) { m_chatGPTModels = std::move(models); }

    AIProviderEntry provider() const { return m_binding.provider(); }
    AIProviderKind kind() const { return AIProviderKind(provider()); }
    QString keyText() const { return m_draftKey.value_or(m_binding.savedKey()); }
    QString requestID() const { return provider().endpointURL + QLatin1Char('|') + keyText(); }
    bool hasKey() const;
    bool autoFetchModels() const;
    QString title() const;
    QString subtitle() const;
    bool isActiveModel() const;
    bool showsFastMode() const;
    QString modelPlaceholder() const;

    bool isTesting() const { return m_isTesting; }
    const std::optional<TestResult>& testResult() const { return m_testResult; }
    bool isFetchingModels() const { return m_isFetching; }
    const std::optional<QString>& fetchError() const { return m_fetchError; }

    // The page came on screen / went away.
    void start();
    void stop();
    // Each keystroke in the key field.
    void saveDraftKey(const QString& text);
    void setName(const QString& name);
    void setEndpointURL(const QString& url);
    void setDefaultModel(const QString& model);
    void setActive(bool active);
    void startTest();
    void fetchModels();
    void useThisModel();

Q_SIGNALS:
    void changed();

private:
    void edit(const std::function<void(AIProviderEntry&)>& change);
    void requestChanged();
    AIRequest doFetchModels();
    AIRequest listModels(std::function<void(std::expected<QStringList, AIFailure>)> done);

    ConfigManager& m_config;
    ChatGPTAccount& m_account;
    Binding m_binding;
    ChatGPTModels m_chatGPTModels;
    std::optional<QString> m_draftKey;
    std::optional<TestResult> m_testResult;
    bool m_isFetching = false;
    std::optional<QString> m_fetchError;
    bool m_isTesting = false;
    AIRequest m_testTask;
    AIRequest m_autoFetch;
    QTimer m_wait;
    QString m_lastRequestID;
    bool m_started = false;
};
