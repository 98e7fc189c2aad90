#include "QuorlinTasksMCP/MCPServer.h"

#include <QCoreApplication>

#include <iostream>

// An MCP server for AI agents: requests on standard input, replies on standard output, one per line.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    MCPServer server{TaskHTTPClient(TaskHTTPClient::processEnvironment())};
    return server.run(std::cin, stdout);
}
