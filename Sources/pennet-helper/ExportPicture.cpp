#include "pennet-helper/ExportPicture.h"

#include <QPainter>

#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define PENNET_ROW_VECTORS 1
#endif

namespace pennet {

namespace {

constexpr uint8_t blackLuma = 16;
constexpr uint8_t blackChroma = 128;

// Where one sample of an output plane reads along an axis: source samples `at` and `at` + 1 with their weights
// in 256ths (the second weight is 256 at the source's last sample, which is read as the second of a pair).
struct Tap {
    int at = 0;
    uint16_t w0 = 256, w1 = 0;
    int read() const { return at + w1 / 256; } // the one sample read when the weights are whole
};

// Eight neighbouring samples of a row whose source pairs all lie in one 16-byte load from `at`: the shuffles
// that spread the first and second source sample of each pair to 16-bit lanes, and their weights.
struct Block {
    int at = -1; // -1: the pairs lie further apart (or past the row's end), scaled one by one
    alignas(16) uint8_t first[16], second[16];
    alignas(16) uint16_t w0[8], w1[8];
};

// The taps of one axis. Only samples in [begin, end) lie on the source (a camera is a scale and a shift, so
// they are contiguous); the others are black.
struct Taps {
    std::vector<Tap> tap;
    int begin = 0, end = 0;
    bool straight = false; // one source sample each, in order, all on the source
    std::vector<Block> blocks; // [begin, begin + 8 × size) in eights, when rows are scaled eight at a time
};

bool rowVectors(RowScaling scaling) {
#ifdef PENNET_ROW_VECTORS
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return scaling == RowScaling::fastest && ssse3;
#else
    (void)scaling;
    return false;
#endif
}

// The eights of a row of `sourceCount` samples.
std::vector<Block> blocks(const Taps& t, int sourceCount) {
    std::vector<Block> out(size_t((t.end - t.begin) / 8));
    for (size_t b = 0; b < out.size(); ++b) {
        const Tap* tap = t.tap.data() + t.begin + 8 * b;
        const int at = tap[0].at;
        if (at + 16 > sourceCount || tap[7].at + 1 - at > 15) continue;
        Block& block = out[b];
        block.at = at;
        for (int k = 0; k < 8; ++k) {
            block.first[2 * k] = uint8_t(tap[k].at - at);
            block.second[2 * k] = uint8_t(tap[k].at + 1 - at);
            block.first[2 * k + 1] = block.second[2 * k + 1] = 0x80; // a zero high byte
            block.w0[k] = tap[k].w0;
            block.w1[k] = tap[k].w1;
        }
    }
    return out;
}

// `sub` is the plane's subsampling (1 for luma, 2 for chroma); positions are sample centres, as in RGB painting.
Taps taps(int outCount, int sourceCount, int lumaCount, double origin, double scale, int sub) {
    Taps t;
    t.tap.assign(size_t(outCount), Tap{});
    t.begin = outCount;
    for (int i = 0; i < outCount; ++i) {
        const double luma = (i + 0.5) * sub / scale + origin;
        if (!(luma >= 0 && luma < lumaCount)) continue;
        if (t.begin == outCount) t.begin = i;
        t.end = i + 1;
        const double pos = std::clamp(luma / sub - 0.5, 0.0, double(sourceCount - 1));
        int i0 = int(pos);
        int weight = int((pos - i0) * 256 + 0.5);
        if (sourceCount < 2) weight = 0;
        else if (i0 >= sourceCount - 1) i0 = sourceCount - 2, weight = 256;
        t.tap[size_t(i)] = {i0, uint16_t(256 - weight), uint16_t(weight)};
    }
    if (t.begin >= t.end) t.begin = t.end = 0;
    t.straight = t.begin == 0 && t.end == outCount;
    for (int i = 0; t.straight && i < outCount; ++i) {
        const Tap& tap = t.tap[size_t(i)];
        t.straight = (tap.w1 == 0 || tap.w1 == 256) && tap.read() == t.tap[0].read() + i;
    }
    return t;
}

struct Plane {
    const uint8_t* data;
    int stride, width;
};

inline uint16_t scaledSample(const uint8_t* src, const Tap& tap) {
    const uint8_t* s = src + tap.at;
    return uint16_t(s[0] * tap.w0 + s[1] * tap.w1);
}

// Samples [from, to) of a row one by one.
void scaleSamples(const uint8_t* src, const Tap* tap, int from, int to, uint16_t* out) {
    // Two at a time: the loads of one overlap the arithmetic of the other.
    int x = from;
    for (; x + 1 < to; x += 2) {
        const uint16_t a = scaledSample(src, tap[x]), b = scaledSample(src, tap[x + 1]);
        out[x] = a;
        out[x + 1] = b;
    }
    if (x < to) out[x] = scaledSample(src, tap[x]);
}

#ifdef PENNET_ROW_VECTORS
// The row's eights: one load, two shuffles and two multiplies for eight samples, the same sums as one by one.
__attribute__((target("ssse3"))) void scaleBlocks(const uint8_t* src, const Taps& xs, uint16_t* out) {
    for (size_t b = 0; b < xs.blocks.size(); ++b) {
        const Block& block = xs.blocks[b];
        const int x = xs.begin + int(8 * b);
        if (block.at < 0) {
            scaleSamples(src, xs.tap.data(), x, x + 8, out);
            continue;
        }
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + block.at));
        const __m128i first = _mm_shuffle_epi8(s, _mm_load_si128(reinterpret_cast<const __m128i*>(block.first)));
        const __m128i second = _mm_shuffle_epi8(s, _mm_load_si128(reinterpret_cast<const __m128i*>(block.second)));
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(first, _mm_load_si128(reinterpret_cast<const __m128i*>(block.w0))),
                                          _mm_mullo_epi16(second, _mm_load_si128(reinterpret_cast<const __m128i*>(block.w1))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), sum);
    }
}
#endif

// One source row scaled horizontally, in 256ths; black off the source.
void scaleRow(const uint8_t* src, int srcWidth, const Taps& xs, int dstW, uint16_t black, uint16_t* out) {
    std::fill(out, out + xs.begin, black);
    if (srcWidth < 2) std::fill(out + xs.begin, out + xs.end, uint16_t(src[0] << 8));
    else {
        int x = xs.begin;
#ifdef PENNET_ROW_VECTORS
        if (!xs.blocks.empty()) {
            scaleBlocks(src, xs, out);
            x += int(8 * xs.blocks.size());
        }
#endif
        scaleSamples(src, xs.tap.data(), x, xs.end, out);
    }
    std::fill(out + xs.end, out + dstW, black);
}

inline uint16_t mulHigh(uint16_t a, uint16_t b) { return uint16_t((uint32_t(a) * b) >> 16); }

// One plane: each source row the camera reads scaled horizontally once, then output rows blended from two.
void scalePlane(const Plane& src, uint8_t* dst, int dstStride, int dstW, int dstH, const Taps& xs, const Taps& ys, uint8_t black) {
    std::vector<uint16_t> cache[2] = {std::vector<uint16_t>(size_t(dstW)), std::vector<uint16_t>(size_t(dstW))};
    int cached[2] = {-1, -1};
    const auto row = [&](int sy) -> const uint16_t* {
        for (int i = 0; i < 2; ++i)
            if (cached[i] == sy) return cache[i].data();
        // Rows are read in order: the older of the two is the one not wanted next.
        const int slot = cached[0] < cached[1] ? 0 : 1;
        scaleRow(src.data + qsizetype(sy) * src.stride, src.width, xs, dstW, uint16_t(black << 8), cache[slot].data());
        cached[slot] = sy;
        return cache[slot].data();
    };
    for (int y = 0; y < dstH; ++y) {
        uint8_t* d = dst + qsizetype(y) * dstStride;
        if (y < ys.begin || y >= ys.end || xs.begin >= xs.end) {
            std::memset(d, black, size_t(dstW));
            continue;
        }
        const Tap& tap = ys.tap[size_t(y)];
        int sy = tap.at;
        uint32_t wy = tap.w1;
        if (wy == 256) ++sy, wy = 0;
        if (xs.straight && wy == 0) {
            std::memcpy(d, src.data + qsizetype(sy) * src.stride + xs.tap[0].read(), size_t(dstW));
            continue;
        }
        const uint16_t* r0 = row(sy);
        if (wy == 0) {
            for (int x = 0; x < dstW; ++x) d[x] = uint8_t((r0[x] + 128) >> 8);
            continue;
        }
        const uint16_t* r1 = row(sy + 1);
        const auto w0 = uint16_t((256 - wy) << 8), w1 = uint16_t(wy << 8);
        for (int x = 0; x < dstW; ++x) d[x] = uint8_t((mulHigh(r0[x], w0) + mulHigh(r1[x], w1) + 128) >> 8);
    }
}

// BT.709 in limited range: luma and chroma of premultiplied 8-bit RGB per unit of each component, in 65536ths.
constexpr double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
constexpr double lumaScale = 219.0 / 255.0 * 65536, chromaScale = 224.0 / 255.0 * 65536;
constexpr int fixed(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }
constexpr int yR = fixed(kr * lumaScale), yG = fixed(kg * lumaScale), yB = fixed(kb * lumaScale);
constexpr int cbR = fixed(-kr / (2 * (1 - kb)) * chromaScale), cbG = fixed(-kg / (2 * (1 - kb)) * chromaScale),
              cbB = fixed(0.5 * chromaScale);
constexpr int crR = fixed(0.5 * chromaScale), crG = fixed(-kg / (2 * (1 - kr)) * chromaScale),
              crB = fixed(-kb / (2 * (1 - kr)) * chromaScale);
// x / 255 in 65536ths is x × 257, within 0.002 %.
constexpr int per255 = 257;

uint8_t sample(int v, int shift) { return uint8_t(std::clamp((v + (1 << (shift - 1))) >> shift, 0, 255)); }

QRectF shapeBounds(const InkShape& s) {
    switch (s.kind) {
    case InkShape::Kind::polygon: return s.points.boundingRect();
    case InkShape::Kind::polyline: {
        const double half = s.lineWidth / 2;
        return s.points.boundingRect().adjusted(-half, -half, half, half);
    }
    case InkShape::Kind::disc:
    case InkShape::Kind::ring: {
        const double r = s.radius + s.lineWidth / 2;
        return {s.center.x() - r, s.center.y() - r, 2 * r, 2 * r};
    }
    case InkShape::Kind::label: {
        // Generous: a digit is narrower than the font size, and glyphs stay within a size of the centre line.
        const double halfW = (double(s.text.size()) / 2 + 1) * s.fontSize;
        return {s.center.x() - halfW, s.center.y() - 1.5 * s.fontSize, 2 * halfW, 3 * s.fontSize};
    }
    }
    return {};
}

} // namespace

bool isExportPicture(const AVFrame& frame) {
    return frame.format == AV_PIX_FMT_YUV420P && frame.colorspace == AVCOL_SPC_BT709 && frame.color_range != AVCOL_RANGE_JPEG;
}

void cameraPicture(const AVFrame& source, const ExportView& view, AVFrame& out, RowScaling scaling) {
    Taps xs, ys;
    for (int p = 0; p < 3; ++p) {
        const int sub = p == 0 ? 1 : 2;
        const int srcW = (source.width + sub - 1) / sub, srcH = (source.height + sub - 1) / sub;
        const int dstW = (out.width + sub - 1) / sub, dstH = (out.height + sub - 1) / sub;
        if (p < 2) { // the two chroma planes share their taps
            xs = taps(dstW, srcW, source.width, view.originX, view.scaleX, sub);
            ys = taps(dstH, srcH, source.height, view.originY, view.scaleY, sub);
            if (rowVectors(scaling)) xs.blocks = blocks(xs, srcW);
        }
        scalePlane({source.data[p], source.linesize[p], srcW}, out.data[p], out.linesize[p], dstW, dstH, xs, ys,
                   p == 0 ? blackLuma : blackChroma);
    }
}

void layOver(const QImage& layer, const QRect& area, AVFrame& out) {
    for (int y = area.top(); y < area.top() + area.height(); y += 2) {
        const QRgb* rows[2] = {reinterpret_cast<const QRgb*>(layer.constScanLine(y)),
                               reinterpret_cast<const QRgb*>(layer.constScanLine(y + 1))};
        uint8_t* luma[2] = {out.data[0] + qsizetype(y) * out.linesize[0], out.data[0] + qsizetype(y + 1) * out.linesize[0]};
        uint8_t* cb = out.data[1] + qsizetype(y / 2) * out.linesize[1];
        uint8_t* cr = out.data[2] + qsizetype(y / 2) * out.linesize[2];
        for (int x = area.left(); x < area.left() + area.width(); x += 2) {
            int sumA = 0, sumR = 0, sumG = 0, sumB = 0;
            for (int i = 0; i < 4; ++i) {
                const QRgb c = rows[i / 2][x + i % 2];
                const int a = qAlpha(c);
                if (a == 0) continue;
                sumA += a, sumR += qRed(c), sumG += qGreen(c), sumB += qBlue(c);
                uint8_t& l = luma[i / 2][x + i % 2];
                l = sample((l * (255 - a) + blackLuma * a) * per255 + yR * qRed(c) + yG * qGreen(c) + yB * qBlue(c), 16);
            }
            if (sumA == 0) continue;
            // The block shares its chroma: its mean coverage and mean colour (sums of four, so in 262144ths).
            uint8_t& u = cb[x / 2];
            uint8_t& v = cr[x / 2];
            u = sample((u * (1020 - sumA) + blackChroma * sumA) * per255 + cbR * sumR + cbG * sumG + cbB * sumB, 18);
            v = sample((v * (1020 - sumA) + blackChroma * sumA) * per255 + crR * sumR + crG * sumG + crB * sumB, 18);
        }
    }
}

QRect InkLayer::bounds(const QList<InkShape>& shapes, int width, int height) {
    QRectF all;
    for (const InkShape& s : shapes) all |= shapeBounds(s);
    if (all.isNull()) return {};
    // Antialiasing reaches a pixel beyond the outline. Clipped before it is made whole: ink may lie far outside.
    const QRectF frame(0, 0, width & ~1, height & ~1);
    const QRectF inside = all.adjusted(-2, -2, 2, 2) & frame;
    if (inside.isEmpty()) return {};
    const QRect touched = inside.toAlignedRect();
    const int x0 = touched.left() & ~1, y0 = touched.top() & ~1;
    const int x1 = std::min((touched.left() + touched.width() + 1) & ~1, width & ~1);
    const int y1 = std::min((touched.top() + touched.height() + 1) & ~1, height & ~1);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QRegion InkLayer::area(const QList<InkShape>& shapes, int width, int height) {
    QRegion area;
    for (const InkShape& s : shapes) area += bounds({s}, width, height);
    return area;
}

void InkLayer::apply(const QList<InkShape>& shapes, AVFrame& out) {
    // Ink lies in a few places (a stroke here, a pin and a click there): only those are cleared, drawn and laid
    // over, not the whole rectangle around them.
    const QRegion area = InkLayer::area(shapes, out.width, out.height);
    if (area.isEmpty()) return;
    if (m_layer.width() != out.width || m_layer.height() != out.height) m_layer = exportCanvas(out.width, out.height);
    QPainter painter(&m_layer);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : area) painter.fillRect(r, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // What is drawn outside the area is never laid over: each frame clears all it lays over.
    painter.setClipRect(area.boundingRect());
    ExportInk::draw(painter, shapes);
    painter.end();
    for (const QRect& r : area) layOver(m_layer, r, out);
}

void composeFrame(const AVFrame& source, const ExportPlan& plan, double t, InkLayer& ink, AVFrame& out) {
    const ExportView view = ExportView::make(source.width, source.height, cameraRect(plan, t), out.width, out.height);
    cameraPicture(source, view, out);
    ink.apply(ExportInk::shapes(plan.ink, t, view), out);
}

} // namespace pennet
