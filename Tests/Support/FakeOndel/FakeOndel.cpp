// A stand-in dictation engine for the supervisor tests: started as "ondel app" with ONDEL_APPLICATION_SUPPORT_DIR,
// it serves GET /health and POST /control on 127.0.0.1 (free port) and writes local-api.json there. Its behaviour
// comes from the environment:
//   FAKE_ONDEL_EXIT=N                    exit with status N at once
//   FAKE_ONDEL_HEALTHY_AFTER_MS=D        /health answers 503 for the first D ms, then 200
//   FAKE_ONDEL_NEVER_HEALTHY=1           /health always answers 503
//   FAKE_ONDEL_EXIT_AFTER_HEALTHY_MS=T   exit (status FAKE_ONDEL_EXIT_STATUS, default 3) T ms after becoming healthy
//   FAKE_ONDEL_IGNORE_SIGTERM=1          the terminate signal is ignored
//   FAKE_ONDEL_STATUS_FAILS=1            the status command answers HTTP 500
//   FAKE_ONDEL_LAUNCHES=<file>           one line "<pid> <milliseconds since 1970> <1 when local-api.json was there>"
//                                        appended per launch
// Every launch prints "fake ondel <pid> launched: <arguments>, embedded=<ONDEL_EMBEDDED>" on standard output.
// SIGTERM removes the discovery file and exits 0.

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

long envNumber(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

bool envFlag(const char* name) { return envNumber(name, 0) != 0; }

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string randomToken() {
    std::random_device device;
    std::string token;
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) token += hex[device() % 16];
    return token;
}

} // namespace

int main(int argc, char** argv) {
    const char* folder = std::getenv("ONDEL_APPLICATION_SUPPORT_DIR");
    const char* embedded = std::getenv("ONDEL_EMBEDDED");
    std::string arguments;
    for (int i = 1; i < argc; ++i) arguments += (i > 1 ? " " : "") + std::string(argv[i]);
    std::printf("fake ondel %d launched: %s, embedded=%s\n", int(getpid()), arguments.c_str(), embedded ? embedded : "");
    std::fflush(stdout);
    if (const char* launches = std::getenv("FAKE_ONDEL_LAUNCHES"); launches && *launches) {
        const bool stale = folder && std::ifstream(std::string(folder) + "/local-api.json").good();
        std::ofstream out(launches, std::ios::app);
        out << getpid() << ' ' << nowMs() << ' ' << (stale ? 1 : 0) << '\n';
    }
    if (const char* code = std::getenv("FAKE_ONDEL_EXIT"); code && *code) return int(std::strtol(code, nullptr, 10));
    if (!folder || !*folder) return 64;

    // The terminate signal is taken by sigtimedwait below, never by a handler.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    if (envFlag("FAKE_ONDEL_IGNORE_SIGTERM")) std::signal(SIGTERM, SIG_IGN);
    else pthread_sigmask(SIG_BLOCK, &terminate, nullptr);

    const long healthyAfter = envNumber("FAKE_ONDEL_HEALTHY_AFTER_MS", 0);
    const bool neverHealthy = envFlag("FAKE_ONDEL_NEVER_HEALTHY");
    const long exitAfterHealthy = envNumber("FAKE_ONDEL_EXIT_AFTER_HEALTHY_MS", -1);
    const bool statusFails = envFlag("FAKE_ONDEL_STATUS_FAILS");
    const auto started = std::chrono::steady_clock::now();
    const auto healthy = [&] {
        return !neverHealthy && std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(healthyAfter);
    };

    const std::string token = randomToken();
    httplib::Server server;
    const auto authorised = [&](const httplib::Request& request) {
        return request.get_header_value("Authorization") == "Bearer " + token;
    };
    server.Get("/health", [&](const httplib::Request& request, httplib::Response& response) {
        if (!authorised(request)) response.status = 401;
        else response.status = healthy() ? 200 : 503;
    });
    server.Post("/control", [&](const httplib::Request& request, httplib::Response& response) {
        if (!authorised(request)) {
            response.status = 401;
            return;
        }
        if (request.body.find("\"command\":\"status\"") != std::string::npos) {
            if (statusFails) {
                response.status = 500;
                return;
            }
            response.set_content(R"({"status":"status","app_version":"fake-1.0"})", "application/json");
            return;
        }
        response.set_content(R"({"status":"ok"})", "application/json");
    });
    // One request per connection: stopping never waits out a client's idle kept-alive connection (5 s), which
    // made the terminated fake end seconds late.
    server.set_keep_alive_max_count(1);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    const std::string discovery = std::string(folder) + "/local-api.json";
    {
        std::ofstream out(discovery + ".tmp");
        out << "{\"port\":" << port << ",\"token\":\"" << token << "\"}";
    }
    std::rename((discovery + ".tmp").c_str(), discovery.c_str());

    std::optional<std::chrono::steady_clock::time_point> healthySince;
    for (;;) {
        timespec wait{0, 10 * 1000 * 1000};
        if (sigtimedwait(&terminate, nullptr, &wait) == SIGTERM) break;
        if (!healthySince && healthy()) healthySince = std::chrono::steady_clock::now();
        if (healthySince && exitAfterHealthy >= 0
            && std::chrono::steady_clock::now() - *healthySince >= std::chrono::milliseconds(exitAfterHealthy)) {
            std::remove(discovery.c_str());
            std::fflush(stdout);
            std::_Exit(int(envNumber("FAKE_ONDEL_EXIT_STATUS", 3)));
        }
    }
    std::remove(discovery.c_str());
    server.stop();
    serving.join();
    return 0;
}
