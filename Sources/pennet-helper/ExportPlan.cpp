/*
 * Turns the bytes of a JSON plan into an ExportPlan, or into one message that names the first
 * fault and where it lies. Reading a file goes through three stages in order: the bytes are
 * fetched under a size limit, decoded field by field, then checked for ranges and time order.
 * Decoding uses small readers, one per JSON object, which return default values after a fault and
 * carry on, so the fault has to be tested before the result is used. Decoding alone settles
 * presence and type; the rules that rendering relies on are tested afterwards.
 */
#include "pennet-helper/ExportPlan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pennet {

namespace {

// Reads one object's keys; the first fault is kept with its path.
class Reader {
public:
    Reader(QJsonObject object, QString path) : m_object(std::move(object)), m_path(std::move(path)) {}

    // The key's full path for messages: "fps" at the root, where the path is empty, and
    // "ink.strokes[2].fadeAt" inside a nested object.
    QString at(const QString& key) const { return m_path.isEmpty() ? key : m_path + u'.' + key; }

    // An explicit null counts as missing. The empty result means the fault is already recorded, so
    // callers just return their default.
    std::optional<QJsonValue> required(const QString& key) {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) return fault(QStringLiteral("The plan has no \"%1\"").arg(at(key)));
        return v;
    }

    QString text(const QString& key) {
        const auto v = required(key);
        if (!v) return {};
        if (!v->isString()) {
            mistyped(key, QStringLiteral("a string"));
            return {};
        }
        return v->toString();
    }

    // Missing and null both give nullopt without a fault, but a value of another type is still a
    // fault: optional does not mean lenient.
    std::optional<QString> optionalText(const QString& key) {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        if (!v.isString()) {
            mistyped(key, QStringLiteral("a string"));
            return std::nullopt;
        }
        return v.toString();
    }

    double number(const QString& key) {
        const auto v = required(key);
        if (!v) return 0;
        if (!v->isDouble()) {
            mistyped(key, QStringLiteral("a number"));
            return 0;
        }
        return v->toDouble();
    }

    // Whole values pass however they are written, so 30 and 30.0 both give 30, while 29.97 is a
    // fault and gives 0.
    qint64 integer(const QString& key) {
        const auto v = required(key);
        if (!v) return 0;
        return wholeNumber(*v, at(key));
    }

    QList<double> numbers(const QString& key) {
        const auto v = required(key);
        if (!v) return {};
        return numberList(*v, at(key));
    }

    QJsonArray array(const QString& key) {
        const auto v = required(key);
        if (!v) return {};
        if (!v->isArray()) {
            mistyped(key, QStringLiteral("an array"));
            return {};
        }
        return v->toArray();
    }

    QJsonObject object(const QString& key) {
        const auto v = required(key);
        if (!v) return {};
        if (!v->isObject()) {
            mistyped(key, QStringLiteral("an object"));
            return {};
        }
        return v->toObject();
    }

    // Each element of an array of objects, read by `each` with its own path.
    template <class T> QList<T> objects(const QString& key, const std::function<T(Reader&)>& each) {
        QList<T> list;
        const QJsonArray items = array(key);
        // Stops at the first fault, including one recorded on this reader before the call, so a
        // broken plan may leave the list short.
        for (qsizetype i = 0; i < items.size() && !m_fault; ++i) {
            const QString path = QStringLiteral("%1[%2]").arg(at(key)).arg(i);
            if (!items.at(i).isObject()) {
                fault(QStringLiteral("The plan's \"%1\" must be an object").arg(path));
                break;
            }
            // The element gets its own reader, whose path grows from this one: "strokes[2]" under
            // "ink" becomes "ink.strokes[2]", and nested lists extend it further.
            Reader inner(items.at(i).toObject(), path);
            T value = each(inner);
            // The inner reader dies with this iteration, so its fault is copied outwards. Each
            // nesting level does the same, which is how a fault deep in the ink reaches the
            // outermost reader.
            if (inner.m_fault) {
                m_fault = inner.m_fault;
                break;
            }
            list.append(std::move(value));
        }
        return list;
    }

    QList<double> numberList(const QJsonValue& v, const QString& path) {
        QList<double> list;
        // A value that is not an array gives no items here, so the flag below has to start from
        // isArray() to tell it from a valid empty list.
        const QJsonArray items = v.toArray();
        bool numbers = v.isArray();
        for (const QJsonValue& item : items) {
            numbers = numbers && item.isDouble();
            list.append(item.toDouble());
        }
        // All or nothing: [1, "a"] gives a fault and an empty list, not a list with 0 in place of
        // the text.
        if (numbers) return list;
        fault(QStringLiteral("The plan's \"%1\" must be an array of numbers").arg(path));
        return {};
    }

    qint64 wholeNumber(const QJsonValue& v, const QString& path) {
        // The limit lies just under 2^63 (about 9.223e18), which keeps the cast to qint64 within
        // range.
        const double d = v.toDouble();
        // Qt reads every number as a double: an integer field takes whole values only.
        if (v.isDouble() && std::trunc(d) == d && std::abs(d) <= 9.2e18) return qint64(d);
        fault(QStringLiteral("The plan's \"%1\" must be a whole number").arg(path));
        return 0;
    }

    // Later faults are dropped, so the message names the earliest one in reading order. The empty
    // return value lets a caller record and return in one statement.
    std::optional<QJsonValue> fault(const QString& message) {
        if (!m_fault) m_fault = message;
        return std::nullopt;
    }
    void mistyped(const QString& key, const QString& kind) {
        fault(QStringLiteral("The plan's \"%1\" must be %2").arg(at(key), kind));
    }

    // Open to the outside because faults are handed from one reader to another, in objects() and
    // in decode().
    std::optional<QString> m_fault;

private:
    QJsonObject m_object;
    QString m_path;
};

ExportPlan::Ink readInk(Reader& r) {
    ExportPlan::Ink ink;
    ink.k = r.number(QStringLiteral("k"));
    ink.pinScale = r.number(QStringLiteral("pinScale"));
    ink.strokes = r.objects<ExportPlan::Stroke>(QStringLiteral("strokes"), [](Reader& s) {
        ExportPlan::Stroke stroke;
        stroke.snaps = s.objects<ExportPlan::Snap>(QStringLiteral("snaps"), [](Reader& n) {
            // Members are filled by position, and a braced list is evaluated left to right, so a
            // fault in "t" is reported before one in "poly".
            return ExportPlan::Snap{n.number(QStringLiteral("t")), n.numbers(QStringLiteral("poly"))};
        });
        stroke.fadeAt = s.number(QStringLiteral("fadeAt"));
        stroke.fadeMs = s.number(QStringLiteral("fadeMs"));
        return stroke;
    });
    ink.pins = r.objects<ExportPlan::Pin>(QStringLiteral("pins"), [](Reader& p) {
        ExportPlan::Pin pin;
        pin.x = p.number(QStringLiteral("x"));
        pin.y = p.number(QStringLiteral("y"));
        pin.n = p.integer(QStringLiteral("n"));
        pin.t = p.number(QStringLiteral("t"));
        pin.fadeAt = p.number(QStringLiteral("fadeAt"));
        pin.fadeMs = p.number(QStringLiteral("fadeMs"));
        return pin;
    });
    ink.lasers = r.objects<ExportPlan::Laser>(QStringLiteral("lasers"), [](Reader& l) {
        return ExportPlan::Laser{l.objects<ExportPlan::LaserFrame>(QStringLiteral("frames"), [](Reader& f) {
            return ExportPlan::LaserFrame{f.number(QStringLiteral("t")), f.numbers(QStringLiteral("pts"))};
        })};
    });
    ink.ripples = r.objects<ExportPlan::Ripple>(QStringLiteral("ripples"), [](Reader& p) {
        return ExportPlan::Ripple{p.number(QStringLiteral("x")), p.number(QStringLiteral("y")), p.number(QStringLiteral("t"))};
    });
    ink.trails = r.objects<ExportPlan::Trail>(QStringLiteral("trails"), [](Reader& p) {
        ExportPlan::Trail trail;
        trail.pts = p.numbers(QStringLiteral("pts"));
        trail.t = p.number(QStringLiteral("t"));
        trail.t1 = p.number(QStringLiteral("t1"));
        return trail;
    });
    return ink;
}

// Equal neighbouring times are in order, and so is a list with no elements or just one.
template <class T> bool inTimeOrder(const QList<T>& list, const std::function<double(const T&)>& time) {
    for (qsizetype i = 1; i < list.size(); ++i)
        if (time(list.at(i)) < time(list.at(i - 1))) return false;
    return true;
}

} // namespace

// A plan that decodes is not yet fit to render: the length of "crop", the ranges and the time
// order are tested in read() and check().
Result<ExportPlan> ExportPlan::decode(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return failure(QStringLiteral("The plan is not JSON: %1 at character %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject()) return failure(QStringLiteral("The plan is not a JSON object"));
    Reader r(document.object(), {});
    ExportPlan plan;
    plan.video = r.text(QStringLiteral("video"));
    plan.out = r.text(QStringLiteral("out"));
    plan.audio = r.optionalText(QStringLiteral("audio"));
    plan.audioStartMs = r.integer(QStringLiteral("audioStartMs"));
    plan.audioLengthMs = r.integer(QStringLiteral("audioLengthMs"));
    plan.width = r.integer(QStringLiteral("width"));
    plan.height = r.integer(QStringLiteral("height"));
    plan.fps = r.integer(QStringLiteral("fps"));
    plan.codec = r.text(QStringLiteral("codec"));
    plan.durationMs = r.integer(QStringLiteral("durationMs"));
    plan.crop = r.numbers(QStringLiteral("crop"));
    // Taken straight from the document because the key is optional, whereas the reader's array()
    // would report a missing one as a fault.
    const QJsonValue camera = document.object().value(QStringLiteral("camera"));
    if (!camera.isUndefined() && !camera.isNull()) {
        if (!camera.isArray()) r.fault(QStringLiteral("The plan's \"camera\" must be an array of arrays of numbers"));
        const QJsonArray keys = camera.toArray();
        for (qsizetype i = 0; i < keys.size() && !r.m_fault; ++i)
            plan.camera.append(r.numberList(keys.at(i), QStringLiteral("camera[%1]").arg(i)));
    }
    // If "ink" is missing or no object, the fault lands in the outer reader and this one holds an
    // empty object. The test below then skips it.
    Reader ink(r.object(QStringLiteral("ink")), QStringLiteral("ink"));
    if (!r.m_fault) {
        plan.ink = readInk(ink);
        if (ink.m_fault) r.m_fault = ink.m_fault;
    }
    // The one place where faults turn into a failure; until here the plan may hold defaults from
    // fields that could not be read.
    if (r.m_fault) return failure(*r.m_fault);
    return plan;
}

namespace {

// The plan file's bytes. Opened without blocking and checked on the open descriptor, so a pipe, a device or a
// file that grows while it is read is refused instead of being read without end.
Result<QByteArray> planBytes(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return failure(qt_error_string(errno));
    QFile file;
    // Once this succeeds the QFile owns the descriptor and closes it on every later return. If it
    // fails, the descriptor has to be closed by hand.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return failure(file.errorString());
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return failure(qt_error_string(errno));
    if (!S_ISREG(info.st_mode)) return failure(QStringLiteral("The plan is not a regular file"));
    const QString tooLarge = QStringLiteral("The plan is larger than %1 MiB").arg(ExportPlan::largestFile / (1024 * 1024));
    if (info.st_size > ExportPlan::largestFile) return failure(tooLarge);
    // Asks for one byte more than allowed: a file that grew after its size was taken shows up as
    // too large instead of being cut off silently.
    QByteArray bytes = file.read(ExportPlan::largestFile + 1);
    // A failed read can look like a short or empty file, so the error state is tested before the
    // bytes are used.
    if (file.error() != QFileDevice::NoError) return failure(file.errorString());
    if (bytes.size() > ExportPlan::largestFile) return failure(tooLarge);
    return bytes;
}

} // namespace

Result<ExportPlan> ExportPlan::read(const QString& path) {
    const auto bytes = planBytes(path);
    if (!bytes) return std::unexpected(bytes.error());
    auto plan = decode(*bytes);
    if (!plan) return plan;
    // Tested here and not in check(), so a plan that reaches check() by another way has not had
    // its crop's length verified.
    if (plan->crop.size() != 4) return failure(QStringLiteral("The plan has no crop"));
    if (auto fine = plan->check(); !fine) return std::unexpected(fine.error());
    return plan;
}

Result<> ExportPlan::check() const {
    if (fps < 1 || fps > 1000) return failure(QStringLiteral("The plan's fps must be between 1 and 1000"));
    // Even sides let 4:2:0 chroma cover the picture in whole 2 × 2 blocks. Zero and negative even
    // numbers pass the remainder test, hence the lower bound.
    if (width < 2 || height < 2 || width % 2 || height % 2)
        return failure(QStringLiteral("The plan's width and height must be positive even numbers"));
    for (qsizetype i = 0; i < camera.size(); ++i)
        if (camera.at(i).size() < 5) return failure(QStringLiteral("The plan's camera keyframe %1 has fewer than five numbers").arg(i));
    // The first number of a keyframe is its time, leaving four for the rectangle. The lengths were
    // tested above, so value(0) does not fall back to its default here.
    if (!inTimeOrder<QList<double>>(camera, [](const QList<double>& k) { return k.value(0); }))
        return failure(QStringLiteral("The plan's camera keyframes are not in time order"));
    // ExportInk::shownAt finds an element by binary search, which gives wrong answers on an
    // unordered list. With equal times, such as 0, 40, 40, it settles on the last.
    for (qsizetype i = 0; i < ink.strokes.size(); ++i)
        if (!inTimeOrder<Snap>(ink.strokes.at(i).snaps, [](const Snap& s) { return s.t; }))
            return failure(QStringLiteral("The plan's snaps of ink.strokes[%1] are not in time order").arg(i));
    for (qsizetype i = 0; i < ink.lasers.size(); ++i)
        if (!inTimeOrder<LaserFrame>(ink.lasers.at(i).frames, [](const LaserFrame& f) { return f.t; }))
            return failure(QStringLiteral("The plan's frames of ink.lasers[%1] are not in time order").arg(i));
    return {};
}

} // namespace pennet
