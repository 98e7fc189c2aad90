#pragma once

#include "pennet-helper/ExportInk.h"
#include "pennet-helper/FFmpeg.h"

#include <QImage>
#include <QRect>
#include <QRegion>

namespace pennet {

// The export composes in the encoder's own pictures: YUV 4:2:0, BT.709 matrix, limited range.
bool isExportPicture(const AVFrame& frame);

// How the camera scales its rows: eight samples a step where the processor can, or one by one. Both give the
// same samples.
enum class RowScaling { fastest, oneByOne };

// The part of `source` that the view shows, stretched over `out` with bilinear filtering; black outside the
// source. Both are export pictures.
void cameraPicture(const AVFrame& source, const ExportView& view, AVFrame& out, RowScaling scaling = RowScaling::fastest);

// Premultiplied ARGB laid over an export picture within `area` (whole 2 × 2 blocks inside both): the same
// colours as painting them over the picture in RGB.
void layOver(const QImage& layer, const QRect& area, AVFrame& out);

// The ink of one frame, drawn on a transparent layer of the output's size and laid over the picture.
class InkLayer {
public:
    // Draws nothing and touches nothing without shapes.
    void apply(const QList<InkShape>& shapes, AVFrame& out);

    // The pixels the shapes can touch, widened to whole 2 × 2 blocks, within width × height.
    static QRect bounds(const QList<InkShape>& shapes, int width, int height);
    // The same for each shape on its own, together: the space between shapes left out.
    static QRegion area(const QList<InkShape>& shapes, int width, int height);

private:
    QImage m_layer;
};

// The output frame at t: the camera's part of the source, then the ink. `out` is an export picture of the
// plan's size.
void composeFrame(const AVFrame& source, const ExportPlan& plan, double t, InkLayer& ink, AVFrame& out);

} // namespace pennet
