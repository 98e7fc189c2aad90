#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

// One page of the gallery, built anew for each appearance.
struct GallerySection {
    QString name;
    QSize size;
    std::function<QWidget*()> build;
};

QList<GallerySection> gallerySections();

// A plain background in `QNColors::bg` for sections that are not panes.
class Backdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override;
};

// The Text Replacements section over a sample match file (TextExpansionGallery.cpp).
QWidget* replacementsPage();

// The Keyboard section's tabs and pages from fake runtimes (KeyboardGallery.cpp).
QList<GallerySection> keyboardGallerySections();

// Renders every section in both appearances to "<dir>/gallery-<name>-<appearance>.png". Returns the files written.
QStringList renderGallery(const QString& dir);

// The interactive window: one tab per section, dark and light side by side.
QWidget* makeGalleryWindow();
