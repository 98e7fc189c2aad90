#include "TaskIntegration/TaskFileEncoder.h"

#include "HaldenCore/Json/JsonCoding.h"

#include <QJsonArray>

namespace {
const QByteArray opening = QByteArrayLiteral("[\n");
const QByteArray separator = QByteArrayLiteral(",\n");
const QByteArray closing = QByteArrayLiteral("\n]\n");
} // namespace

QByteArray TaskFileEncoder::elementText(const QuorlinTask& task) {
    // The task inside a one-element array, so its indentation is that of an element of the whole list.
    const QByteArray one = Json::prettyPrinted(QJsonArray{task.toJson()});
    return one.mid(opening.size(), one.size() - opening.size() - closing.size());
}

QByteArray TaskFileEncoder::encode(const QList<QuorlinTask>& tasks) {
    if (tasks.isEmpty()) return Json::prettyPrinted(QJsonArray());
    if (m_kept.size() > 2 * tasks.size() + 64) m_kept.clear(); // a different list: start over
    qsizetype size = opening.size() + closing.size();
    for (const QuorlinTask& task : tasks) {
        auto kept = m_kept.find(task.id);
        // Every change takes a new revision; a task without one is encoded each time.
        if (kept == m_kept.end() || kept->revision != task.revision || task.revision == 0)
            kept = m_kept.insert(task.id, {task.revision, elementText(task)});
        size += kept->text.size() + separator.size();
    }
    QByteArray out;
    out.reserve(size);
    out += opening;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (i > 0) out += separator;
        out += m_kept.value(tasks[i].id).text;
    }
    out += closing;
    return out;
}
