#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// Runs one test of this same executable in a child process, for tests that need a fresh process
// (another session bus, a process to kill). The child test runs only when started this way.
namespace ChildTestRun {

// The role this process was started for, empty in a normal run.
QString role();

// Starts this executable with only `testName` ("Suite.Test") selected and `role` set, offscreen; `env` adds
// variables (QT_QPA_PLATFORM among them).
// The caller waits for it or kills it.
void start(QProcess& process, const QString& testName, const QString& role,
           const QProcessEnvironment& env = QProcessEnvironment());

} // namespace ChildTestRun
