#pragma once

#include "Halden/Feedback/FeedbackService.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class KeychainManager;

// What the Advanced pane asks of the feedback service and the feedback kit: the saved token's origin, saving a
// token, applying the host and asking the server whether feedback can be sent. Main thread.
class FeedbackConnection : public QObject {
    Q_OBJECT
public:
    using SaveResult = FeedbackService::SaveResult;

    virtual std::optional<QString> tokenOrigin() const = 0;
    virtual bool isAvailable() const = 0;
    virtual bool isKeyringAvailable() const = 0;
    virtual void saveToken(const QString& token, std::function<void(SaveResult)> done) = 0;
    virtual void apply(bool force) = 0;
    virtual void canSubmit(std::function<void(bool)> done) = 0;

    // The shared service, the kit and the keyring.
    static std::shared_ptr<FeedbackConnection> standard();
    // `service`, with the kit and `keychain` (none: the shared keyring access).
    static std::shared_ptr<FeedbackConnection> over(FeedbackService& service, KeychainManager* keychain = nullptr);

Q_SIGNALS:
    // The token's origin or the availability changed.
    void changed();
};
