#pragma once

#include "CommandPalette/ClipboardActions.h"
#include "HaldenCore/Palette/CommandItem.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

// What the file pane shows of one file: read off the main thread.
struct PaletteFileDetails {
    QString path;
    QString name;
    QString folder;
    QString size; // "12.3 KB"; items for a folder
    QString kind; // the type's description
    QDateTime modified;
    QImage thumbnail; // images only
    bool exists = false;

    static PaletteFileDetails read(const QString& path, int thumbnailSide);
    static QString formattedSize(qint64 bytes);
};

// The pane beside the result list: the selected clipboard entry (image or text and its details) or the selected
// file (name, folder, size, kind, modification date and, for images, a thumbnail).
class PaletteDetailPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int paneWidth = 250;
    static constexpr int thumbnailSide = 200;

    explicit PaletteDetailPane(QWidget* parent = nullptr);
    void showClipboardEntry(const CommandItem& item, const ClipboardActions::FullImageDataProvider& fullImage);
    // A clipboard row's details as a person reads them: Type, Copied, Size, Source (only when known), then
    // Characters, Words, Path where they apply; internal fields are left out (an image's dimensions come from the
    // image shown).
    static QList<std::pair<QString, QString>> clipboardFields(const QMap<QString, QString>& metadata);
    void showFile(const QString& path);
    QString shownKey() const { return m_key; }
    // The label texts in order (for tests and the gallery).
    QStringList texts() const;
    bool showsImage() const;
    // As tall as its wrapped lines need at the pane's width.
    QSize sizeHint() const override;

Q_SIGNALS:
    void fileDetailsShown(const QString& path);

private:
    void clear();
    void insert(QWidget* widget);
    void addImage(const QImage& image);
    void addField(const QString& name, const QString& value);
    void fill(const PaletteFileDetails& details);

    QVBoxLayout* m_layout;
    QString m_key;
    quint64 m_request = 0;
};
