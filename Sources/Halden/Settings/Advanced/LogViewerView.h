#pragma once

#include "Halden/Settings/Advanced/LogEntry.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class LogEntryListModel;
class LogSource;
class Pasteboard;
class QListView;
class QNLabel;
class QNSegmentedControl;
class QNSpinner;
class QVariantAnimation;

// A small bordered toolbar button: an optional symbol and an optional label; as a toggle it shows its state
// filled (in `onTint` when given, else the accent).
class LogToolbarButton : public QNButton {
    Q_OBJECT
public:
    LogToolbarButton(const QString& symbol, const QString& label, const QString& tooltip, bool checkable,
                     std::optional<QNColorToken> onTint = std::nullopt, QWidget* parent = nullptr);
    QString symbol() const { return m_symbol; }
    // The colour the symbol and label are drawn in now.
    QColor foregroundColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    std::optional<QNColorToken> m_onTint;
};

// Quorlin's own log inside the settings window: the history of a chosen range (read on a worker), optionally
// followed live (at most the newest 500 entries), filtered to all of Quorlin, window management or errors, and
// copied to the clipboard. It starts afresh each time it is shown and stops following when hidden.
class LogViewerView : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        std::shared_ptr<LogSource> source;       // none: Quorlin's log file
        std::shared_ptr<Pasteboard> pasteboard; // none: the registry's
        std::function<QDateTime()> now;         // none: the clock
    };

    static constexpr int liveLimit = 500;
    static constexpr qreal logAreaHeight = 300;
    static inline const QString emptyText = QStringLiteral("No log entries for the selected filter and time range.");

    explicit LogViewerView(QWidget* parent = nullptr);
    explicit LogViewerView(Environment environment, QWidget* parent = nullptr);
    ~LogViewerView() override;

    const QList<LogEntry>& entries() const;
    LogFilter filter() const { return m_filter; }
    LogTimeRange timeRange() const { return m_range; }
    bool isLoading() const { return m_isLoading; }
    bool isLive() const { return m_isLive; }
    bool isFollowing() const { return m_follower != nullptr; }
    bool autoScroll() const { return m_autoScroll; }

    // As the controls do.
    void setFilter(LogFilter filter);
    void setTimeRange(LogTimeRange range);
    void setLive(bool live);
    void setAutoScroll(bool on);
    void refresh();
    void clear();
    void copyEntries();

    QNSegmentedControl* filterControl() const { return m_filterControl; }
    QNSegmentedControl* rangeControl() const { return m_rangeControl; }
    QNSpinner* spinner() const { return m_spinner; }
    QNLabel* countLabel() const { return m_count; }
    LogToolbarButton* liveButton() const { return m_live; }
    LogToolbarButton* autoScrollButton() const { return m_autoScrollButton; }
    LogToolbarButton* refreshButton() const { return m_refresh; }
    LogToolbarButton* clearButton() const { return m_clear; }
    LogToolbarButton* copyButton() const { return m_copy; }
    QListView* list() const { return m_list; }
    QNLabel* placeholder() const { return m_placeholder; }

Q_SIGNALS:
    void entriesChanged();
    void loadingChanged(bool loading);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildLogArea();
    QDateTime now() const;
    void loadHistory();
    void startStream();
    void stopStream();
    void refreshStep();
    void appendStreamed(const QStringList& lines);
    void resetToInitialState();
    void setLoading(bool loading);
    void entriesReplaced(qsizetype previousCount);
    void updateChrome();
    void scrollToNewest();
    void copySelection();

    Environment m_environment;
    LogEntryListModel* m_model;
    LogFilter m_filter = LogFilter::all;
    LogTimeRange m_range = LogTimeRange::fiveMin;
    bool m_isLoading = false;
    bool m_isLive = false;
    bool m_autoScroll = true;
    bool m_hasBeenShown = false;
    bool m_followBottom = true;
    std::unique_ptr<QObject> m_follower;
    QNSegmentedControl* m_filterControl = nullptr;
    QNSegmentedControl* m_rangeControl = nullptr;
    QNSpinner* m_spinner = nullptr;
    QNLabel* m_count = nullptr;
    LogToolbarButton* m_live = nullptr;
    LogToolbarButton* m_autoScrollButton = nullptr;
    LogToolbarButton* m_refresh = nullptr;
    LogToolbarButton* m_clear = nullptr;
    LogToolbarButton* m_copy = nullptr;
    QListView* m_list = nullptr;
    QNLabel* m_placeholder = nullptr;
    QVariantAnimation* m_scroll = nullptr;
};
