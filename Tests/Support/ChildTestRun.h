#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs one test of this same executable in a child process, for tests that need a fresh process
// (another session bus, a process to kill). The child test runs only when started this way.
namespace ChildTestRun {

// The role this process was started for, empty in a normal run.
QString role();

// Starts this executable with only `testName` ("Suite.Test") selected and `role` set, offscreen; `env` adds
// variables (QT_QPA_PLATFORM among them); `wrapper` is a command that runs it ("unshare", ...), if any.
// The caller waits for it or kills it.
void start(QProcess& process, const QString& testName, const QString& role,
           const QProcessEnvironment& env = QProcessEnvironment(), const QStringList& wrapper = {});

// For a test that must set the environment before anything in the process reads it (GLib and Qt's icon themes
// read the XDG folders once per process), or run under `wrapper`: in the test's own process it runs the same test
// again in a child process with `env` added, checks that it passed and returns false; in that child it returns
// true, and the test goes on there.
bool runsInOwnProcess(const QProcessEnvironment& env, const QStringList& wrapper = {});

} // namespace ChildTestRun
