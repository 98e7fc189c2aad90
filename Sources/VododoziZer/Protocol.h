/*
 * Defines value types that nest into trees: a payload holds pages, pages hold marks, marks hold
 * anchors, while an open pull request may hold a manifest with routes. The enumeration tables
 * stand between the enums and the records because a template specialisation must be declared
 * before its first use. To send a record, fill it and pass it to encodeBody, which calls its
 * toJson. Defaulted == and the qHash overloads at the end work as a pair, so records can be hash
 * keys.
 */
#pragma once

// The records exchanged with the feedback server. Decoding is strict: a missing, null or mistyped required key,
// an unknown enumeration text or a non-integral number in an integer field fails the whole body; unknown keys are
// ignored; optional fields without a value are left out when encoding, never written as null.
// Geometry is in points of the captured window (see Geometry.h for the coordinates).

#include "HaldenCore/Json/JsonCoding.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

namespace VododoziZer {

enum class MarkColor { red, green };
enum class Platform { web, ios, macos };
// The order is tied to the alternatives of Mark::Shape, since kind() casts the variant's index to
// this type. Insert or move an entry in both places or in neither.
enum class MarkKind { rect, arrow, text };

} // namespace VododoziZer

// Stands outside the namespace above because a specialisation has to be declared in a scope that
// encloses Json. A new colour needs an enumerator, a pair and a larger array size; a size without
// its pair would leave an entry with an empty text.
template <> struct Json::EnumTraits<VododoziZer::MarkColor> {
    static constexpr std::string_view name = "MarkColor";
    static constexpr std::array<std::pair<VododoziZer::MarkColor, std::string_view>, 2> cases{{
        {VododoziZer::MarkColor::red, "red"}, {VododoziZer::MarkColor::green, "green"},
    }};
};

template <> struct Json::EnumTraits<VododoziZer::Platform> {
    static constexpr std::string_view name = "Platform";
    static constexpr std::array<std::pair<VododoziZer::Platform, std::string_view>, 3> cases{{
        {VododoziZer::Platform::web, "web"}, {VododoziZer::Platform::ios, "ios"}, {VododoziZer::Platform::macos, "macos"},
    }};
};

template <> struct Json::EnumTraits<VododoziZer::MarkKind> {
    static constexpr std::string_view name = "Mark.Kind";
    static constexpr std::array<std::pair<VododoziZer::MarkKind, std::string_view>, 3> cases{{
        {VododoziZer::MarkKind::rect, "rect"}, {VododoziZer::MarkKind::arrow, "arrow"}, {VododoziZer::MarkKind::text, "text"},
    }};
};

namespace VododoziZer {

// A point pinned to an interface element: its selector and the point's fractions of the element's frame.
struct AnchorPoint {
    QString selector;
    // Fractions, not points: fx 0.5 and fy 1 on a frame of 200 × 40 lie 100 and 40 points from its
    // origin. Nothing here limits them to 0…1.
    double fx = 0;
    double fy = 0;

    static AnchorPoint fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Compares doubles exactly. An anchor with a NaN fraction is not even equal to itself, so it
    // could not be found again as a hash key.
    bool operator==(const AnchorPoint&) const = default;
};

// Where an arrow's curve passes: along (x) and across (y) the arrow, in units of its length.
struct Bend {
    // For an arrow 200 points long, x 0.5 and y 0.1 mean 100 points along it and 20 to the side.
    // Being relative, the curve keeps its form when the arrow's ends move.
    double x = 0;
    double y = 0;

    static Bend fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const Bend&) const = default;
};

struct TextBox {
    double dx = 0;
    double dy = 0;
    std::optional<double> w;

    static TextBox fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const TextBox&) const = default;
};

struct Mark {
    struct Rect {
        AnchorPoint a, b;
        bool operator==(const Rect&) const = default;
    };
    struct Arrow {
        AnchorPoint from, to;
        std::optional<Bend> bend;
        bool operator==(const Arrow&) const = default;
    };
    struct Text {
        AnchorPoint at;
        QString text;
        std::optional<TextBox> box;
        bool operator==(const Text&) const = default;
    };
    using Shape = std::variant<Rect, Arrow, Text>;

    QString id;
    MarkColor color = MarkColor::red;
    // Holds one alternative at a time, so a mark cannot carry the geometry of two kinds. A new
    // Mark holds a Rect with two empty anchors.
    Shape shape;

    // Example: a Text is the third alternative, index 2, and MarkKind(2) is text.
    MarkKind kind() const { return MarkKind(shape.index()); }
    static Mark fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const Mark&) const = default;
};

// Whole numbers, unlike the doubles of the anchors: a body with a width of 800.5 is rejected.
struct Viewport {
    qint64 w = 0;
    qint64 h = 0;

    static Viewport fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const Viewport&) const = default;
};

struct FeedbackPage {
    QString route;
    QString title;
    Viewport viewport;
    QList<Mark> marks;
    std::optional<QString> screenshot;

    static FeedbackPage fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const FeedbackPage&) const = default;
};

struct FeedbackPayload {
    struct Context {
        QString userAgent;
        std::optional<QMap<QString, QString>> app;

        static Context fromJson(const Json::Value& v);
        QJsonValue toJson() const;
        bool operator==(const Context&) const = default;
    };
    struct FollowUp {
        qint64 pr = 0;

        static FollowUp fromJson(const Json::Value& v);
        QJsonValue toJson() const;
        bool operator==(const FollowUp&) const = default;
    };

    FeedbackPayload() = default;
    FeedbackPayload(QString note, QList<FeedbackPage> pages, Context context, std::optional<FollowUp> followUpOf = {},
                    std::optional<QString> model = {}, std::optional<Platform> platform = {});

    // Payloads built in code carry 1; decoding overwrites it with the body's number.
    qint64 v = 1;
    QString note;
    QList<FeedbackPage> pages;
    Context context;
    std::optional<FollowUp> followUpOf;
    std::optional<QString> model;
    std::optional<Platform> platform;

    static FeedbackPayload fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const FeedbackPayload&) const = default;
};

// What the server tells the kit about itself and the user; only ever decoded.
struct ClientConfig {
    struct User {
        QString name;
        static User fromJson(const Json::Value& v);
        QJsonValue toJson() const;
        bool operator==(const User&) const = default;
    };
    // All three start as false, so a config that was never decoded permits nothing.
    struct Can {
        bool submit = false;
        bool review = false;
        bool chooseModel = false;
        static Can fromJson(const Json::Value& v);
        QJsonValue toJson() const;
        bool operator==(const Can&) const = default;
    };
    struct Models {
        QString defaultModel; // "default"
        QStringList choices;
        static Models fromJson(const Json::Value& v);
        QJsonValue toJson() const;
        bool operator==(const Models&) const = default;
    };

    qint64 v = 0;
    QString project;
    QString locale;
    std::optional<User> user;
    Can can;
    std::optional<Models> models;
    bool screenshots = false;
    std::optional<QString> maskSelector;
    std::optional<QString> baseUrl;

    static ClientConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const ClientConfig&) const = default;
};

struct ChangeManifest {
    struct Route {
        struct Via {
            QString from;
            QString selector;
            static Via fromJson(const Json::Value& v);
            QJsonValue toJson() const;
            bool operator==(const Via&) const = default;
        };
        QString path;
        QString note;
        // Three states: absent, empty and filled. Test the optional before looping over it.
        std::optional<QList<Via>> via;
        static Route fromJson(const Json::Value& v);
        QJsonValue toJson() const;
        bool operator==(const Route&) const = default;
    };

    QString summary;
    std::optional<QString> tier;
    QList<Route> routes;

    static ChangeManifest fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const ChangeManifest&) const = default;
};

// One open feedback pull request; its identity is `pr`.
struct OpenPR {
    qint64 pr = 0;
    QString feedbackId;
    QString status;
    qint64 round = 0;
    std::optional<QString> previewUrl;
    std::optional<ChangeManifest> changes;
    std::optional<QString> updatedAt;
    bool unseen = false;

    // Identity is narrower than ==: the same pull request in round 1 and in round 2 has one id,
    // yet the two records compare unequal. Match by id to update an entry, and use == to see
    // whether it changed.
    qint64 id() const { return pr; }
    static OpenPR fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const OpenPR&) const = default;
};

struct EncodingError {
    QString message;
    QString description() const { return message; }
};

// A body as compact JSON (keys sorted, "/" not escaped); fails on a number that is not finite.
Result<QByteArray, EncodingError> encodeBody(const QJsonValue& value);
// Ends in the overload above, because toJson returns a QJsonValue and a plain function wins over a
// template on an equal match. A QJsonObject passed directly would select this template and fail to
// compile, having no toJson; wrap it in a QJsonValue.
template <class T> Result<QByteArray, EncodingError> encodeBody(const T& record) { return encodeBody(record.toJson()); }

// These live in the records' namespace so that QHash finds them by argument-dependent lookup. A
// new field joins the defaulted == by itself but not the hash; leaving it out costs collisions,
// while hashing something == ignores would break lookups.
size_t qHash(const AnchorPoint& p, size_t seed = 0);
size_t qHash(const Bend& b, size_t seed = 0);
size_t qHash(const TextBox& b, size_t seed = 0);
size_t qHash(const Mark& m, size_t seed = 0);
size_t qHash(const Viewport& v, size_t seed = 0);
size_t qHash(const FeedbackPage& p, size_t seed = 0);
size_t qHash(const FeedbackPayload& p, size_t seed = 0);
size_t qHash(const ClientConfig& c, size_t seed = 0);
size_t qHash(const ChangeManifest& m, size_t seed = 0);
size_t qHash(const OpenPR& p, size_t seed = 0);

} // namespace VododoziZer
