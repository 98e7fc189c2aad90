#pragma once

#include "CommandPalette/Integrations/IntegrationHTTPClient.h"
#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/YourlsConfig.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/Pasteboard.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class HaldenHUD;
class KeyPoster;

// The decoded JSON reply of the YOURLS API.
struct YourlsAPIResponse {
    std::optional<QString> status;
    std::optional<QString> message;
    std::optional<QString> shorturl;
};

// The module's failures, each with the text the user sees.
struct YourlsError {
    enum class Kind { rejected, notConfigured, noURL, invalidEndpoint, invalidResponse, transport, keyringLocked };
    Kind kind = Kind::invalidResponse;
    QString message; // rejected: the server's message; transport: the client's description
    QString description() const;
    static YourlsError rejected(QString message) { return {Kind::rejected, std::move(message)}; }
};

// Shortens the selected (or copied) URL through the user's YOURLS server and puts the short link on the clipboard.
// Main thread only.
class YourlsModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("yourls");
    static inline const QString shortenActionId = QStringLiteral("yourls.shortenSelectedURL");
    static inline const QString signatureAccount = QStringLiteral("yourls.signature");
    static constexpr int requestTimeoutMs = 15000;
    static constexpr qint64 maxReplyBytes = qint64(1) << 20; // one short link or the statistics
    static constexpr int copyWaitMs = 500;
    static constexpr int copyPollMs = 20;

    using RequestResult = Result<YourlsAPIResponse, YourlsError>;

    // The platform the module works with; the standard one comes from the registry.
    struct Dependencies {
        std::function<std::shared_ptr<Pasteboard>()> pasteboard;
        std::function<std::shared_ptr<KeyPoster>()> keyPoster;
        std::function<std::shared_ptr<ActiveWindowInfo>()> windows;
        std::function<bool(const ActiveWindow&)> isTerminal; // none: no window is taken for a terminal
        HaldenHUD* hud = nullptr; // the shortening's progress and outcome; none: the shared display
        int timeoutMs = requestTimeoutMs;
        static Dependencies standard();
    };

    explicit YourlsModule(Dependencies dependencies = Dependencies::standard(), QObject* parent = nullptr);

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("YOURLS"); }
    void activate() override {}
    void deactivate() override {}
    QList<ShortcutBinding> registerShortcuts() override { return {defaultBinding()}; }
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    static ShortcutBinding defaultBinding();

    // The stored signature, read off the main thread (a locked keyring may block); `done` runs on `context`'s
    // thread.
    void readSignature(QObject* context, std::function<void(SecretRead)> done) const;
    // Stores the trimmed signature (removes it when nothing is left) on the keyring worker, before any read
    // asked for afterwards.
    void saveSignature(const QString& text);
    // The "stats" request without a URL; the reply is discarded.
    void testConnection(QObject* context, std::function<void(Result<void, YourlsError>)> done);

    // The API address for a base address: its path ends in "/yourls-api.php"; query and fragment dropped.
    static std::optional<QUrl> endpoint(const QString& base);
    // "signature", "action", "format" and, when given, "url" as an x-www-form-urlencoded body.
    static QByteArray formBody(const QString& signature, const QString& action, const std::optional<QString>& url);

    // The "yourls" section, handed in at start and on each change; requests go to its server.
    void apply(const YourlsConfig& section) { m_config = section; }
    const YourlsConfig& config() const { return m_config; }

    // The whole shortening flow: copy, read, request, clipboard and heads-up display.
    void captureAndShortenURL();

private:
    void request(const QString& action, const std::optional<QString>& url, QObject* context,
                 std::function<void(RequestResult)> done);
    void send(const QString& action, const std::optional<QString>& url, const QUrl& address, const QString& secret,
              QObject* context, std::function<void(RequestResult)> done);

    Dependencies m_deps;
    HaldenHUD* m_hud;
    YourlsConfig m_config;
};
