#pragma once

#include "VododoziZer/DrawnMark.h"
#include "VododoziZer/Protocol.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <optional>

namespace VododoziZer {

enum class Tool { navigate, arrow, text, rect };

QString rawValue(Tool tool);
std::optional<Tool> toolFromRawValue(const QString& raw);

// One frozen view of a window: the marks of `route` are drawn on it.
struct Screen {
    QString route;
    QString title;
    QSizeF size;  // points of the captured window
    QImage image; // null: captured without a picture
    qreal scale = 1; // pixels of `image` per point
};

// The editing state of one feedback: tool, colour, note, screens and their marks, selection, the mark being drawn,
// the text being typed, send panel, close question, status, notice and the undo history. Main thread only.
// Every setter notifies through `changed` only when the value differs; `screen` and `screens` always notify.
class FeedbackSession : public QObject {
    Q_OBJECT
public:
    enum class Property {
        tool, color, note, model, followUpOf, config, configError, screen, screens, marks, order, selection, draft,
        editing, panelOpen, closeAsk, status, notice, sendIdentity,
    };
    Q_ENUM(Property)

    struct TextEdit {
        QPointF at;
        QString text;
        std::optional<QString> markId; // the text mark being changed; none for a new text
        bool operator==(const TextEdit& other) const {
            return at.x() == other.at.x() && at.y() == other.at.y() && text == other.text && markId == other.markId;
        }
    };

    struct Status {
        enum class Kind { error, sending, sent };
        Kind kind = Kind::sending;
        QString message; // for `error`
        static Status error(QString message) { return {Kind::error, std::move(message)}; }
        static Status sending() { return {Kind::sending, {}}; }
        static Status sent() { return {Kind::sent, {}}; }
        bool operator==(const Status& other) const {
            return kind == other.kind && (kind != Kind::error || message == other.message);
        }
    };

    using Marks = QMap<QString, QList<DrawnMark>>;
    using Clock = std::function<qint64()>; // seconds since 1970
    using ScreenshotFunction = std::function<std::optional<QString>(const Screen&, const QList<DrawnMark>&)>;

    explicit FeedbackSession(TextMeasure measure = systemTextMeasure(), Clock clock = {}, QObject* parent = nullptr);

    Tool tool() const { return m_tool; }
    void setTool(Tool tool);
    MarkColor color() const { return m_color; }
    void setColor(MarkColor color);
    QString note() const { return m_note; }
    void setNote(const QString& note);
    std::optional<QString> model() const { return m_model; }
    void setModel(const std::optional<QString>& model);
    std::optional<qint64> followUpOf() const { return m_followUpOf; }
    void setFollowUpOf(std::optional<qint64> pr);
    const std::optional<ClientConfig>& config() const { return m_config; }
    void setConfig(const std::optional<ClientConfig>& config);
    std::optional<QString> configError() const { return m_configError; }
    void setConfigError(const std::optional<QString>& error);
    const std::optional<Screen>& screen() const { return m_screen; }
    void setScreen(const std::optional<Screen>& screen);
    const QMap<QString, Screen>& screens() const { return m_screens; }
    void setScreens(const QMap<QString, Screen>& screens);
    const Marks& marks() const { return m_marks; }
    void setMarks(const Marks& marks);
    const QStringList& order() const { return m_order; }
    void setOrder(const QStringList& order);
    std::optional<QString> selection() const { return m_selection; }
    void setSelection(const std::optional<QString>& id);
    const std::optional<DrawnMark>& draft() const { return m_draft; }
    void setDraft(const std::optional<DrawnMark>& draft);
    const std::optional<TextEdit>& editing() const { return m_editing; }
    void setEditing(const std::optional<TextEdit>& editing);
    bool panelOpen() const { return m_panelOpen; }
    void setPanelOpen(bool open);
    bool closeAsk() const { return m_closeAsk; }
    void setCloseAsk(bool ask);
    const std::optional<Status>& status() const { return m_status; }
    void setStatus(const std::optional<Status>& status);
    std::optional<QString> notice() const { return m_notice; }
    void setNotice(const std::optional<QString>& notice);
    qint64 sendIdentity() const { return m_sendIdentity; }
    void setSendIdentity(qint64 identity);

    // Empties the session for a new feedback; tool, colour, model, configuration and the id counter stay.
    void clear();
    // Makes `screen` current and records it under its route; clears the selection. Marks stay.
    void freeze(const Screen& screen);
    // Applies `change` to the current screen's marks as one undoable step (none when nothing changed).
    void edit(const std::function<void(QList<DrawnMark>&)>& change);
    void undo();
    void redo();
    bool canUndo() const { return !m_undoStack.isEmpty(); }
    bool canRedo() const { return !m_redoStack.isEmpty(); }
    void deleteSelection();
    // "m<seconds>-<n>"; the counter never resets.
    QString newId();

    QList<DrawnMark> currentMarks() const;
    QStringList markedRoutes() const;
    qint64 totalMarks() const;
    bool isEmpty() const;
    // The selected mark's first handle within 13 points of `point`.
    std::optional<DrawnMark::Handle> handle(QPointF point) const;
    // The topmost mark of the current screen under `point`.
    std::optional<DrawnMark> mark(QPointF point) const;
    // The wire pages: the first 30 marked routes with a screen, each with its first 100 marks that have anchors.
    QList<FeedbackPage> pages(const ScreenshotFunction& screenshot) const;

    const TextMeasure& textMeasure() const { return m_measure; }

Q_SIGNALS:
    void changed(VododoziZer::FeedbackSession::Property property);

private:
    template <class T> void assign(T& field, const T& value, Property property);

    TextMeasure m_measure;
    Clock m_clock;
    Tool m_tool = Tool::arrow;
    MarkColor m_color = MarkColor::red;
    QString m_note;
    std::optional<QString> m_model;
    std::optional<qint64> m_followUpOf;
    std::optional<ClientConfig> m_config;
    std::optional<QString> m_configError;
    std::optional<Screen> m_screen;
    QMap<QString, Screen> m_screens;
    Marks m_marks;
    QStringList m_order;
    std::optional<QString> m_selection;
    std::optional<DrawnMark> m_draft;
    std::optional<TextEdit> m_editing;
    bool m_panelOpen = false;
    bool m_closeAsk = false;
    std::optional<Status> m_status;
    std::optional<QString> m_notice;
    qint64 m_sendIdentity = 0;
    // Whole snapshots of `marks`; the maps and lists are implicitly shared, so a step costs one route's list.
    QList<Marks> m_undoStack;
    QList<Marks> m_redoStack;
    qint64 m_nextId = 1;
};

} // namespace VododoziZer
