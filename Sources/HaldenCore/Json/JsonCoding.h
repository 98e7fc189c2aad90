#pragma once

// One implementation of the configuration's JSON conventions:
// - optional keys: absent or null gives the default; required keys: absent or null is an error;
// - a present value of the wrong type, or an unknown enumeration text, is an error;
// - integers must be whole and fit their width (2.0 passes, 2.5 fails); flags only true/false;
// - byte data is strict padded Base64; dates are seconds since 1 January 2001 UTC;
// - UUIDs are 36-character texts, written upper-case;
// - single-key tagged unions {"case":{...}};
// - optional fields that hold nothing are left out when writing, never null.
//
// Decoders throw Json::CodingError; the entry points Json::decode... catch it and return a Result.
// A record T takes part by providing `static T fromJson(const Json::Value&)` and `QJsonValue toJson() const`;
// an enumeration E by specialising Json::EnumTraits<E> with its cases and raw texts.

#include "Platform/AtomicFile.h"
#include "Platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <array>
#include <cmath>
#include <concepts>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Json {

struct CodingError : std::exception {
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };

    Kind kind = Kind::dataCorrupted;
    QString path;    // coding path of the failing value, such as "general.appearance" or "profiles[2].id"
    QString message; // what went wrong

    CodingError() = default;
    CodingError(Kind k, QString p, QString m);

    QString description() const; // "<message> (at <path>)"
    const char* what() const noexcept override;

private:
    QByteArray m_what;
};

class Object;

// A JSON value together with where it sits in the document.
class Value {
public:
    Value() = default;
    Value(QJsonValue value, QString path = {}) : m_value(std::move(value)), m_path(std::move(path)) {}

    const QJsonValue& raw() const { return m_value; }
    const QString& path() const { return m_path; }
    bool isNull() const { return m_value.isNull() || m_value.isUndefined(); }

    template <class T> T as() const;
    Object object() const; // fails unless the value is an object
    QJsonArray array() const; // fails unless the value is an array

    [[noreturn]] void fail(CodingError::Kind kind, const QString& message) const;
    [[noreturn]] void typeMismatch(const QString& expected) const;

private:
    QJsonValue m_value;
    QString m_path;
};

// Reading the keys of one JSON object.
class Object {
public:
    Object() = default;
    Object(QJsonObject object, QString path = {}) : m_object(std::move(object)), m_path(std::move(path)) {}

    const QJsonObject& raw() const { return m_object; }
    const QString& path() const { return m_path; }

    // Present and not null.
    bool has(const QString& key) const;
    // Present, null included.
    bool containsKey(const QString& key) const { return m_object.contains(key); }
    Value operator[](const QString& key) const { return Value(m_object.value(key), childPath(key)); }

    // Absent or null is an error.
    template <class T> T required(const QString& key) const {
        if (!m_object.contains(key))
            throw CodingError(CodingError::Kind::keyNotFound, childPath(key), QStringLiteral("No value associated with key \"%1\".").arg(key));
        Value v = (*this)[key];
        if (v.isNull())
            throw CodingError(CodingError::Kind::valueNotFound, childPath(key), QStringLiteral("Expected a value for key \"%1\" but found null.").arg(key));
        return v.as<T>();
    }
    // Absent or null gives none.
    template <class T> std::optional<T> optional(const QString& key) const {
        Value v = (*this)[key];
        if (v.isNull()) return std::nullopt;
        return v.as<T>();
    }
    // Absent or null gives the default.
    template <class T> T value(const QString& key, T defaultValue) const {
        Value v = (*this)[key];
        if (v.isNull()) return defaultValue;
        return v.as<T>();
    }
    // Assigns only when the key holds a value; keeps the field's default otherwise.
    template <class T> void read(const QString& key, T& field) const {
        Value v = (*this)[key];
        if (!v.isNull()) field = v.as<T>();
    }

    QString childPath(const QString& key) const { return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key; }

private:
    QJsonObject m_object;
    QString m_path;
};

// --- coders -------------------------------------------------------------------------------------

template <class T, class Enable = void> struct Coder;

template <class E> struct EnumTraits; // specialise: static constexpr std::array<std::pair<E, std::string_view>, N> cases; static constexpr std::string_view name;

template <class E>
concept JsonEnum = std::is_enum_v<E> && requires { EnumTraits<E>::cases; };

template <class T>
concept JsonRecord = requires(const T& t, const Value& v) {
    { T::fromJson(v) } -> std::same_as<T>;
    { t.toJson() } -> std::convertible_to<QJsonValue>;
};

template <JsonEnum E> QString rawValue(E e) {
    for (const auto& [value, text] : EnumTraits<E>::cases)
        if (value == e) return QString::fromUtf8(text.data(), qsizetype(text.size()));
    return {};
}

template <JsonEnum E> std::optional<E> fromRawValue(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    for (const auto& [value, raw] : EnumTraits<E>::cases)
        if (std::string_view(utf8.constData(), size_t(utf8.size())) == raw) return value;
    return std::nullopt;
}

template <JsonEnum E> constexpr auto allCases() {
    std::array<E, EnumTraits<E>::cases.size()> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = EnumTraits<E>::cases[i].first;
    return out;
}

template <> struct Coder<bool> {
    static bool decode(const Value& v);
    static QJsonValue encode(bool b) { return b; }
};

template <> struct Coder<QString> {
    static QString decode(const Value& v);
    static QJsonValue encode(const QString& s) { return s; }
};

template <> struct Coder<double> {
    static double decode(const Value& v);
    static QJsonValue encode(double d) { return d; }
};

// Whole numbers of a given width; 2.0 passes, 2.5 and out-of-range values fail.
qint64 decodeInteger(const Value& v, long double min, long double max);

template <class I>
struct Coder<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static I decode(const Value& v) {
        return static_cast<I>(decodeInteger(v, (long double)std::numeric_limits<I>::min(), (long double)std::numeric_limits<I>::max()));
    }
    static QJsonValue encode(I i) { return static_cast<qint64>(i); }
};

// Byte data as strict, padded Base64 text.
template <> struct Coder<QByteArray> {
    static QByteArray decode(const Value& v);
    static QJsonValue encode(const QByteArray& b) { return QString::fromLatin1(b.toBase64()); }
};

// Dates as seconds (with fraction) since 1 January 2001 00:00:00 UTC.
inline constexpr qint64 referenceDateOffset = 978307200; // Unix seconds of 2001-01-01T00:00:00Z
double secondsSinceReferenceDate(const QDateTime& date);
QDateTime dateFromReferenceSeconds(double seconds);

template <> struct Coder<QDateTime> {
    static QDateTime decode(const Value& v);
    static QJsonValue encode(const QDateTime& d) { return secondsSinceReferenceDate(d); }
};

// UUIDs: a strict 8-4-4-4-12 hexadecimal text (no braces); written upper-case.
std::optional<QUuid> parseUuid(const QString& text);
QString uuidText(const QUuid& uuid); // 36 upper-case characters
QString newUuidText();

template <> struct Coder<QUuid> {
    static QUuid decode(const Value& v);
    static QJsonValue encode(const QUuid& u) { return uuidText(u); }
};

template <> struct Coder<QJsonValue> {
    static QJsonValue decode(const Value& v) { return v.raw(); }
    static QJsonValue encode(const QJsonValue& j) { return j; }
};

template <> struct Coder<QJsonObject> {
    static QJsonObject decode(const Value& v) { return v.object().raw(); }
    static QJsonValue encode(const QJsonObject& j) { return j; }
};

template <JsonEnum E> struct Coder<E> {
    static E decode(const Value& v) {
        const QString text = v.as<QString>();
        if (auto e = fromRawValue<E>(text)) return *e;
        v.fail(CodingError::Kind::dataCorrupted,
               QStringLiteral("Cannot initialize %1 from invalid String value %2")
                   .arg(QString::fromUtf8(EnumTraits<E>::name.data(), qsizetype(EnumTraits<E>::name.size())), text));
    }
    static QJsonValue encode(E e) { return rawValue(e); }
};

template <JsonRecord T> struct Coder<T> {
    static T decode(const Value& v) { return T::fromJson(v); }
    static QJsonValue encode(const T& t) { return t.toJson(); }
};

template <class T> struct Coder<std::optional<T>> {
    static std::optional<T> decode(const Value& v) {
        if (v.isNull()) return std::nullopt;
        return v.as<T>();
    }
    static QJsonValue encode(const std::optional<T>& o) { return o ? Coder<T>::encode(*o) : QJsonValue(QJsonValue::Null); }
};

// A list decodes element by element; one bad element fails the list.
template <class T> struct Coder<QList<T>> {
    static QList<T> decode(const Value& v) {
        const QJsonArray array = v.array();
        QList<T> out;
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            out.append(Value(array.at(i), v.path() + QStringLiteral("[%1]").arg(i)).as<T>());
        return out;
    }
    static QJsonValue encode(const QList<T>& list) {
        QJsonArray array;
        for (const T& t : list) array.append(Coder<T>::encode(t));
        return array;
    }
};

template <class T> struct Coder<QMap<QString, T>> {
    static QMap<QString, T> decode(const Value& v) {
        const Object o = v.object();
        QMap<QString, T> out;
        for (auto it = o.raw().begin(); it != o.raw().end(); ++it)
            out.insert(it.key(), o[it.key()].template as<T>());
        return out;
    }
    static QJsonValue encode(const QMap<QString, T>& map) {
        QJsonObject object;
        for (auto it = map.begin(); it != map.end(); ++it) object.insert(it.key(), Coder<T>::encode(it.value()));
        return object;
    }
};

template <class T> T Value::as() const { return Coder<T>::decode(*this); }

template <class T> QJsonValue encode(const T& t) { return Coder<T>::encode(t); }

// Writing one JSON object: non-optional fields always, optional ones only when they hold a value.
class Writer {
public:
    Writer() = default;
    explicit Writer(QJsonObject start) : m_object(std::move(start)) {}

    template <class T> Writer& set(const QString& key, const T& value) {
        m_object.insert(key, Coder<T>::encode(value));
        return *this;
    }
    template <class T> Writer& set(const QString& key, const std::optional<T>& value) {
        if (value) m_object.insert(key, Coder<T>::encode(*value));
        else m_object.remove(key);
        return *this;
    }
    Writer& set(const QString& key, const char* text) { return set(key, QString::fromUtf8(text)); }

    QJsonObject object() const { return m_object; }
    operator QJsonValue() const { return m_object; }

private:
    QJsonObject m_object;
};

// --- field lists --------------------------------------------------------------------------------

// A key of a field list; a required key fails the record when absent or null.
struct Key {
    Key(QString n) : name(std::move(n)) {}
    QString name;
    bool isRequired = false;
};
inline Key required(QString name) {
    Key key(std::move(name));
    key.isRequired = true;
    return key;
}

// A record that spells each key once provides
//   template <class Self, class F> static void fields(Self& self, F&& f) { f(u"key"_s, self.member); ... }
// and reads and writes itself with readFields / writeFields: optional keys keep the member's default when absent
// or null, members that are optionals holding nothing are left out.
template <class T> void readFieldsInto(const Object& o, T& t) {
    T::fields(t, [&](const Key& key, auto& field) {
        if (key.isRequired) field = o.required<std::remove_cvref_t<decltype(field)>>(key.name);
        else o.read(key.name, field);
    });
}
template <class T> T readFields(const Value& v) {
    T t;
    readFieldsInto(v.object(), t);
    return t;
}
template <class T> Writer writeFields(const T& t, Writer w = {}) {
    T::fields(t, [&](const Key& key, const auto& field) { w.set(key.name, field); });
    return w;
}

// --- tagged unions ------------------------------------------------------------------------------

inline const QString invalidNumberOfKeysMessage = QStringLiteral("Invalid number of keys found, expected one.");

// Reads {"<case>": {...}}: keys outside `cases` are ignored; exactly one case key must be present.
// Returns the case key and its value.
std::pair<QString, Value> decodeTagged(const Value& v, std::initializer_list<QString> cases);
QJsonObject encodeTagged(const QString& caseName, const QJsonValue& payload = QJsonObject());

// --- documents ----------------------------------------------------------------------------------

// Parses bytes as JSON (any top-level value); a syntax error is dataCorrupted.
Result<QJsonValue, CodingError> parse(const QByteArray& bytes);

template <class T> Result<T, CodingError> decodeValue(const QJsonValue& value, const QString& path = {}) {
    try {
        return Value(value, path).as<T>();
    } catch (const CodingError& e) {
        return std::unexpected(e);
    }
}

template <class T> Result<T, CodingError> decode(const QByteArray& bytes) {
    auto parsed = parse(bytes);
    if (!parsed) return std::unexpected(parsed.error());
    return decodeValue<T>(*parsed);
}

// Pretty-printed with sorted keys (QJsonObject keeps its keys sorted).
QByteArray prettyPrinted(const QJsonValue& value);
// One line, sorted keys; for secrets' payloads, request bodies and log lines.
QByteArray compact(const QJsonValue& value);

struct WriteError {
    QString path;
    QString message;
    int errorNumber = 0; // the system's (ENOSPC, EROFS ...); 0 when the failure has none
    QString description() const { return QStringLiteral("Could not write %1: %2").arg(path, message); }
    // The disk (or the user's quota on it) is full.
    bool isNoSpace() const;
};

// The hidden name prefix of the temporary files of writeFileAtomically for a file of this name
// (".config.json.tmp-"); a file so named that outlives its write is a leftover of an interrupted one.
QString temporaryFilePrefix(const QString& fileName);

// An atomic write that is on disk when it succeeds (AtomicFile::write); creates the folder when missing (owner-only).
// By default a file that exists keeps its mode and a new one is owner-only (0600) whatever the umask.
Result<void, WriteError> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                             AtomicFile::Mode mode = AtomicFile::Mode::keepElseOwnerOnly);

} // namespace Json
