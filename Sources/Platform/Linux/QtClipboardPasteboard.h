#pragma once

#include "Platform/Pasteboard.h"

#include <QObject>

// The general clipboard through QClipboard: one item holding every format of its QMimeData.
// Needs a QGuiApplication; without one the clipboard reads empty and writes go nowhere.
class QtClipboardPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    QtClipboardPasteboard();

    qint64 changeCount() const override { return m_changeCount; }
    PasteboardSnapshot capture() const override;
    void restore(const PasteboardSnapshot& snapshot) override;
    std::optional<QString> string() const override;
    void setString(const QString& text) override;

private:
    void connectClipboard();
    qint64 m_changeCount = 0;
    bool m_connected = false;
};
