#include "HaldenCore/AI/AIProviderKind.h"

#include "HaldenCore/AI/AIEndpoints.h"

#include <array>

namespace {

struct KindInfo {
    const char* raw;
    const char* name;
    AIProviderKind::Method method;
    bool isCommon;
    const char* apiKeyPage; // nullptr: none
};

using M = AIProviderKind::Method;
constexpr std::array<KindInfo, 12> kinds{{
    {"chatGPT", "ChatGPT", M::signIn, true, nullptr},
    {"openRouter", "OpenRouter", M::signIn, true, "https://openrouter.ai/settings/keys"},
    {"claude", "Claude", M::apiKey, true, "https://console.anthropic.com/settings/keys"},
    {"gemini", "Gemini", M::apiKey, true, "https://aistudio.google.com/apikey"},
    {"groq", "Groq", M::apiKey, true, "https://console.groq.com/keys"},
    {"openAI", "OpenAI", M::apiKey, true, "https://platform.openai.com/api-keys"},
    {"mistral", "Mistral", M::apiKey, false, "https://console.mistral.ai/api-keys"},
    {"xAI", "xAI", M::apiKey, false, "https://console.x.ai"},
    {"deepSeek", "DeepSeek", M::apiKey, false, "https://platform.deepseek.com/api_keys"},
    {"cerebras", "Cerebras", M::apiKey, false, "https://cloud.cerebras.ai"},
    {"ollama", "Ollama", M::local, true, nullptr},
    {"custom", "Custom", M::custom, true, nullptr},
}};

const KindInfo& info(AIProviderKind::Case c) { return kinds[static_cast<size_t>(c)]; }

using Model = AIProviderKind::Model;
const QList<Model>& openAIModels() {
    static const QList<Model> list{{"gpt-6-luna", "GPT-6 Luna"}, {"gpt-6.1-sol", "GPT-6.1 Sol"}};
    return list;
}

} // namespace

std::optional<AIProviderKind> AIProviderKind::fromRawValue(const QString& rawValue) {
    for (size_t i = 0; i < kinds.size(); ++i)
        if (rawValue == QLatin1String(kinds[i].raw)) return AIProviderKind(static_cast<Case>(i));
    return std::nullopt;
}

AIProviderKind::AIProviderKind(const AIProviderEntry& entry) : m_case(custom) {
    if (entry.id == QLatin1String("chatgpt")) {
        m_case = chatGPT;
        return;
    }
    for (AIProviderKind kind : allCases()) {
        if (kind.m_case == chatGPT || kind.m_case == custom) continue;
        if (kind.endpointURL() == entry.endpointURL) {
            m_case = kind.m_case;
            return;
        }
    }
}

QList<AIProviderKind> AIProviderKind::allCases() {
    QList<AIProviderKind> all;
    for (size_t i = 0; i < kinds.size(); ++i) all.append(AIProviderKind(static_cast<Case>(i)));
    return all;
}

QString AIProviderKind::rawValue() const { return QLatin1String(info(m_case).raw); }
QString AIProviderKind::name() const { return QLatin1String(info(m_case).name); }
AIProviderKind::Method AIProviderKind::method() const { return info(m_case).method; }
bool AIProviderKind::isCommon() const { return info(m_case).isCommon; }

QString AIProviderKind::icon() const {
    switch (m_case) {
    case chatGPT: return QStringLiteral("sparkles");
    case openRouter: return QStringLiteral("point.3.connected.trianglepath.dotted");
    case claude: return QStringLiteral("asterisk");
    case gemini: return QStringLiteral("sparkle");
    case groq: return QStringLiteral("bolt.fill");
    case openAI: return QStringLiteral("circle.hexagonpath");
    case mistral: return QStringLiteral("wind");
    case xAI: return QStringLiteral("xmark");
    case deepSeek: return QStringLiteral("fish");
    case cerebras: return QStringLiteral("cpu");
    case ollama: return QStringLiteral("desktopcomputer");
    case custom: return QStringLiteral("slider.horizontal.3");
    }
    return {};
}

QString AIProviderKind::tagline() const {
    switch (m_case) {
    case chatGPT: return QStringLiteral("Use your ChatGPT plan instead of an API key.");
    case openRouter: return QStringLiteral("Hundreds of models with one key.");
    case claude: return QStringLiteral("Anthropic's Claude models.");
    case gemini: return QStringLiteral("Google's Gemini models.");
    case groq:
    case cerebras: return QStringLiteral("Open models with very fast responses.");
    case openAI: return QStringLiteral("GPT models billed to your API account.");
    case mistral: return QStringLiteral("Mistral's models.");
    case xAI: return QStringLiteral("Grok models.");
    case deepSeek: return QStringLiteral("DeepSeek's models.");
    case ollama: return QStringLiteral("Models running on this computer.");
    case custom: return QStringLiteral("Any OpenAI-compatible endpoint.");
    }
    return {};
}

QString AIProviderKind::endpointURL() const {
    switch (m_case) {
    case chatGPT:
    case openAI: return AIEndpoints::chatGPTAPIBase();
    case openRouter: return AIEndpoints::openRouterAPIBase();
    case claude: return QStringLiteral("https://api.anthropic.com/v1");
    case gemini: return QStringLiteral("https://generativelanguage.googleapis.com/v1beta/openai");
    case groq: return QStringLiteral("https://api.groq.com/openai/v1");
    case mistral: return QStringLiteral("https://api.mistral.ai/v1");
    case xAI: return QStringLiteral("https://api.x.ai/v1");
    case deepSeek: return QStringLiteral("https://api.deepseek.com");
    case cerebras: return QStringLiteral("https://api.cerebras.ai/v1");
    case ollama: return AIEndpoints::ollamaHost() + QStringLiteral("/v1");
    case custom: return QString();
    }
    return QString();
}

std::optional<QUrl> AIProviderKind::apiKeyPage() const {
    const char* page = info(m_case).apiKeyPage;
    if (!page) return std::nullopt;
    return QUrl(QString::fromLatin1(page));
}

QList<AIProviderKind::Model> AIProviderKind::curatedModels() const {
    switch (m_case) {
    case chatGPT:
    case openAI: return openAIModels();
    case openRouter:
        return {{"anthropic/claude-haiku-5.5", "Claude Haiku 5.5"}, {"anthropic/claude-sonnet-5.5", "Claude Sonnet 5.5"}};
    case claude: return {{"claude-haiku-5-5", "Claude Haiku 5.5"}, {"claude-sonnet-5-5", "Claude Sonnet 5.5"}};
    case gemini: return {{"gemini-3.5-flash-lite", "Gemini 3.5 Flash-Lite"}, {"gemini-3.8-flash", "Gemini 3.8 Flash"}};
    case groq: return {{"openai/gpt-oss-20b", "GPT-OSS 20B"}, {"openai/gpt-oss-120b", "GPT-OSS 120B"}};
    case mistral: return {{"mistral-small-2603", "Mistral Small 4"}, {"mistral-medium-3-5", "Mistral Medium 3.5"}};
    case xAI: return {{"grok-4.3", "Grok 4.3"}, {"grok-4.7", "Grok 4.7"}};
    case deepSeek: return {{"deepseek-flash", "DeepSeek Flash"}, {"deepseek-v4-pro", "DeepSeek V4 Pro"}};
    case cerebras: return {{"gpt-oss-120b", "GPT-OSS 120B"}};
    case ollama:
    case custom: return {};
    }
    return {};
}

std::optional<QString> AIProviderKind::recommendedModel(const QStringList& models,
                                                        const std::optional<QString>& current) const {
    if (current && models.contains(*current)) return current;
    for (const Model& m : curatedModels())
        if (models.contains(m.id)) return m.id;
    if (models.isEmpty()) return std::nullopt;
    return models.first();
}

QList<AIProviderKind> AIProviderKind::detect(const QString& apiKey) {
    // Longer vendor prefixes that begin like the generic "sk-" come before it.
    static const QList<std::pair<QString, QList<AIProviderKind>>> prefixes{
        {QStringLiteral("sk-or-"), {openRouter}},
        {QStringLiteral("sk-ant-"), {claude}},
        {QStringLiteral("sk-proj-"), {openAI}},
        {QStringLiteral("sk-"), {openAI, deepSeek}},
        {QStringLiteral("gsk_"), {groq}},
        {QStringLiteral("AIza"), {gemini}},
        {QStringLiteral("xai-"), {xAI}},
        {QStringLiteral("csk-"), {cerebras}},
    };
    const QString key = apiKey.trimmed();
    for (const auto& [prefix, candidates] : prefixes)
        if (key.startsWith(prefix)) return candidates;
    return {};
}

QString AIProviderKind::displayName(const QString& modelId) {
    for (AIProviderKind kind : allCases())
        for (const Model& m : kind.curatedModels())
            if (m.id == modelId) return m.name;
    return modelId;
}
