/*
 * Gives the feedback tests a common vocabulary: JSON literals become comparable values, values
 * become readable failure text, and short calls build red marks whose anchors default to the
 * centre of an element. The text measure uses plain arithmetic, so expected sizes do not depend on
 * installed fonts.
 */
#pragma once

#include "VododoziZer/DrawnMark.h"
#include "VododoziZer/Protocol.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

// GoogleTest finds this through argument-dependent lookup, so it must stay in the global namespace
// beside QString and not move into FeedbackTest.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace FeedbackTest {

// A parse error is a non-fatal failure: the caller still gets a value, an empty array, and runs
// on.
inline QJsonValue parseJson(const char* text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

inline std::string printed(const QJsonValue& value) {
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
    return "(scalar)";
}

// Text labels measured as 7 points per character on one line of 16 points, wrapping at 264 points.
inline QSizeF fixedMeasure(const QString& text) {
    // 37 characters measure 259 by 16; 38 would need 266, so they wrap to 264 by 32.
    const double width = 7.0 * double(text.size());
    if (width <= 264) return {width, 16};
    return {264, 16 * std::ceil(width / 264)};
}

inline VododoziZer::AnchorPoint anchor(const char* selector, double fx = 0.5, double fy = 0.5) {
    return {QString::fromUtf8(selector), fx, fy};
}

inline VododoziZer::DrawnMark rectMark(const QString& id, QPointF a, QPointF b, QList<VododoziZer::AnchorPoint> anchors = {}) {
    return {id, VododoziZer::MarkColor::red, VododoziZer::DrawnMark::Rect{a, b}, std::move(anchors)};
}

inline VododoziZer::DrawnMark arrowMark(const QString& id, QPointF from, QPointF to,
                                        std::optional<VododoziZer::Bend> bend = std::nullopt,
                                        QList<VododoziZer::AnchorPoint> anchors = {}) {
    return {id, VododoziZer::MarkColor::red, VododoziZer::DrawnMark::Arrow{from, to, bend}, std::move(anchors)};
}

inline VododoziZer::DrawnMark textMark(const QString& id, QPointF at, const QString& text, QSizeF offset = QSizeF(0, 0),
                                       QList<VododoziZer::AnchorPoint> anchors = {}) {
    return {id, VododoziZer::MarkColor::red, VododoziZer::DrawnMark::Text{at, text, offset}, std::move(anchors)};
}

} // namespace FeedbackTest
