#pragma once

#include "VododoziZer/DrawnMark.h"
#include "VododoziZer/Session.h"

#include <QImage>
#include <QString>

#include <optional>

namespace VododoziZer::Screenshot {

inline constexpr qsizetype maxCharacters = 2'000'000;

// The scale the screen is rendered at: the capture's, but no longer side beyond 1600 pixels.
double renderScale(const Screen& screen);
// The screen's picture with its marks burnt in (no selection, no handles) at `renderScale`.
QImage render(const Screen& screen, const QList<DrawnMark>& marks, const TextMeasure& measure);
// "data:image/jpeg;base64,…" of the rendered picture at quality 80, else 60, else 40, the first within
// `maxCharacters`; none without an image, when none fits, or when encoding fails.
std::optional<QString> dataURL(const Screen& screen, const QList<DrawnMark>& marks, const TextMeasure& measure = systemTextMeasure());
// The data URL of an already rendered picture (the encoding steps alone).
std::optional<QString> encode(const QImage& picture, qsizetype limit = maxCharacters);

} // namespace VododoziZer::Screenshot
