#pragma once

#include "CommandPalette/Tools/ObsidianCLI.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A fake "obsidian" program: a shell script that records each call's arguments and then runs the test's body
// (printing, failing or hanging). `cli()` is a client that finds it.
class FakeObsidianProgram {
public:
    explicit FakeObsidianProgram(const QString& body = QStringLiteral("echo 1.0.0"), int timeoutMs = 5000) {
        setBody(body);
        const QString path = program();
        m_cli = std::make_unique<ObsidianCLI>([path]() -> std::optional<QString> { return path; }, timeoutMs);
    }

    // The script's body after recording; "$1" etc. are the arguments.
    void setBody(const QString& body) {
        QFile script(program());
        script.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // One append per call: concurrent runs must not interleave their arguments.
        script.write("#!/bin/sh\nus=$(printf '\\037'); rec=''\nfor a in \"$@\"; do rec=\"$rec$a$us\"; done\nprintf '%s\\036' \"$rec\" >> '" +
                     m_dir.filePath(QStringLiteral("calls")).toUtf8() + "'\n" + body.toUtf8() + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString program() const { return m_dir.filePath(QStringLiteral("obsidian")); }
    ObsidianCLI& cli() { return *m_cli; }

    // Every call so far, each as its argument list.
    QList<QStringList> calls() const {
        QFile f(m_dir.filePath(QStringLiteral("calls")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QList<QStringList> all;
        for (const QString& call : QString::fromUtf8(f.readAll()).split(QChar(0x1e), Qt::SkipEmptyParts)) {
            QStringList arguments = call.split(QChar(0x1f));
            arguments.removeLast(); // after the last separator
            all.append(arguments);
        }
        return all;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ObsidianCLI> m_cli;
};
