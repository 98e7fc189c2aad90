/*
 * Builds a small Espanso installation in a temporary folder and hands tests a runtime that is
 * already watching and idle. The fake program finds its answers through an environment variable,
 * and HOME points into the same folder, so both must be set before the runtime starts and restored
 * after it is gone.
 */
#pragma once

#include "Halden/TextExpansion/EspansoRuntime.h"
#include "Platform/Linux/InotifyFileEvents.h"
#include "Support/FakeProcessTable.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A runtime that supervises the fake espanso of Tests/Support (answers from `control`) with real file events,
// over configuration and runtime folders in a temporary folder, switched on and settled.
class EspansoRuntimeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        control = dir.filePath("control");
        QDir().mkpath(control);
        QDir().mkpath(dir.filePath("bin"));
        binary = dir.filePath("bin/espanso");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/Tests/Support/fake-espanso"), binary));
        QFile::setPermissions(binary, QFile::permissions(binary) | QFileDevice::ExeOwner);
        qputenv("FAKE_ESPANSO_DIR", control.toUtf8());
        savedHome = qgetenv("HOME");
        QDir().mkpath(dir.filePath("home"));
        qputenv("HOME", dir.filePath("home").toUtf8());
        setup = EspansoSetup{binary, QString("2.2.1"), dir.filePath("cfg"), dir.filePath("run")};
        // These settings are already headless, so switching on has nothing to rewrite here.
        writeFileBytes(setup.settingsFile(), "show_icon: false\nshow_notifications: false\nsearch_shortcut: off\n");
        prepareFiles();
        EspansoRuntime::Environment environment;
        environment.discover = [this] { return setup; };
        environment.fileEvents = std::make_shared<InotifyFileEvents>();
        environment.processes = std::make_shared<FakeProcessTable>();
        environment.restartSpacingMs = 0;
        environment.watchDebounceSeconds = 0.05;
        environment.waiterTimeoutMs = 8000;
        runtime = std::make_unique<EspansoRuntime>(environment);
        runtime->setEnabled(true);
        ASSERT_TRUE(waitUntil([&] { return runtime->watcher() && !runtime->isBusy(); }, 10000));
    }
    void TearDown() override {
        // Goes first, while HOME still points to the temporary folder and `setup`, which
        // `discover` reads through `this`, is alive.
        runtime.reset();
        qputenv("HOME", savedHome);
        qunsetenv("FAKE_ESPANSO_DIR");
    }
    // Override it to put files in place: the paths in `setup` are known by then, but no runtime
    // exists yet.
    virtual void prepareFiles() {}
    void answer(const QString& key, const QString& kind, const QByteArray& content) {
        writeFileBytes(control + "/" + key + "." + kind, content);
    }
    int backups() const { return int(QDir(app.file("Backups/Espanso")).entryList(QDir::Files).size()); }

    QTemporaryDir dir;
    TemporaryAppFolder app;
    QString control, binary;
    QByteArray savedHome;
    EspansoSetup setup;
    std::unique_ptr<EspansoRuntime> runtime;
};
