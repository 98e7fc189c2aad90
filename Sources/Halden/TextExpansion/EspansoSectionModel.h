#pragma once

#include "Halden/TextExpansion/FirstWriteBackup.h"
#include "Halden/TextExpansion/SerialJobs.h"

#include "Halden/TextExpansion/EspansoStatus.h"
#include "HaldenCore/Keyboard/EspansoMatchDocument.h"

#include <QObject>
#include <QUuid>

#include <deque>
#include <functional>
#include <optional>

class EspansoRuntime;
class QTimer;

// What the Text Replacements section holds and does, without its widgets: the match file's document, the
// searchable list, the one replacement being edited, the serial file work with its guarded writes, and the status
// line. Main thread; file reads and writes run on the thread pool.
class EspansoSectionModel : public QObject {
    Q_OBJECT
public:
    // The replacement open in the editor.
    struct Draft {
        QUuid id;
        bool isNew = false;
        QString trigger;
        QString replacement;
        bool wholeWord = false;
        std::optional<QString> savedTrigger;
        std::optional<EspansoMatch> baseline;
        bool operator==(const Draft&) const = default;
    };

    explicit EspansoSectionModel(EspansoRuntime& runtime, QObject* parent = nullptr);

    // Content shown (the Text Replacements tab chosen) or hidden.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    // The list.
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    bool isListExpanded() const { return m_listExpanded; }
    void toggleListExpanded();
    static constexpr int maxVisibleItems = 10;
    QList<EspansoMatchItem> filteredItems() const;
    QList<EspansoMatchItem> visibleItems() const;
    std::optional<QString> countLine() const;      // none without a document
    std::optional<QString> showMoreTitle() const;  // none when everything fits
    bool canAdd() const { return m_document.has_value(); }
    // The word-boundary value a row shows: the open editor's when it edits that replacement.
    bool shownWholeWord(const EspansoMatch& match) const;

    // Loading and the file.
    const std::optional<EspansoMatchDocument>& document() const { return m_document; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    std::optional<QString> matchesFile() const;
    void loadDocument();

    // The editor.
    const std::optional<Draft>& draft() const { return m_draft; }
    std::optional<QString> draftError() const;
    void setDraftTrigger(const QString& text);
    void setDraftReplacement(const QString& text);
    void setDraftWholeWord(bool on);
    void beginAdding();
    void beginEditing(const EspansoMatch& match);
    void finishEditing();

    // Row actions.
    void remove(const EspansoMatch& match);
    void setWholeWord(bool on, const EspansoMatch& match);

    const std::optional<EspansoStatus>& status() const { return m_status.status; }
    // Whether every job enqueued so far has finished.
    bool isIdle() const { return m_jobs.isIdle(); }

Q_SIGNALS:
    void changed();

private:
    using Done = SerialJobs::Done;
    using Job = SerialJobs::Job;
    void enqueue(Job job) { m_jobs.enqueue(std::move(job)); }

    void reloadDocument(Done done);
    void apply(const EspansoMatchDocument& document);
    void write(const EspansoMatchDocument& updated, const EspansoMatchDocument& old,
               std::function<void(std::optional<EspansoMatchError>)> then, Done skipped);
    void saveDraft(std::function<void(bool)> then);
    void fail(const EspansoMatchError& error, Done done);
    void report(const QString& text, bool isError);
    void confirm(const std::optional<QString>& savedTrigger);
    void notify() { Q_EMIT changed(); }

    EspansoRuntime& m_runtime;
    bool m_shown = false;
    QString m_searchText;
    bool m_listExpanded = false;
    std::optional<EspansoMatchDocument> m_document;
    std::optional<QString> m_loadError;
    std::optional<Draft> m_draft;
    EspansoStatusSlot m_status;
    FirstWriteBackup m_backup{this};
    SerialJobs m_jobs{this, [this] { notify(); }};
    QTimer* m_statusTimer = nullptr; // refreshes Espanso's status every 3 s while shown
};
