/*
 * Stands in for a feedback overlay in tests. Calls are recorded in a log that the test owns, and
 * attach and capture take their answers from that same log, so a test sets the answers first and
 * reads the counters afterwards.
 */
#pragma once

#include "VododoziZer/FeedbackOverlay.h"

#include <QImage>

// An overlay that records what the controller asks of it and captures a fixed screen.
struct FakeOverlayLog {
    int attaches = 0, detaches = 0, captures = 0;
    bool attachSucceeds = true;
    QString route = QStringLiteral("Settings");
    QImage image; // given to captures that ask for one
    QList<bool> imageFlags;
    std::optional<bool> interactive;
    int toolbarFocus = 0;
};

class FakeOverlay : public VododoziZer::FeedbackOverlay {
public:
    explicit FakeOverlay(FakeOverlayLog& log) : m_log(log) {}
    bool attach() override {
        ++m_log.attaches;
        return m_log.attachSucceeds;
    }
    void detach() override { ++m_log.detaches; }
    std::optional<Capture> capture(const std::optional<QString>& route, bool image) override {
        ++m_log.captures;
        m_log.imageFlags.append(image);
        // A passed route fills just the first field: "Home" gives "Home", then the log's
        // "Settings".
        return Capture{VododoziZer::Screen{route.value_or(m_log.route), m_log.route, {800, 600}, image ? m_log.image : QImage(), 1},
                       nullptr};
    }
    void setCanvasInteractive(bool interactive) override { m_log.interactive = interactive; }
    void focusToolbar() override { ++m_log.toolbarFocus; }

private:
    // A reference, so the log must outlive the overlay.
    FakeOverlayLog& m_log;
};
