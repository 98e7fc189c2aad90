/*
 * Runs a small HTTP server on its own thread, so a test can block or spin its event loop while
 * requests are answered. The test sets status and body through answer, and the handler reads both
 * under the same mutex and counts the request.
 */
#pragma once

#include <QUrl>

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

inline const char* const standardRates = R"({"amount":1.0,"base":"EUR","date":"2026-12-17","rates":{"USD":1.1,"JPY":165.0}})";

// The rates service on 127.0.0.1 at a free port: GET /latest answers the body and status it is told.
class FakeFrankfurter {
public:
    FakeFrankfurter() {
        m_server.Get("/latest", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            std::lock_guard lock(m_mutex);
            response.status = m_status;
            response.set_content(m_body, "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // The port is bound before the thread starts, so address is valid at once; the constructor
        // then waits until the server runs.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeFrankfurter() {
        // Stopping must come first, as it ends the listening call that join waits for.
        m_server.stop();
        m_thread.join();
    }

    void answer(int status, std::string body) {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_body = std::move(body);
    }
    QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

    std::atomic<int> requests = 0;

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    int m_status = 200;
    std::string m_body = standardRates;
};
