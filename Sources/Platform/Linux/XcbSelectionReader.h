#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

struct xcb_connection_t;

// Reads an X selection over a connection of its own, so a worker thread can wait for the owner's answers (large
// transfers come in INCR chunks) without holding up the application's connection. The connection is made on first
// use and kept; calls from several threads take turns.
class XcbSelectionReader {
public:
    // `display` empty: $DISPLAY.
    XcbSelectionReader(QByteArray display, QString selection);
    ~XcbSelectionReader();
    XcbSelectionReader(const XcbSelectionReader&) = delete;
    XcbSelectionReader& operator=(const XcbSelectionReader&) = delete;

    // The formats the owner offers, as MIME types: X's text targets (UTF8_STRING, STRING, TEXT) are "text/plain",
    // the protocol's own targets are left out. None when there is no owner or it does not answer in time.
    std::optional<QStringList> types(int timeoutMs = 5000);
    // One format's bytes; "text/plain" comes as UTF-8 from the best text target the owner offers. None when there
    // is no owner, the owner refuses the format, or the transfer does not end within `timeoutMs` (counted from the
    // last chunk).
    std::optional<QByteArray> read(const QString& type, int timeoutMs = 5000);

    // One read over a connection made for it.
    static std::optional<QByteArray> readOnce(const QByteArray& display, const QString& selection, const QString& type,
                                              int timeoutMs = 5000);

private:
    bool connect();
    quint32 atom(const QByteArray& name);
    // The target's bytes and the type the owner gave them.
    std::optional<std::pair<QByteArray, quint32>> transfer(quint32 target, int timeoutMs);
    std::optional<QByteArray> readText(int timeoutMs);

    QByteArray m_display;
    QString m_selection;
    QMutex m_mutex;
    xcb_connection_t* m_connection = nullptr;
    quint32 m_window = 0;
    QHash<QByteArray, quint32> m_atoms;
    QHash<quint32, QByteArray> m_names;
    QList<quint32> m_offered; // the targets of the last types()
};
