/*
 * Turns JSON values into typed C++ values and back, and handles the bytes around them. parse
 * yields a QJsonValue, which a Value pairs with its path; the Coder specialisations check its type
 * and convert it, and a mismatch goes through Value::fail, which throws a CodingError carrying
 * that path. The header's decode templates catch the error and return a Result, so code that calls
 * a Coder directly must expect the exception. On the way out, prettyPrinted or compact makes the
 * bytes and writeFileAtomically stores them, returning a WriteError on failure.
 */
#include "HaldenCore/Json/JsonCoding.h"

#include "HaldenCore/Core/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonParseError>
#include <QRegularExpression>

#include <QTimeZone>

#include <cerrno>
#include <cstdio>

namespace Json {

CodingError::CodingError(Kind k, QString p, QString m) : kind(k), path(std::move(p)), message(std::move(m)) {
    // The text is built here because what() returns a pointer into it and must not throw; the
    // pointer is valid as long as this exception object. Changing path or message later does not
    // update it.
    m_what = description().toUtf8();
}

QString CodingError::description() const {
    if (path.isEmpty()) return message;
    return QStringLiteral("%1 (at %2)").arg(message, path);
}

const char* CodingError::what() const noexcept { return m_what.constData(); }

void Value::fail(CodingError::Kind kind, const QString& message) const { throw CodingError(kind, m_path, message); }

static QString jsonTypeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a flag");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a text");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: return QStringLiteral("nothing");
    }
    return QStringLiteral("an unknown value");
}

void Value::typeMismatch(const QString& expected) const {
    // Null and undefined count as a missing value, not a wrong type, so callers can tell the two
    // apart by kind.
    if (isNull())
        fail(CodingError::Kind::valueNotFound, QStringLiteral("Expected %1 but found null.").arg(expected));
    fail(CodingError::Kind::typeMismatch, QStringLiteral("Expected %1 but found %2 instead.").arg(expected, jsonTypeName(m_value)));
}

Object Value::object() const {
    if (!m_value.isObject()) typeMismatch(QStringLiteral("an object"));
    // The path goes along so that errors in child values can name their full position.
    return Object(m_value.toObject(), m_path);
}

QJsonArray Value::array() const {
    if (!m_value.isArray()) typeMismatch(QStringLiteral("an array"));
    return m_value.toArray();
}

bool Object::has(const QString& key) const {
    const QJsonValue v = m_object.value(key);
    // QJsonObject::value gives undefined for an absent key, so both tests are needed to cover
    // absent and null.
    return !v.isNull() && !v.isUndefined();
}

bool Coder<bool>::decode(const Value& v) {
    if (!v.raw().isBool()) v.typeMismatch(QStringLiteral("a flag"));
    return v.raw().toBool();
}

QString Coder<QString>::decode(const Value& v) {
    if (!v.raw().isString()) v.typeMismatch(QStringLiteral("a text"));
    return v.raw().toString();
}

double Coder<double>::decode(const Value& v) {
    if (!v.raw().isDouble()) v.typeMismatch(QStringLiteral("a number"));
    return v.raw().toDouble();
}

qint64 decodeInteger(const Value& v, long double min, long double max) {
    if (!v.raw().isDouble()) v.typeMismatch(QStringLiteral("a whole number"));
    // Qt keeps integers that fit 64 bits exactly; everything else arrives as a double.
    const QVariant variant = v.raw().toVariant();
    // This branch compares and returns the integer itself, since a double cannot hold every 64-bit
    // value. With the limits of a signed 8-bit type, 127 is returned and 128 fails.
    if (variant.typeId() == QMetaType::LongLong) {
        const qint64 i = variant.toLongLong();
        if ((long double)i < min || (long double)i > max)
            v.fail(CodingError::Kind::dataCorrupted, QStringLiteral("Number %1 does not fit.").arg(i));
        return i;
    }
    const double d = v.raw().toDouble();
    // The finite test is separate because truncating infinity gives infinity again, which would
    // pass as whole.
    if (!std::isfinite(d) || std::trunc(d) != d)
        v.fail(CodingError::Kind::dataCorrupted, QStringLiteral("Number %1 is not a whole number.").arg(d));
    // A whole number can still be too large: 1e20 passes the test above and is refused here,
    // before the cast.
    if ((long double)d < min || (long double)d > max)
        v.fail(CodingError::Kind::dataCorrupted, QStringLiteral("Number %1 does not fit.").arg(d));
    return static_cast<qint64>(d);
}

QByteArray Coder<QByteArray>::decode(const Value& v) {
    const QString text = v.as<QString>();
    const QByteArray latin = text.toLatin1();
    // Characters outside Latin-1 are lost in the conversion, and comparing the round trip with the
    // original text exposes them. The length test demands padding: "TWE=" goes on to the decoder,
    // "TWE" fails.
    if (latin.size() % 4 != 0 || QString::fromLatin1(latin) != text)
        v.fail(CodingError::Kind::dataCorrupted, QStringLiteral("Encountered Data is not valid Base64."));
    auto result = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) v.fail(CodingError::Kind::dataCorrupted, QStringLiteral("Encountered Data is not valid Base64."));
    return *result;
}

double secondsSinceReferenceDate(const QDateTime& date) {
    // Dividing as a double keeps the milliseconds: 978307201500 ms since the Unix epoch becomes
    // 1.5.
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(referenceDateOffset);
}

QDateTime dateFromReferenceSeconds(double seconds) {
    // Rounds to the nearest millisecond rather than truncating, so a sum that lands just below a
    // whole millisecond through floating-point error does not lose one. 1.5 becomes 978307201500
    // ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((seconds + double(referenceDateOffset)) * 1000.0)), Qt::UTC);
}

QDateTime Coder<QDateTime>::decode(const Value& v) {
    if (!v.raw().isDouble()) v.typeMismatch(QStringLiteral("a date (a number of seconds)"));
    return dateFromReferenceSeconds(v.raw().toDouble());
}

std::optional<QUuid> parseUuid(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // QUuid::fromString also takes other spellings, such as braces, so the pattern narrows the
    // input first.
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    return QUuid::fromString(text);
}

QString uuidText(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

QString newUuidText() { return uuidText(QUuid::createUuid()); }

QUuid Coder<QUuid>::decode(const Value& v) {
    const QString text = v.as<QString>();
    if (auto u = parseUuid(text)) return *u;
    v.fail(CodingError::Kind::dataCorrupted, QStringLiteral("Attempted to decode UUID from invalid UUID string."));
}

std::pair<QString, Value> decodeTagged(const Value& v, std::initializer_list<QString> cases) {
    const Object o = v.object();
    QString found;
    int count = 0;
    for (const QString& c : cases) {
        // containsKey counts a null payload as present, so {"a":null} selects "a" and leaves the
        // null to whoever decodes the payload.
        if (o.containsKey(c)) {
            found = c;
            ++count;
        }
    }
    // With cases "a" and "b", {"a":{},"x":1} gives "a", while {"a":{},"b":{}} and {"x":1} fail
    // with counts of 2 and 0.
    if (count != 1) v.fail(CodingError::Kind::typeMismatch, invalidNumberOfKeysMessage);
    return {found, o[found]};
}

QJsonObject encodeTagged(const QString& caseName, const QJsonValue& payload) {
    QJsonObject o;
    o.insert(caseName, payload);
    return o;
}

Result<QJsonValue, CodingError> parse(const QByteArray& bytes) {
    QJsonParseError error{};
    // A UTF-8 byte-order mark (some editors write one) is not part of the value.
    const QByteArrayView text = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    // QJsonDocument only takes objects and arrays at the top; wrap to accept any value.
    QByteArray wrapped = QByteArrayLiteral("[");
    wrapped.append(text).append("\n]");
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    // The size test catches input that is valid only because of the wrapping: "1,2" becomes an
    // array of two, and blank input an array of none.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::unexpected(CodingError(CodingError::Kind::dataCorrupted, {},
                                           QStringLiteral("The given data was not valid JSON.")));
    return doc.array().at(0);
}

QByteArray prettyPrinted(const QJsonValue& value) {
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
    // A scalar is written inside an array and its brackets are cut off: "[7]" becomes "7". The
    // compact form is used because it adds no white space that would upset the cut.
    QByteArray one = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return one.mid(1, one.size() - 2);
}

QByteArray compact(const QJsonValue& value) {
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    QByteArray one = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return one.mid(1, one.size() - 2);
}

QString temporaryFilePrefix(const QString& fileName) { return AtomicFile::temporaryFilePrefix(fileName); }

Result<void, WriteError> writeFileAtomically(const QString& path, const QByteArray& bytes, AtomicFile::Mode mode) {
    // The folder has to exist before the write. A failure here leaves errorNumber at 0, so
    // isNoSpace() is false for it.
    if (!AppPaths::makeOwnerOnlyPath(QFileInfo(path).absolutePath()))
        return std::unexpected(WriteError{path, QStringLiteral("the folder could not be created")});
    int errorNumber = 0;
    if (auto written = AtomicFile::write(path, bytes, mode, &errorNumber); !written)
        return std::unexpected(WriteError{path, written.error(), errorNumber});
    return {};
}

// Covers both a full disk and an exhausted quota; meaningful only for errors that carry a system
// error number.
bool WriteError::isNoSpace() const { return errorNumber == ENOSPC || errorNumber == EDQUOT; }

} // namespace Json
