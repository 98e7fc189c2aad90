/*
 * Converts the feedback records to and from JSON, turns finished JSON into bytes and hashes
 * records for use as QHash or QSet keys. Each fromJson opens its value as an object and picks its
 * keys by name, so reading a payload descends from page to mark to anchor; toJson builds the same
 * tree back up. A key's text is spelled once in each direction, and the two must change together.
 * encodeBody comes last on the way out: it searches the whole tree for unusable numbers before it
 * writes a byte. The hash functions pass one seed from field to field, each result feeding the
 * next.
 */
#include "VododoziZer/Protocol.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace VododoziZer {

using Json::Writer;

// The braces fill the struct by position, not by name. Swapping fx and fy in the declaration would
// still compile, both being double, and would exchange the coordinates of every decoded point;
// keep this list in declaration order.
AnchorPoint AnchorPoint::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<QString>(QStringLiteral("selector")), o.required<double>(QStringLiteral("fx")),
            o.required<double>(QStringLiteral("fy"))};
}

QJsonValue AnchorPoint::toJson() const {
    return Writer().set(QStringLiteral("selector"), selector).set(QStringLiteral("fx"), fx).set(QStringLiteral("fy"), fy);
}

Bend Bend::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<double>(QStringLiteral("x")), o.required<double>(QStringLiteral("y"))};
}

QJsonValue Bend::toJson() const { return Writer().set(QStringLiteral("x"), x).set(QStringLiteral("y"), y); }

// Only "w" may be missing. It then stays nullopt, which differs from a width of 0: the 0 is
// encoded again, the nullopt is left out.
TextBox TextBox::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<double>(QStringLiteral("dx")), o.required<double>(QStringLiteral("dy")),
            o.optional<double>(QStringLiteral("w"))};
}

QJsonValue TextBox::toJson() const {
    return Writer().set(QStringLiteral("dx"), dx).set(QStringLiteral("dy"), dy).set(QStringLiteral("w"), w);
}

// Reads the keys common to all marks first, then lets "kind" decide which others are required. A
// body with kind "arrow" needs "from" and "to"; with kind "rect" it needs "a" and "b", and a
// "from" there is merely an unknown key.
Mark Mark::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    Mark m;
    m.id = o.required<QString>(QStringLiteral("id"));
    m.color = o.required<MarkColor>(QStringLiteral("color"));
    // Unknown kind texts fail inside required, so the switch sees only the three enumerators.
    // Without a default branch, compilers that warn about unhandled enumerators point here when a
    // kind is added. A case that forgot to assign the shape would leave the empty Rect that a new
    // Mark starts with.
    switch (o.required<MarkKind>(QStringLiteral("kind"))) {
    case MarkKind::rect:
        m.shape = Rect{o.required<AnchorPoint>(QStringLiteral("a")), o.required<AnchorPoint>(QStringLiteral("b"))};
        break;
    case MarkKind::arrow:
        // A missing "bend" gives nullopt, but a bend that is present must be complete: one with
        // "x" and no "y" fails the mark, not just the bend.
        m.shape = Arrow{o.required<AnchorPoint>(QStringLiteral("from")), o.required<AnchorPoint>(QStringLiteral("to")),
                        o.optional<Bend>(QStringLiteral("bend"))};
        break;
    case MarkKind::text:
        m.shape = Text{o.required<AnchorPoint>(QStringLiteral("at")), o.required<QString>(QStringLiteral("text")),
                       o.optional<TextBox>(QStringLiteral("box"))};
        break;
    }
    return m;
}

// The "kind" text is derived from the shape held, so it cannot disagree with the keys written
// below. A new shape needs its own branch here, or it would be encoded with a kind and no
// geometry.
QJsonValue Mark::toJson() const {
    Writer w;
    w.set(QStringLiteral("id"), id).set(QStringLiteral("color"), color).set(QStringLiteral("kind"), kind());
    if (const auto* r = std::get_if<Rect>(&shape)) {
        w.set(QStringLiteral("a"), r->a).set(QStringLiteral("b"), r->b);
    } else if (const auto* a = std::get_if<Arrow>(&shape)) {
        w.set(QStringLiteral("from"), a->from).set(QStringLiteral("to"), a->to).set(QStringLiteral("bend"), a->bend);
    } else if (const auto* t = std::get_if<Text>(&shape)) {
        w.set(QStringLiteral("at"), t->at).set(QStringLiteral("text"), t->text).set(QStringLiteral("box"), t->box);
    }
    return w;
}

Viewport Viewport::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<qint64>(QStringLiteral("w")), o.required<qint64>(QStringLiteral("h"))};
}

QJsonValue Viewport::toJson() const { return Writer().set(QStringLiteral("w"), w).set(QStringLiteral("h"), h); }

// Route and title are both QString and filled by position, so reordering them in the struct would
// swap them without a compile error.
FeedbackPage FeedbackPage::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<QString>(QStringLiteral("route")), o.required<QString>(QStringLiteral("title")),
            o.required<Viewport>(QStringLiteral("viewport")), o.required<QList<Mark>>(QStringLiteral("marks")),
            o.optional<QString>(QStringLiteral("screenshot"))};
}

// The order of the set calls does not reach the output, because a JSON object in Qt keeps its keys
// sorted: a full page is written as marks, route, screenshot, title, viewport.
QJsonValue FeedbackPage::toJson() const {
    return Writer()
        .set(QStringLiteral("route"), route)
        .set(QStringLiteral("title"), title)
        .set(QStringLiteral("viewport"), viewport)
        .set(QStringLiteral("marks"), marks)
        .set(QStringLiteral("screenshot"), screenshot);
}

FeedbackPayload::Context FeedbackPayload::Context::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<QString>(QStringLiteral("userAgent")), o.optional<QMap<QString, QString>>(QStringLiteral("app"))};
}

QJsonValue FeedbackPayload::Context::toJson() const {
    return Writer().set(QStringLiteral("userAgent"), userAgent).set(QStringLiteral("app"), app);
}

FeedbackPayload::FollowUp FeedbackPayload::FollowUp::fromJson(const Json::Value& v) {
    return {v.object().required<qint64>(QStringLiteral("pr"))};
}

QJsonValue FeedbackPayload::FollowUp::toJson() const { return Writer().set(QStringLiteral("pr"), pr); }

// Inside the parentheses each name means the parameter, not the member of the same name, so the
// moves empty the arguments. v is not a parameter and keeps its default of 1. followUpOf holds
// just an integer and is copied.
FeedbackPayload::FeedbackPayload(QString note, QList<FeedbackPage> pages, Context context, std::optional<FollowUp> followUpOf,
                                 std::optional<QString> model, std::optional<Platform> platform)
    : note(std::move(note)), pages(std::move(pages)), context(std::move(context)), followUpOf(followUpOf),
      model(std::move(model)), platform(platform) {}

// Starts from a default payload and assigns field by field. The declared constructors stop the
// struct from being an aggregate, so the braces used by the smaller records would call a
// constructor, and that one cannot set v.
FeedbackPayload FeedbackPayload::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    FeedbackPayload p;
    // Replaces the default 1 with whatever integer the body has. No version is refused here; a
    // caller that cares must compare v itself.
    p.v = o.required<qint64>(QStringLiteral("v"));
    p.note = o.required<QString>(QStringLiteral("note"));
    p.pages = o.required<QList<FeedbackPage>>(QStringLiteral("pages"));
    p.context = o.required<Context>(QStringLiteral("context"));
    p.followUpOf = o.optional<FollowUp>(QStringLiteral("followUpOf"));
    p.model = o.optional<QString>(QStringLiteral("model"));
    p.platform = o.optional<Platform>(QStringLiteral("platform"));
    return p;
}

QJsonValue FeedbackPayload::toJson() const {
    return Writer()
        .set(QStringLiteral("v"), v)
        .set(QStringLiteral("note"), note)
        .set(QStringLiteral("pages"), pages)
        .set(QStringLiteral("context"), context)
        .set(QStringLiteral("followUpOf"), followUpOf)
        .set(QStringLiteral("model"), model)
        .set(QStringLiteral("platform"), platform);
}

ClientConfig::User ClientConfig::User::fromJson(const Json::Value& v) { return {v.object().required<QString>(QStringLiteral("name"))}; }

QJsonValue ClientConfig::User::toJson() const { return Writer().set(QStringLiteral("name"), name); }

ClientConfig::Can ClientConfig::Can::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<bool>(QStringLiteral("submit")), o.required<bool>(QStringLiteral("review")),
            o.required<bool>(QStringLiteral("chooseModel"))};
}

QJsonValue ClientConfig::Can::toJson() const {
    return Writer().set(QStringLiteral("submit"), submit).set(QStringLiteral("review"), review).set(QStringLiteral("chooseModel"), chooseModel);
}

// The key "default" is a C++ keyword, which is why the field is called defaultModel. Renaming the
// field does not change the JSON, renaming the key does.
ClientConfig::Models ClientConfig::Models::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<QString>(QStringLiteral("default")), o.required<QList<QString>>(QStringLiteral("choices"))};
}

QJsonValue ClientConfig::Models::toJson() const {
    return Writer().set(QStringLiteral("default"), defaultModel).set(QStringLiteral("choices"), QList<QString>(choices));
}

// Fields read with required make the whole config fail when absent, even a false "screenshots"
// must be spelled out. An absent "user" or "models" is a normal state that readers of the config
// have to test for.
ClientConfig ClientConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    ClientConfig c;
    c.v = o.required<qint64>(QStringLiteral("v"));
    c.project = o.required<QString>(QStringLiteral("project"));
    c.locale = o.required<QString>(QStringLiteral("locale"));
    c.user = o.optional<User>(QStringLiteral("user"));
    c.can = o.required<Can>(QStringLiteral("can"));
    c.models = o.optional<Models>(QStringLiteral("models"));
    c.screenshots = o.required<bool>(QStringLiteral("screenshots"));
    c.maskSelector = o.optional<QString>(QStringLiteral("maskSelector"));
    c.baseUrl = o.optional<QString>(QStringLiteral("baseUrl"));
    return c;
}

QJsonValue ClientConfig::toJson() const {
    return Writer()
        .set(QStringLiteral("v"), v)
        .set(QStringLiteral("project"), project)
        .set(QStringLiteral("locale"), locale)
        .set(QStringLiteral("user"), user)
        .set(QStringLiteral("can"), can)
        .set(QStringLiteral("models"), models)
        .set(QStringLiteral("screenshots"), screenshots)
        .set(QStringLiteral("maskSelector"), maskSelector)
        .set(QStringLiteral("baseUrl"), baseUrl);
}

ChangeManifest::Route::Via ChangeManifest::Route::Via::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<QString>(QStringLiteral("from")), o.required<QString>(QStringLiteral("selector"))};
}

QJsonValue ChangeManifest::Route::Via::toJson() const {
    return Writer().set(QStringLiteral("from"), from).set(QStringLiteral("selector"), selector);
}

// A missing "via" and an empty array stay distinct: the first is nullopt, the second an engaged,
// empty list. The two compare unequal, and the hash below keeps them apart as well.
ChangeManifest::Route ChangeManifest::Route::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<QString>(QStringLiteral("path")), o.required<QString>(QStringLiteral("note")),
            o.optional<QList<Via>>(QStringLiteral("via"))};
}

QJsonValue ChangeManifest::Route::toJson() const {
    return Writer().set(QStringLiteral("path"), path).set(QStringLiteral("note"), note).set(QStringLiteral("via"), via);
}

ChangeManifest ChangeManifest::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<QString>(QStringLiteral("summary")), o.optional<QString>(QStringLiteral("tier")),
            o.required<QList<Route>>(QStringLiteral("routes"))};
}

QJsonValue ChangeManifest::toJson() const {
    return Writer().set(QStringLiteral("summary"), summary).set(QStringLiteral("tier"), tier).set(QStringLiteral("routes"), routes);
}

OpenPR OpenPR::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    OpenPR p;
    p.pr = o.required<qint64>(QStringLiteral("pr"));
    p.feedbackId = o.required<QString>(QStringLiteral("feedbackId"));
    // Kept as free text, not an enumeration, so a status this code has not heard of still decodes.
    // Code that branches on it needs a fallback.
    p.status = o.required<QString>(QStringLiteral("status"));
    p.round = o.required<qint64>(QStringLiteral("round"));
    p.previewUrl = o.optional<QString>(QStringLiteral("previewUrl"));
    // Optional as a whole, strict inside: a manifest without "summary" or "routes" fails the
    // record that carries it.
    p.changes = o.optional<ChangeManifest>(QStringLiteral("changes"));
    p.updatedAt = o.optional<QString>(QStringLiteral("updatedAt"));
    p.unseen = o.required<bool>(QStringLiteral("unseen"));
    return p;
}

QJsonValue OpenPR::toJson() const {
    return Writer()
        .set(QStringLiteral("pr"), pr)
        .set(QStringLiteral("feedbackId"), feedbackId)
        .set(QStringLiteral("status"), status)
        .set(QStringLiteral("round"), round)
        .set(QStringLiteral("previewUrl"), previewUrl)
        .set(QStringLiteral("changes"), changes)
        .set(QStringLiteral("updatedAt"), updatedAt)
        .set(QStringLiteral("unseen"), unseen);
}

namespace {

// The path of the first number in `value` that is not finite, or none.
std::optional<QString> nonFinitePath(const QJsonValue& value, const QString& path) {
    // Catches NaN and both infinities. Integers also report isDouble and pass, being finite.
    if (value.isDouble() && !std::isfinite(value.toDouble())) return path;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // arg binds tighter than +, so it replaces the %1 of the literal alone; a percent sign in
        // a key earlier in the path is left as it is.
        for (qsizetype i = 0; i < array.size(); ++i)
            if (auto found = nonFinitePath(array.at(i), path + QStringLiteral("[%1]").arg(i))) return found;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // The dot is put only between names, so the path never starts with one. A NaN in the first
        // anchor of the first mark comes out as pages[0].marks[0].a.fx. The first hit ends the
        // search.
        for (auto it = object.begin(); it != object.end(); ++it)
            if (auto found = nonFinitePath(it.value(), path.isEmpty() ? it.key() : path + QLatin1Char('.') + it.key()))
                return found;
    }
    return std::nullopt;
}

// Mixes in a presence flag along with the value, so an absent text and an empty one take different
// routes. An absent value still changes the seed.
template <class T> size_t hashOptional(const std::optional<T>& value, size_t seed) {
    using VododoziZer::qHash;
    using ::qHash;
    return value ? qHashMulti(seed, true, *value) : ::qHash(false, seed);
}

// Feeds each element's hash in as the seed of the next, which makes the result depend on order, as
// == on lists does.
template <class T> size_t hashList(const QList<T>& list, size_t seed) {
    for (const T& element : list) {
        using VododoziZer::qHash;
        using ::qHash;
        seed = qHash(element, seed);
    }
    // The length goes in last, so an empty list also leaves its trace instead of returning the
    // seed untouched.
    return ::qHash(list.size(), seed);
}

} // namespace

// The check has to come first: Qt writes a number that is not finite as null, which the strict
// decoding of a required key would then reject at the other end. An empty path means the value
// itself was the bad number, and the message then says "the top".
Result<QByteArray, EncodingError> encodeBody(const QJsonValue& value) {
    if (auto path = nonFinitePath(value, {}))
        return std::unexpected(EncodingError{QStringLiteral("The number at %1 is not finite.").arg(path->isEmpty() ? QStringLiteral("the top") : *path)});
    // QJsonDocument takes only an object or an array as its root; texts, numbers, booleans and
    // null fall through to the last line.
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return Json::compact(value);
}

size_t qHash(const AnchorPoint& p, size_t seed) { return qHashMulti(seed, p.selector, p.fx, p.fy); }
size_t qHash(const Bend& b, size_t seed) { return qHashMulti(seed, b.x, b.y); }
size_t qHash(const TextBox& b, size_t seed) { return hashOptional(b.w, qHashMulti(seed, b.dx, b.dy)); }

// Mixes the kind before the geometry, so marks of different shapes part early. Only fields that ==
// compares may be hashed, since equal marks must give equal hashes.
size_t qHash(const Mark& m, size_t seed) {
    seed = qHashMulti(seed, m.id, int(m.color), int(m.kind()));
    if (const auto* r = std::get_if<Mark::Rect>(&m.shape)) return qHashMulti(seed, r->a, r->b);
    if (const auto* a = std::get_if<Mark::Arrow>(&m.shape)) return hashOptional(a->bend, qHashMulti(seed, a->from, a->to));
    // Reached only when the shape is neither Rect nor Arrow. A fourth alternative without a branch
    // above would make std::get throw std::bad_variant_access here.
    const auto& t = std::get<Mark::Text>(m.shape);
    return hashOptional(t.box, qHashMulti(seed, t.at, t.text));
}

size_t qHash(const Viewport& v, size_t seed) { return qHashMulti(seed, v.w, v.h); }

size_t qHash(const FeedbackPage& p, size_t seed) {
    return hashOptional(p.screenshot, hashList(p.marks, qHashMulti(seed, p.route, p.title, p.viewport)));
}

// Hashes the context and the follow-up through their members, because those two nested types have
// no qHash of their own.
size_t qHash(const FeedbackPayload& p, size_t seed) {
    seed = hashList(p.pages, qHashMulti(seed, p.v, p.note, p.context.userAgent));
    // QMap iterates in key order, so equal maps give the same hash however they were filled. An
    // absent map and an empty one hash alike although == separates them; that is an allowed
    // collision.
    if (p.context.app)
        for (auto it = p.context.app->begin(); it != p.context.app->end(); ++it) seed = qHashMulti(seed, it.key(), it.value());
    seed = hashOptional(p.followUpOf ? std::optional<qint64>(p.followUpOf->pr) : std::nullopt, seed);
    seed = hashOptional(p.model, seed);
    return hashOptional(p.platform ? std::optional<int>(int(*p.platform)) : std::nullopt, seed);
}

size_t qHash(const ClientConfig& c, size_t seed) {
    seed = qHashMulti(seed, c.v, c.project, c.locale, c.can.submit, c.can.review, c.can.chooseModel, c.screenshots);
    seed = hashOptional(c.user ? std::optional<QString>(c.user->name) : std::nullopt, seed);
    // Adds nothing when there are no models. Equal configs still agree, as both either have models
    // or lack them.
    if (c.models) seed = qHashMulti(seed, c.models->defaultModel, c.models->choices);
    return hashOptional(c.baseUrl, hashOptional(c.maskSelector, seed));
}

size_t qHash(const ChangeManifest& m, size_t seed) {
    seed = hashOptional(m.tier, qHashMulti(seed, m.summary));
    for (const auto& route : m.routes) {
        // The has_value flag is what separates a missing via from an empty one, for which the loop
        // below adds nothing.
        seed = qHashMulti(seed, route.path, route.note, route.via.has_value());
        if (route.via)
            for (const auto& via : *route.via) seed = qHashMulti(seed, via.from, via.selector);
    }
    return seed;
}

size_t qHash(const OpenPR& p, size_t seed) {
    seed = qHashMulti(seed, p.pr, p.feedbackId, p.status, p.round, p.unseen);
    // Two optional texts in a row: chaining them, rather than combining them symmetrically, lets a
    // value in one field hash differently from the same value in the other.
    seed = hashOptional(p.previewUrl, hashOptional(p.updatedAt, seed));
    return hashOptional(p.changes, seed);
}

} // namespace VododoziZer
