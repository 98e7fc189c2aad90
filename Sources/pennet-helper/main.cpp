#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    fputs("pennet-helper: no subcommands on this build\n", stderr);
    return 64;
}
