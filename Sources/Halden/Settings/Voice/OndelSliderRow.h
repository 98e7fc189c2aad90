#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QNSettingsSlider;

// A percentage slider (steps of 0.05) whose value is sent 0.35 s after the last movement; a newer movement
// replaces the waiting one, and hiding or destroying the row drops it.
class OndelSliderRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int commitDelayMs = 350;

    OndelSliderRow(const std::optional<QString>& icon, const QString& title, const std::optional<QString>& subtitle,
                   double lower, double upper, double value, std::function<void(double)> commit,
                   QWidget* parent = nullptr);

    QNSettingsSlider* slider() const { return m_slider; }
    double value() const;
    bool isCommitPending() const { return m_pending.isActive(); }
    // What a movement of the slider to `raw` does.
    void move(double raw);
    // Shows `value` as the start value again and drops a waiting commit.
    void reset(double value);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QNSettingsSlider* m_slider;
    std::function<void(double)> m_commit;
    QTimer m_pending;
};
