#include "Platform/Linux/QtPasteboard.h"

#include "Platform/Linux/XcbSelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

QtPasteboard::QtPasteboard() {
    if (auto* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode != QClipboard::Clipboard) return;
            ++m_changeCount;
            if (m_changed) m_changed();
        });
}

bool QtPasteboard::watchChanges(std::function<void()> handler) {
    m_changed = std::move(handler);
    return QGuiApplication::clipboard() != nullptr;
}

Pasteboard::Item QtPasteboard::contents() {
    Item item;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data) return item;
    for (const QString& format : data->formats()) {
        const QByteArray bytes = data->data(format);
        if (!bytes.isEmpty()) item.append({format, bytes});
    }
    return item;
}

QStringList QtPasteboard::types() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data ? data->formats() : QStringList();
}

namespace {
class XcbClipboardReader : public PasteboardReader {
public:
    XcbClipboardReader() : m_reader(qgetenv("DISPLAY"), QStringLiteral("CLIPBOARD")) {}
    QStringList types() override { return m_reader.types().value_or(QStringList()); }
    QByteArray data(const QString& type) override { return m_reader.read(type).value_or(QByteArray()); }
    QString plainText() override { return QString::fromUtf8(data(QStringLiteral("text/plain"))); }

private:
    XcbSelectionReader m_reader;
};
} // namespace

std::shared_ptr<PasteboardReader> QtPasteboard::threadSafeReader() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    if (!m_reader) m_reader = std::make_shared<XcbClipboardReader>();
    return m_reader;
}

QByteArray QtPasteboard::data(const QString& type) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data && data->hasFormat(type) ? data->data(type) : QByteArray();
}

namespace {
// Our clipboard data; notes when another application asks for it.
class WatchedMimeData : public QMimeData {
public:
    explicit WatchedMimeData(std::shared_ptr<bool> read) : m_read(std::move(read)) {}

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        *m_read = true;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<bool> m_read;
};
} // namespace

void QtPasteboard::write(const Item& item) {
    m_read = std::make_shared<bool>(false);
    auto* data = new WatchedMimeData(m_read);
    for (const auto& [format, bytes] : item) data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    ++m_changeCount;
}

void QtPasteboard::setContents(const Item& item) {
    if (item.isEmpty()) {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        ++m_changeCount;
        return;
    }
    write(item);
}

QString QtPasteboard::plainText() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }

void QtPasteboard::setPlainText(const QString& text) { write({{QStringLiteral("text/plain"), text.toUtf8()}}); }

namespace {

// Whether the X server names one of this application's windows as the primary selection's owner. Qt's own
// belief (QClipboard::ownsSelection) lags until it has handled the SelectionClear of a program that took the
// selection a moment ago, and would answer with the text it held before.
bool ownsPrimaryOnTheServer() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return QGuiApplication::clipboard()->ownsSelection();
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr), &std::free);
    if (!reply || reply->owner == XCB_NONE) return false;
    // Every window this connection made has an id inside its own resource range.
    const xcb_setup_t* setup = xcb_get_setup(c);
    return (reply->owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

} // namespace

QString QtPasteboard::primaryText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return {};
    // Qt asks with the time of the last event its own connection saw, and owners such as xterm refuse a request
    // older than their selection: another program's selection is asked for with the current time instead.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !ownsPrimaryOnTheServer())
        return QString::fromUtf8(
            XcbSelectionReader::readOnce(qgetenv("DISPLAY"), QStringLiteral("PRIMARY"), QStringLiteral("text/plain"), 1000)
                .value_or(QByteArray()));
    return clipboard->text(QClipboard::Selection);
}

void QtPasteboard::setPrimaryText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
}
