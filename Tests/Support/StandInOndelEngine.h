#pragma once

#include "Platform/Linux/ProcProcessTable.h"
#include "Support/TestFolders.h"
#include "VoiceTranscription/Ondel/OndelEngine.h"

#include <QFile>
#include <QString>

#include <memory>

// Engine options for a stand-in executable at `script` that only sleeps (or runs `body`): with a fake engine's
// port answering through `client`, the engine counts the stand-in as a running, healthy engine.
inline OndelEngine::Options standInOndelEngineOptions(const QString& script, const QString& dataDirectory, OndelClient& client,
                                                      const QByteArray& body = "#!/bin/sh\nexec sleep 300\n") {
    writeFileBytes(script, body);
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    OndelEngine::Options options;
    options.dataDirectory = dataDirectory;
    options.locateExecutable = [script] { return script; };
    options.client = &client;
    options.processTable = std::make_shared<ProcProcessTable>();
    options.timing.probeInterval = 0.02;
    return options;
}
