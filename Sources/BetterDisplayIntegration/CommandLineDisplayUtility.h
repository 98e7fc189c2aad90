#pragma once

#include "Platform/DisplayUtility.h"

#include <QStringList>

// The display utility's own command-line tool: found at fixed places or on the search path, and run once per
// command with each argument passed as it is (no shell), standard input closed and standard error discarded.
// A run that takes longer than the time limit is killed and gives no answer; the exit status is not looked at.
// What the tool can change is its own business: its reach is everything.
class CommandLineDisplayUtility : public DisplayUtility {
public:
    struct Options {
        QStringList candidates = defaultCandidates(); // tried in order before the search path
        QString programName = QStringLiteral("betterdisplaycli");
        QStringList searchPath; // empty: PATH
        int timeoutMs = 10000;
    };
    static QStringList defaultCandidates();

    CommandLineDisplayUtility() : CommandLineDisplayUtility(Options{}) {}
    explicit CommandLineDisplayUtility(Options options) : m_options(std::move(options)) {}

    std::optional<Location> detect() override;
    Answer run(const Location& at, const QStringList& arguments) override;

private:
    Options m_options;
};
