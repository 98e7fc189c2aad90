/*
 * Puts the feedback service and the feedback kit behind one interface, so the card depends on
 * neither directly. Token, host and state calls go to the service, the question to the server goes
 * to the kit, and three service signals merge into the single `changed`.
 */
#include "Halden/Settings/Advanced/FeedbackConnection.h"

#include "VododoziZer/VododoziZer.h"

namespace {

class ServiceConnection : public FeedbackConnection {
public:
    explicit ServiceConnection(FeedbackService& service) : m_service(service) {
        connect(&service, &FeedbackService::tokenOriginChanged, this, &FeedbackConnection::changed);
        connect(&service, &FeedbackService::availabilityChanged, this, &FeedbackConnection::changed);
        connect(&service, &FeedbackService::keyringStateChanged, this, &FeedbackConnection::changed);
    }
    std::optional<QString> tokenOrigin() const override { return m_service.tokenOrigin(); }
    bool isAvailable() const override { return m_service.isAvailable(); }
    KeyringRead::State keyringState() const override { return m_service.keyringState(); }
    void saveToken(const QString& token, std::function<void(SaveResult)> done) override { m_service.saveToken(token, std::move(done)); }
    void apply(bool force) override { m_service.apply(force); }
    void canSubmit(std::function<void(bool)> done) override { VododoziZer::canSubmit(std::move(done)); }

private:
    // Borrowed, not owned: the service has to outlive the last shared pointer to this connection,
    // including the copies held by callbacks of a running test.
    FeedbackService& m_service;
};

} // namespace

std::shared_ptr<FeedbackConnection> FeedbackConnection::standard() { return over(FeedbackService::shared()); }

std::shared_ptr<FeedbackConnection> FeedbackConnection::over(FeedbackService& service) {
    return std::make_shared<ServiceConnection>(service);
}
