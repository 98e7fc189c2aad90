#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QWidget;

// The row a pane marks after a jump from a search result: set by `highlight`, cleared 2.5 s later unless a
// later call replaced it. Main thread only.
class SettingsHighlightState : public QObject {
    Q_OBJECT
public:
    static constexpr int clearDelayMs = 2500;

    explicit SettingsHighlightState(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<QString>& targetId() const { return m_targetId; }
    void highlight(const QString& id);

    // The state placed into `view`'s environment, found from it or its nearest ancestor.
    static SettingsHighlightState* from(const QWidget* view);
    static void install(QWidget* view, SettingsHighlightState* state);

Q_SIGNALS:
    void targetIdChanged(const std::optional<QString>& targetId);

private:
    void setTargetId(const std::optional<QString>& id);

    std::optional<QString> m_targetId;
};
