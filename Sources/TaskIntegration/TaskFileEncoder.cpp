/*
 * Builds the file by joining stored task texts between fixed brackets and separators. encode()
 * walks the order twice: first through textOf(), which refreshes m_kept and gives the size, then
 * to append the texts.
 */
#include "TaskIntegration/TaskFileEncoder.h"

#include "HaldenCore/Json/JsonCoding.h"

#include <QJsonArray>

namespace {
// These pieces must match what Json::prettyPrinted puts around and between elements: elementText()
// cuts by their lengths, two bytes in front and three behind.
const QByteArray opening = QByteArrayLiteral("[\n");
const QByteArray separator = QByteArrayLiteral(",\n");
const QByteArray closing = QByteArrayLiteral("\n]\n");
} // namespace

QByteArray TaskFileEncoder::elementText(const QuorlinTask& task) {
    // The task inside a one-element array, so its indentation is that of an element of the whole list.
    const QByteArray one = Json::prettyPrinted(QJsonArray{task.toJson()});
    return one.mid(opening.size(), one.size() - opening.size() - closing.size());
}

const QByteArray& TaskFileEncoder::textOf(const Entry& entry, const QuorlinTask* task) {
    auto kept = m_kept.find(entry.id);
    // Encodes only when a copy of the task came along and its revision differs from the stored
    // one.
    if (task && (kept == m_kept.end() || kept->revision != entry.revision))
        kept = m_kept.insert(entry.id, {entry.revision, elementText(*task)});
    static const QByteArray none;
    return kept == m_kept.end() ? none : kept->text;
}

QByteArray TaskFileEncoder::encode(const Snapshot& snapshot) {
    // Joining the pieces with no element would leave a blank line between the brackets.
    if (snapshot.order.isEmpty()) return Json::prettyPrinted(QJsonArray());
    qsizetype size = opening.size() + closing.size();
    for (const Entry& entry : snapshot.order) {
        const auto changed = snapshot.changed.constFind(entry.id);
        // Counts one separator more than is written, so the reservation covers the whole output.
        size += textOf(entry, changed == snapshot.changed.cend() ? nullptr : &*changed).size() + separator.size();
    }
    QByteArray out;
    out.reserve(size);
    out += opening;
    for (qsizetype i = 0; i < snapshot.order.size(); ++i) {
        if (i > 0) out += separator;
        out += m_kept.value(snapshot.order[i].id).text;
    }
    out += closing;
    return out;
}
