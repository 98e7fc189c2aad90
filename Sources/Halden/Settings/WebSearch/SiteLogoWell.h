#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QMimeData;

// The 68 x 68 well itself: the logo or "Drop logo", a dashed border at rest and the accent while an accepted drag
// hovers. It hands drops and clicks to its `SiteLogoWell`.
class LogoWellFrame : public QWidget {
    Q_OBJECT
public:
    explicit LogoWellFrame(class SiteLogoWell* owner);
    bool isDraggingOver() const { return m_isDraggingOver; }
    void setShownLogo(const std::optional<QImage>& logo);
    const std::optional<QImage>& shownLogo() const { return m_logo; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDraggingOver(bool over);

    SiteLogoWell* m_owner;
    std::optional<QImage> m_logo;
    bool m_isDraggingOver = false;
};

// The site editor's logo: dropped or chosen pictures are cut to their centred square at 64 x 64 and kept as PNG
// bytes in the editor's working copy. Pictures are read and cropped on a worker; the result is assigned here.
class SiteLogoWell : public QWidget {
    Q_OBJECT
public:
    // Asks for a picture file (the click); none when cancelled.
    using ImageChooser = std::function<std::optional<QString>()>;

    explicit SiteLogoWell(const std::optional<QByteArray>& logoData, ImageChooser chooseImage = {}, QWidget* parent = nullptr);

    const std::optional<QByteArray>& logoData() const { return m_logoData; }
    void setLogoData(const std::optional<QByteArray>& logoData);

    // Whether a drag carries a type the well takes (file URLs or picture data).
    static bool acceptsDrag(const QMimeData* mime);
    // Takes a drop: false only when it carries nothing usable; the picture is read afterwards.
    bool handleDrop(const QMimeData* mime);
    // The click: a file panel, then the chosen picture.
    void pickImageFile();

    LogoWellFrame* well() const { return m_well; }
    QAbstractButton* removeButton() const { return m_remove; }
    bool isDraggingOver() const { return m_well->isDraggingOver(); }
    // Reads still running (drops, the click, decoding the shown logo).
    int pendingReads() const { return m_pendingReads; }

Q_SIGNALS:
    void logoDataEdited(const std::optional<QByteArray>& logoData);
    // A read or decode came back, whatever it found.
    void readFinished();

private:
    template <class Work> void readOffMain(Work work);
    void showLogo();

    std::optional<QByteArray> m_logoData;
    ImageChooser m_chooseImage;
    LogoWellFrame* m_well;
    QAbstractButton* m_remove;
    int m_pendingReads = 0;
    quint64 m_shownGeneration = 0;
};
