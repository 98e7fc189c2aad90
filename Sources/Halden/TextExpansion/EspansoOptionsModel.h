#pragma once

#include "Halden/TextExpansion/FirstWriteBackup.h"
#include "Halden/TextExpansion/SerialJobs.h"

#include "Halden/TextExpansion/EspansoStatus.h"
#include "HaldenCore/Keyboard/EspansoSettingsDocument.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

class EspansoRuntime;

// What the "Expansion Options" card holds and does: Espanso's toggle key, backend, undo with Backspace and
// clipboard preserving, read from and written to config/default.yml one line at a time, with one backup before
// the card's first write and a status that says whether Espanso took the change. Main thread.
class EspansoOptionsModel : public QObject {
    Q_OBJECT
public:
    explicit EspansoOptionsModel(EspansoRuntime& runtime, QObject* parent = nullptr);

    static const QStringList& toggleKeys(); // the 13 choices
    static const QStringList& backends();   // "Auto", "Clipboard", "Inject"
    static QString toggleKeyTitle(const QString& value);

    const std::optional<EspansoSettingsDocument>& document() const { return m_document; }
    // The choices a picker lists: the fixed ones, plus the file's own value when it is none of them.
    QStringList toggleKeyChoices() const;
    QStringList backendChoices() const;
    // "Couldn't read <path>" while the file could not be read (none with a document or without a set-up).
    std::optional<QString> readProblem() const;
    std::optional<QString> settingsFile() const;

    // The card came on screen; it reads again whenever the set-up changes or an apply finishes.
    void appear();
    void loadDocument();
    // A control reported a value; a value equal to the shown one writes nothing.
    void choose(EspansoSettingsDocument::Key key, const QString& value);
    void chooseBool(EspansoSettingsDocument::Key key, bool value);

    const std::optional<EspansoStatus>& status() const { return m_status.status; }
    bool isIdle() const { return m_jobs.isIdle(); }

Q_SIGNALS:
    void changed();

private:
    using Done = SerialJobs::Done;
    using Job = SerialJobs::Job;
    void enqueue(Job job) { m_jobs.enqueue(std::move(job)); }
    void reloadDocument(Done done);
    void save(EspansoSettingsDocument::Key key, const QString& value, Done done);
    void confirm();
    QString shownValue(EspansoSettingsDocument::Key key) const;

    EspansoRuntime& m_runtime;
    bool m_appeared = false;
    std::optional<EspansoSettingsDocument> m_document;
    EspansoStatusSlot m_status;
    FirstWriteBackup m_backup{this};
    SerialJobs m_jobs{this, [this] { Q_EMIT changed(); }};
};
