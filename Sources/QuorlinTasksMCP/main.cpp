#include "QuorlinTasksMCP/MCPServer.h"

#include "Platform/Linux/GLibTypes.h"
#include "Platform/Linux/KeychainSecretStore.h"
#include "Platform/PlatformRegistry.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>

// An MCP server for AI agents: requests on standard input, replies on standard output, one per line.
// Diagnostics go to standard error only.
int main(int argc, char** argv) {
    prepareGLibTypes();
    QCoreApplication app(argc, argv);
    PlatformRegistry::shared().set<SecretStore>(std::make_shared<KeychainSecretStore>());

    MCPServer server{TaskHTTPClient(TaskHTTPClient::processEnvironment())};
    if (!server.client.environmentToken() && !server.client.mayUseStoredToken())
        std::fprintf(stderr, "QuorlinTasksMCP: the stored task API token is only sent to this computer; "
                             "set QUORLIN_TASKS_TOKEN to use %s\n",
                     qPrintable(server.client.baseURL().toDisplayString()));
    return server.run(std::cin, stdout);
}
