/*
 * Swaps a selected or copied URL for a short link from the configured server and puts that link on
 * the clipboard. captureAndShortenURL obtains and checks the text, then calls request, which works
 * out the API address, reads the signature from the keyring and hands both to send; the outcome
 * travels back through the `done` callbacks as a RequestResult. testConnection enters the same
 * path at request and leaves the clipboard alone. The server address is taken from the section
 * last given to apply, at the time of each request.
 */
#include "CommandPalette/Integrations/YourlsModule.h"

#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Web/WebURL.h"
#include "Platform/KeyPoster.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/SelectionCapture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcYourls, "com.quorlin.app.YourlsModule")

QString YourlsError::description() const {
    switch (kind) {
    case Kind::rejected: return message;
    case Kind::notConfigured: return QStringLiteral("YOURLS is not configured");
    case Kind::noURL: return QStringLiteral("Select or copy a valid URL first");
    case Kind::invalidEndpoint: return QStringLiteral("The YOURLS URL is invalid");
    case Kind::invalidResponse: return QStringLiteral("YOURLS returned an invalid response");
    case Kind::transport: return message;
    case Kind::keyringLocked: return KeyringRead::unlockMessage(QStringLiteral("YOURLS"));
    }
    // Reached only by a value outside the enumeration. The switch names each kind and has no
    // default, so a compiler can warn when a new kind is left out.
    return message;
}

YourlsModule::Dependencies YourlsModule::Dependencies::standard() {
    Dependencies d;
    // Each lambda asks the registry when it is called, so the service used is the one registered
    // at that moment, not the one present when the module was made.
    d.pasteboard = [] { return PlatformRegistry::shared().get<Pasteboard>(); };
    d.keyPoster = [] { return PlatformRegistry::shared().get<KeyPoster>(); };
    d.windows = [] { return PlatformRegistry::shared().get<ActiveWindowInfo>(); };
    d.hud = &HaldenHUD::shared();
    return d;
}

// Members are initialised in declaration order, so m_deps is filled before m_hud reads it. The
// parameter has been moved from by then, which is why the display is taken from m_deps.
YourlsModule::YourlsModule(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_hud(m_deps.hud ? m_deps.hud : &HaldenHUD::shared()) {
    setEnabled(true);
}

// The single source of the shortcut: registerShortcuts hands it out and the palette row takes its
// hint from it, so both change together.
ShortcutBinding YourlsModule::defaultBinding() {
    return ShortcutBinding{shortenActionId, moduleId, QStringLiteral("Shorten Selected URL"), KeyCode::u,
                           ModifierSet::control | ModifierSet::option, ModifierMatchStrategy::sideAgnostic};
}

QList<CommandItem> YourlsModule::commandPaletteItems() {
    CommandItem item;
    item.id = QStringLiteral("palette.yourls.shortenSelectedURL");
    item.title = QStringLiteral("Shorten Selected URL");
    item.subtitle = QStringLiteral("Create a YOURLS link and copy it");
    item.iconSystemName = QStringLiteral("link");
    item.category = CommandItem::Category::command;
    item.shortcutHint = defaultBinding().shortcutHintString();
    item.moduleId = moduleId;
    item.actionId = shortenActionId;
    item.alias = QStringLiteral("short url");
    return {item};
}

void YourlsModule::handleShortcut(const QString& id) {
    if (id == shortenActionId) captureAndShortenURL();
}

void YourlsModule::readSignature(QObject* context, std::function<void(SecretRead)> done) const {
    KeychainManager::shared().readKeyLater(signatureAccount, context, std::move(done));
}

void YourlsModule::saveSignature(const QString& text) {
    const QString trimmed = text.trimmed();
    // The worker's lambda holds its own copy of the trimmed text and does not depend on the
    // caller's string.
    KeychainManager::onKeyringWorker<bool>(
        this,
        [trimmed] {
            return trimmed.isEmpty() ? KeychainManager::shared().deleteKey(signatureAccount)
                                     : KeychainManager::shared().saveKey(trimmed, signatureAccount);
        },
        [](bool) {});
}

// --- the shortening flow -----------------------------------------------------------------------------------------------

void YourlsModule::captureAndShortenURL() {
    const std::shared_ptr<Pasteboard> pasteboard = m_deps.pasteboard ? m_deps.pasteboard() : nullptr;
    if (!pasteboard) {
        m_hud->showError(PlatformError::notAvailable(QStringLiteral("Clipboard")).description());
        return;
    }
    // Taken before the capture, which may overwrite the clipboard; the failure paths below put it
    // back.
    const Pasteboard::Item snapshot = pasteboard->contents();
    // Paired with the resume in the capture's callback. The early return for a missing clipboard
    // stands above it, so that path never leaves the monitor suppressed.
    NotificationCenter::shared().post(Notifications::clipboardMonitorSuppress);
    SelectionCapture::Services services{pasteboard, m_deps.keyPoster ? m_deps.keyPoster() : nullptr,
                                        m_deps.windows ? m_deps.windows() : nullptr, m_deps.isTerminal, copyWaitMs, copyPollMs};
    // The capture outlives the module (the application is its context): the clipboard monitor always comes back.
    QPointer<YourlsModule> self = this;
    HaldenHUD* hud = m_hud;
    SelectionCapture::capture(services, QCoreApplication::instance(), [self, hud, pasteboard, snapshot](const SelectionCapture::Capture& c) {
        // A terminal's selection first; otherwise what was copied (or was on the clipboard already).
        const QString text = c.primaryText.trimmed().isEmpty() ? pasteboard->plainText() : c.primaryText;
        // Has to stay ahead of the check of self: returning first would leave the monitor
        // suppressed once the module is gone.
        NotificationCenter::shared().post(Notifications::clipboardMonitorResume);
        if (!self) return;
        const auto url = WebURL::exactWebURLString(text);
        if (!url) {
            // The earlier contents are put back only when the capture reports a copy; otherwise
            // the clipboard is left as it is.
            if (c.copied) pasteboard->setContents(snapshot);
            hud->showError(YourlsError{YourlsError::Kind::noURL, {}}.description());
            return;
        }
        hud->show(QStringLiteral("Shortening URL…"), true);
        self->request(QStringLiteral("shorturl"), *url, self, [hud, pasteboard, snapshot](RequestResult result) {
            if (result && result->shorturl && WebURL::validatedHTTPURL(*result->shorturl)) {
                pasteboard->setPlainText(*result->shorturl);
                hud->showSuccess(QStringLiteral("Copied ") + *result->shorturl);
                return;
            }
            // A result that holds a value here lacks a usable short link, for example a reply with
            // nothing but a status, and counts as an invalid response. Otherwise the request's own
            // error is kept.
            const YourlsError error = result ? YourlsError{YourlsError::Kind::invalidResponse, {}} : result.error();
            pasteboard->setContents(snapshot);
            qCCritical(lcYourls).noquote() << "YOURLS request failed:" << error.description();
            hud->showError(error.description());
        });
    });
}

// --- the API -------------------------------------------------------------------------------------------------------------

std::optional<QUrl> YourlsModule::endpoint(const QString& base) {
    QUrl url(base.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || !HTTPExchange::isWebURL(url)) return std::nullopt;
    url = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    const QString path = url.path();
    if (!path.endsWith(QLatin1String("/yourls-api.php"))) {
        // Slashes are stripped from both ends so that joining never doubles them: "/links//"
        // becomes "links" and then "/links/yourls-api.php", while "/" strips to nothing and gives
        // "/yourls-api.php". A path that already ends in the script's name skips this block.
        qsizetype start = 0, end = path.size();
        while (start < end && path[start] == QLatin1Char('/')) ++start;
        while (end > start && path[end - 1] == QLatin1Char('/')) --end;
        const QString stripped = path.mid(start, end - start);
        url.setPath(stripped.isEmpty() ? QStringLiteral("/yourls-api.php")
                                       : QLatin1Char('/') + stripped + QStringLiteral("/yourls-api.php"));
    }
    return url;
}

QByteArray YourlsModule::formBody(const QString& signature, const QString& action, const std::optional<QString>& url) {
    QList<QPair<QString, QString>> fields{{QStringLiteral("signature"), signature}, {QStringLiteral("action"), action},
                                          {QStringLiteral("format"), QStringLiteral("json")}};
    if (url) fields.append({QStringLiteral("url"), *url});
    QByteArrayList pairs;
    // Encoding each name and value before joining keeps the separators unambiguous: a URL
    // containing "a&b" is sent as "a%26b" and cannot start a new field.
    for (const auto& [name, value] : fields) pairs.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return pairs.join('&');
}

namespace {

// Turns a JSON object into the three optional fields. A key that is missing or null leaves its
// field empty and other keys are ignored, but a non-string value under one of the three, such as
// "status": 200, rejects the whole reply.
std::optional<YourlsAPIResponse> decodeReply(const QByteArray& body) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    YourlsAPIResponse reply;
    for (const auto& [key, field] : {std::pair{QStringLiteral("status"), &reply.status},
                                     std::pair{QStringLiteral("message"), &reply.message},
                                     std::pair{QStringLiteral("shorturl"), &reply.shorturl}}) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull()) continue;
        if (!value.isString()) return std::nullopt;
        *field = value.toString();
    }
    return reply;
}

} // namespace

void YourlsModule::request(const QString& action, const std::optional<QString>& url, QObject* context,
                           std::function<void(RequestResult)> done) {
    auto fail = [context, done](YourlsError error) {
        // Queued, so `done` does not run before request has returned; if the context is destroyed
        // first, the call is dropped.
        QMetaObject::invokeMethod(context, [done, error] { done(std::unexpected(error)); }, Qt::QueuedConnection);
    };
    const auto address = endpoint(m_config.baseURL);
    if (!address) return fail({YourlsError::Kind::invalidEndpoint, {}});
    QPointer<QObject> guard = context;
    // hadContext records whether a context was given at all. The guard is null both for a
    // destroyed context and for one never passed, and only the first case may swallow the answer.
    readSignature(this, [this, action, url, address, guard, hadContext = context != nullptr, done](const SecretRead& read) {
        if (hadContext && !guard) return;
        // Checked before the secret is looked at, so that a locked keyring is reported as such and
        // not as a missing configuration.
        if (KeyringRead::isLocked(read)) return done(std::unexpected(YourlsError{YourlsError::Kind::keyringLocked, {}}));
        const auto secret = KeyringRead::secret(read);
        if (!secret || secret->isEmpty()) return done(std::unexpected(YourlsError{YourlsError::Kind::notConfigured, {}}));
        send(action, url, *address, *secret, guard, done);
    });
}

void YourlsModule::send(const QString& action, const std::optional<QString>& url, const QUrl& address, const QString& secret,
                        QObject* context, std::function<void(RequestResult)> done) {
    ServiceRequest request;
    request.method = "POST";
    request.url = address;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = formBody(secret, action, url);
    request.timeoutMs = m_deps.timeoutMs;
    request.maxBodyBytes = maxReplyBytes;
    request.carriesSecret = true;
    IntegrationHTTPClient::shared().send(request, context, [done](ServiceResult result) {
        if (!result) return done(std::unexpected(YourlsError{YourlsError::Kind::transport, result.error().description}));
        // The body of a reply outside 200 to 299 is not decoded, so the user sees this fixed text.
        if (result->status < 200 || result->status > 299)
            return done(std::unexpected(YourlsError::rejected(QStringLiteral("YOURLS request failed"))));
        const auto reply = decodeReply(result->body);
        if (!reply) return done(std::unexpected(YourlsError{YourlsError::Kind::invalidResponse, {}}));
        // A reply in the 2xx range can still be a refusal, marked by the status "fail" in any
        // letter case. A reply without a status passes as a success, which leaves it to the caller
        // to check for the short link.
        if (reply->status && reply->status->compare(QLatin1String("fail"), Qt::CaseInsensitive) == 0)
            return done(std::unexpected(YourlsError::rejected(reply->message.value_or(QStringLiteral("YOURLS rejected the URL")))));
        done(*reply);
    });
}

// Succeeds on any 2xx reply that decodes and does not carry the status "fail". The absent short
// link does not matter here, since only captureAndShortenURL asks for it.
void YourlsModule::testConnection(QObject* context, std::function<void(Result<void, YourlsError>)> done) {
    request(QStringLiteral("stats"), std::nullopt, context, [done](RequestResult result) {
        if (!result) return done(std::unexpected(result.error()));
        done({});
    });
}
