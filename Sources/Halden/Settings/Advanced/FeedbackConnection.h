#pragma once

#include "Halden/Feedback/FeedbackService.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// What the Advanced pane asks of the feedback service and the feedback kit: the saved token's origin, saving a
// token, applying the host and asking the server whether feedback can be sent. Main thread.
class FeedbackConnection : public QObject {
    Q_OBJECT
public:
    using SaveResult = FeedbackService::SaveResult;

    virtual std::optional<QString> tokenOrigin() const = 0;
    virtual bool isAvailable() const = 0;
    // Whether the stored token is still read from the keyring, was read, or the keyring is locked.
    virtual KeyringRead::State keyringState() const = 0;
    virtual void saveToken(const QString& token, std::function<void(SaveResult)> done) = 0;
    virtual void apply(bool force) = 0;
    virtual void canSubmit(std::function<void(bool)> done) = 0;

    // The shared service, the kit and the keyring.
    static std::shared_ptr<FeedbackConnection> standard();
    // `service`, with the kit.
    static std::shared_ptr<FeedbackConnection> over(FeedbackService& service);

Q_SIGNALS:
    // The token's origin, the availability or the keyring's state changed.
    void changed();
};
