#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    fputs("QuorlinTasksMCP: not built yet\n", stderr);
    return 1;
}
