#pragma once

#include <QString>
#include <QStringList>

// What the sound server was asked for its microphones and what it answered.
struct MicrophoneSearch {
    bool serverAnswered = false;
    QString server;          // the server that answered, else the one that was named; empty: the session's default
    QStringList microphones; // inputs that are no monitor of an output, in the server's order
    bool operator==(const MicrophoneSearch&) const = default;
};

// The text a person reads when dictation has no microphone: that none was found, and on which server (or that the
// server did not answer). The same words wherever the state shows.
QString noMicrophoneText(const MicrophoneSearch& search);

// The microphones of the session's sound server. Any thread; a call waits about a second at most.
class Microphones {
public:
    virtual ~Microphones() = default;
    virtual MicrophoneSearch search() = 0;
};
