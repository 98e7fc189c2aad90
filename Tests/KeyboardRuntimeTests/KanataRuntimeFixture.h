#pragma once

#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Keyboard/KeyboardConnectionWatcher.h"
#include "Platform/Linux/InotifyFileEvents.h"
#include "Support/FakeKanataPeer.h"
#include "Support/FakeKeyboardDevices.h"
#include "Support/FakePortListeners.h"
#include "Support/FakeProcessTable.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

// Adds the execute rights to those the file already has, and returns the path so that the call can
// stand in an assignment.
inline QString writeExecutable(const QString& path, const QString& body) {
    writeFileBytes(path, ("#!/bin/bash\n" + body).toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// A runtime over a temporary home: a kanata stand-in on the search path (its check rejects any layout holding
// "nope" and logs each checked file), a service unit naming the fake control port, real file events and short
// times. Not switched on: tests do that after arranging what they need.
class KanataRuntimeFixture : public ::testing::Test {
public:
    void SetUp() override {
        home = dir.filePath("home");
        layout = home + "/.config/kanata/kanata.kbd";
        writeFileBytes(layout, "(defsrc a)\n(deflayer base a)\n");
        QDir().mkpath(dir.filePath("bin"));
        kanata = writeExecutable(dir.filePath("bin/kanata"),
                                 "[ \"$1\" = --check ] || exit 0\n"
                                 "echo \"$3\" >> '" + dir.filePath("checks.txt") + "'\n"
                                 "if grep -q nope \"$3\"; then echo '[ERROR] unknown key nope' >&2; exit 1; fi\n");
        peer.setScript({FakeKanataPeer::awaitLine(), FakeKanataPeer::send("{\"ReloadResult\":{\"ok\":true}}\n")});

        // All paths lie below the temporary folder, so a kanata or a service installed on the
        // machine doesn't change the result.
        environment.home = home;
        environment.probe.service.unitFile = dir.filePath("etc/quorlin-kanata.service");
        environment.probe.service.supportDirectory = dir.filePath("support");
        environment.probe.service.logFile = dir.filePath("kanata.log");
        environment.probe.service.binary = dir.filePath("libexec/kanata");
        environment.probe.driverDevice = dir.filePath("uinput");
        environment.probe.bundled = dir.filePath("none/kanata");
        environment.probe.searchPath = {dir.filePath("bin")};
        environment.probe.unitFolders = QList<KanataService::UnitFolder>{};
        // Reads the state on every call, so setLaunchState() also works on a running runtime; both
        // take the same lock.
        environment.probe.launchState = [this] {
            std::lock_guard lock(stateMutex);
            return launchState;
        };
        environment.probe.processes = std::make_shared<FakeProcessTable>();
        environment.probe.ports = std::make_shared<FakePortListeners>();
        environment.fileEvents = std::make_shared<InotifyFileEvents>();
        environment.watchDebounceSeconds = 0.1;
        environment.listenForLayers = false;
        environment.restartPollMs = 20;
        environment.restartWaitMs = 1500;
        environment.restartSpacingMs = 0;
        environment.connectionDelayMs = 100;
        environment.defaultPort = peer.port();
        devices = std::make_shared<FakeKeyboardDevices>();
        // The watcher shares the device list with the test, which plugs in a keyboard through it
        // later.
        environment.makeConnectionWatcher = [this](std::function<void()> onConnect) {
            return std::make_unique<KeyboardConnectionWatcher>(std::move(onConnect), devices);
        };
    }
    // Members of a derived fixture are destroyed before those of this class, and the runtime may
    // still use them; it therefore has to end here and not in the destructor.
    void TearDown() override { runtime.reset(); }

    // Both paths are filled in by one call, which leaves %3 for the port.
    void installService(quint16 port) {
        writeFileBytes(environment.probe.service.unitFile,
                       QString("[Service]\nExecStart=%1 --cfg %2 --port %3\n").arg(kanata, layout).arg(port).toUtf8());
    }
    void start() {
        runtime = std::make_unique<KanataRuntime>(environment);
        runtime->setEnabled(true);
    }
    // Waits until the runtime is idle after at least `applies` applies.
    bool settle(int applies, int timeoutMs = 8000) {
        // Counting the applies matters: a runtime that hasn't begun its first apply is idle too
        // and would end the wait too early.
        return waitUntil([&] { return runtime->appliesStarted() >= applies && !runtime->isApplying(); }, timeoutMs);
    }
    // Runs the event loop for a while, so that late events show.
    static void pump(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    int reloads() {
        int count = 0;
        // The quotes belong to the search, so a line with "ReloadResult" isn't counted.
        for (const QByteArray& line : peer.receivedLines())
            if (line.contains("\"Reload\"")) ++count;
        return count;
    }
    int checks() const { return int(readFileBytes(dir.filePath("checks.txt")).count('\n')); }
    void setLaunchState(std::optional<KanataLaunchState> state) {
        std::lock_guard lock(stateMutex);
        launchState = std::move(state);
    }

    // Declared first and so destroyed last: the folder is removed only after everything that works
    // in it is gone.
    QTemporaryDir dir;
    QString home, layout, kanata;
    FakeKanataPeer peer;
    KanataRuntime::Environment environment;
    std::shared_ptr<FakeKeyboardDevices> devices;
    std::mutex stateMutex;
    // Unset until a test calls setLaunchState(), so the probe gets no launch state by default.
    std::optional<KanataLaunchState> launchState;
    std::unique_ptr<KanataRuntime> runtime;
};
