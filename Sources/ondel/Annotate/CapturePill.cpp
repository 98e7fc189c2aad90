/*
 * Shows one capture's progress through three modes, recording, exporting and result, by hiding and
 * showing the same few widgets. Each mode ends its setup in place(), which sizes the pill,
 * positions it and makes it visible. One timer refreshes the time while recording; another closes
 * the pill after a result. The screen given for the recording is remembered, so the later modes
 * appear in the same spot.
 */
#include "ondel/Annotate/CapturePill.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace ondel {

namespace {

constexpr int bottomMargin = 58; // clear of the dictation pill
constexpr QColor background{28, 28, 30};

QString clockText(qint64 ms) {
    // Whole seconds, with minutes running on past the hour: 125000 ms gives "2:05" and 3725000 ms
    // gives "62:05".
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

CapturePill::CapturePill() {
    // No window manager places or stacks this window, so place() has to set its geometry and raise
    // it.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Annotate Capture"));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::ButtonText, Qt::white);
    colours.setColor(QPalette::Button, QColor(70, 70, 74));
    setPalette(colours);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    m_dot = new QLabel(QStringLiteral("●"));
    m_dot->setStyleSheet(QStringLiteral("color: rgb(255, 59, 48);"));
    m_text = new QLabel;
    m_progress = new QProgressBar;
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(160);
    m_show = new QPushButton(QStringLiteral("Show in File Manager"));
    m_show->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_dot);
    row->addWidget(m_text, 1);
    row->addWidget(m_progress);
    row->addWidget(m_show);
    connect(m_show, &QPushButton::clicked, this, [this] {
        // Both are read at the click, so the callback may be set after construction and the file
        // is that of the latest result.
        if (reveal) reveal(m_file);
    });

    m_clock.setInterval(250);
    connect(&m_clock, &QTimer::timeout, this, &CapturePill::tick);
    m_linger.setSingleShot(true);
    connect(&m_linger, &QTimer::timeout, this, &CapturePill::close);
}

void CapturePill::showRecording(const QRect& screen, const QString& hint) {
    m_mode = Mode::recording;
    m_screen = screen;
    m_hint = hint;
    // The timer of an earlier result would otherwise hide the pill in the middle of this
    // recording.
    m_linger.stop();
    m_elapsed.start();
    m_clock.start();
    m_hinting = true;
    m_dot->show();
    m_progress->hide();
    m_show->hide();
    tick();
    place();
}

void CapturePill::showExporting(double progress) {
    // Progress arrives repeatedly; the widgets are switched on the first report only, and later
    // ones just update the bar and text. A progress of 0.25 sets the bar to 250 of 1000 and the
    // text to 25 %.
    if (m_mode != Mode::exporting) {
        m_mode = Mode::exporting;
        m_clock.stop();
        m_dot->hide();
        m_show->hide();
        m_progress->show();
    }
    m_progress->setValue(int(std::clamp(progress, 0.0, 1.0) * 1000));
    m_text->setText(QStringLiteral("Making the annotated movie… %1 %").arg(int(progress * 100)));
    place();
}

void CapturePill::showResult(const QString& message, const QString& file, bool failed) {
    m_mode = Mode::result;
    m_file = file;
    m_clock.stop();
    m_progress->hide();
    m_dot->setVisible(failed);
    m_text->setText(message);
    m_show->setVisible(!file.isEmpty());
    place();
    // Starting a running timer restarts it, so a second result gets its full time.
    m_linger.start(resultMs);
}

void CapturePill::close() {
    // The clock must stop as well: a tick at the end of the hint calls place(), which would show
    // the pill again.
    m_clock.stop();
    m_linger.stop();
    hide();
}

void CapturePill::tick() {
    if (m_mode != Mode::recording) return;
    // The keys are shown for the first seconds; then the pill shrinks to the time, since it is in the recording too.
    const bool hinting = m_elapsed.elapsed() < hintMs;
    m_text->setText(hinting ? clockText(m_elapsed.elapsed()) + QStringLiteral("   ") + m_hint : clockText(m_elapsed.elapsed()));
    // The pill is laid out again only when the hint goes, not at each of the four ticks a second.
    if (hinting != m_hinting) {
        m_hinting = hinting;
        place();
    }
}

void CapturePill::place() {
    QRect screen = m_screen;
    // No recording has given a screen yet: the one under the pointer serves, or else the primary
    // one.
    if (screen.isEmpty()) {
        QScreen* under = QGuiApplication::screenAt(QCursor::pos());
        if (!under) under = QGuiApplication::primaryScreen();
        if (under) screen = under->availableGeometry();
    }
    adjustSize();
    // At least 10 pixels stay free on each side. On a 1920 by 1080 screen at the origin, a 400 by
    // 40 pill lands at (760, 982).
    const QSize size(std::min(sizeHint().width(), screen.width() - 20), sizeHint().height());
    setGeometry(QRect(QPoint(screen.x() + (screen.width() - size.width()) / 2,
                             screen.y() + screen.height() - bottomMargin - size.height()), size));
    show();
    raise();
}

void CapturePill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background);
}

} // namespace ondel
