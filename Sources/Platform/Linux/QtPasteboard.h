#pragma once

#include "Platform/Pasteboard.h"

#include <QObject>

#include <memory>

// The CLIPBOARD selection through QClipboard; the change count follows QClipboard::changed and our own writes.
class QtPasteboard : public QObject, public Pasteboard {
public:
    QtPasteboard();

    qint64 changeCount() override { return m_changeCount; }
    Item contents() override;
    QStringList types() override;
    QByteArray data(const QString& type) override;
    void setContents(const Item& item) override;
    QString plainText() override;
    void setPlainText(const QString& text) override;
    bool lastWriteWasRead() override { return *m_read; }
    QString primaryText() override;
    void setPrimaryText(const QString& text) override;
    bool watchChanges(std::function<void()> handler) override;
    // On X11: the selection read over a connection of its own.
    std::shared_ptr<PasteboardReader> threadSafeReader() override;

private:
    void write(const Item& item);

    qint64 m_changeCount = 0;
    std::shared_ptr<bool> m_read = std::make_shared<bool>(true);
    std::function<void()> m_changed;
    std::shared_ptr<PasteboardReader> m_reader;
};
