/*
 * Shows the open pull requests as rows and carries out the user's choice on each. Config, items,
 * error, loading and busy state live in members, and sync() redraws the page from them, so a step
 * changes the members first and then calls sync(). The first show starts load(), which fetches the
 * config, then the list, then reports the new entries as seen. Accept and reject go through
 * confirm() and act(), and a success ends in another load(). The client answers through callbacks,
 * which hold the page weakly because it may be gone by then.
 */
#include "VododoziZer/ReviewList.h"

#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "HaldenCore/UI/Theme/QNTheme.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"
#include "VododoziZer/Controller.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace VododoziZer {

namespace {

// A bordered button of the review rows; the prominent one is filled with the accent, the destructive one red.
class ReviewButton : public QAbstractButton {
public:
    enum class Look { bordered, prominent, destructive };
    ReviewButton(const QString& text, Look look) : m_look(look) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFont(QNFonts::system(12, QFont::Medium));
        setFixedHeight(26);
    }
    // The text's width plus 12 pixels on either side; makeRow() fixes the button's width from it.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 24, 26}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Set before anything is drawn, so fill, outline and label all fade together.
        if (!isEnabled()) p.setOpacity(0.4);
        const QColor accent = QNColors::accent.resolve(this);
        QPainterPath path;
        // The outline is centred on its path; half a pixel of inset keeps its full width inside
        // the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        QColor label = QNColors::text.resolve(this);
        if (m_look == Look::prominent) {
            p.fillPath(path, isDown() ? accent.darker(115) : accent);
            label = Qt::white;
        } else {
            p.fillPath(path, QNColors::surface.resolve(this));
            p.strokePath(path, QPen(QNColors::glassBorder.resolve(this), 1));
            if (m_look == Look::destructive) label = QNSystemColors::red.resolve(this);
        }
        p.setPen(label);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    Look m_look;
};

// The filled blue dot of a pull request that was new when the list loaded.
class NewDot : public QWidget {
public:
    NewDot() {
        setFixedSize(7, 7);
        setAccessibleName(QStringLiteral("new"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QNSystemColors::blue.resolve(this));
        p.drawEllipse(rect());
    }
};

QLabel* linkLabel(const QString& text, const QUrl& url, const std::function<void(const QUrl&)>& open, const QWidget* view) {
    // Fixed into the markup here, so a changed accent reaches the link when sync() next rebuilds
    // the row.
    const QString colour = QNColors::accent.resolve(view).name();
    // One arg() call fills all three places at once. Chained calls would search the inserted
    // address again and could take an encoded space, "%20", for a placeholder.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:%3; text-decoration:none\">%2</a>")
                                .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped(), colour));
    link->setFont(QNFonts::system(12));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With external links on, QLabel would open the address itself and not emit linkActivated, so
    // `open` would not run.
    link->setOpenExternalLinks(false);
    // Captures a copy of `open`, since the reference ends with this call and the label lives on.
    QObject::connect(link, &QLabel::linkActivated, link, [open](const QString& href) { open(QUrl(href)); });
    return link;
}

} // namespace

FeedbackReviewList::FeedbackReviewList(FeedbackClient client, PRURL prURL, QWidget* parent)
    : QWidget(parent), m_client(std::move(client)), m_prURL(std::move(prURL)) {
    presentFollowUp = [](qint64 pr) { FeedbackController::shared().present(pr); };
    // The workspace is looked up at the click, not here, so one registered after this page was
    // built is still used.
    openURL = [](const QUrl& url) {
        if (auto workspace = PlatformRegistry::shared().get<Workspace>()) workspace->open(url);
        else QDesktopServices::openUrl(url);
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    m_title = new QNLabel(QString(), QNFonts::system(15, QFont::DemiBold), QNColors::text);
    header->addWidget(m_title);
    header->addStretch(1);
    auto* reload = new QNSymbolButton(QStringLiteral("arrow.clockwise"), 13, QNColors::text);
    connect(reload, &QAbstractButton::clicked, this, [this] { load(); });
    m_reload = reload;
    header->addWidget(reload);
    column->addLayout(header);
    m_errorLabel = new QNLabel(QString(), QNFonts::system(12), QNSystemColors::red);
    m_errorLabel->setWordWrap(true);
    column->addWidget(m_errorLabel);
    m_message = new QNLabel(QString(), QNFonts::system(12), QNColors::textMuted);
    column->addWidget(m_message);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(14);
    column->addLayout(m_rowsLayout);
    column->addStretch(1);
    // Needs all the widgets above. With nothing loaded yet it sets the title and hides both
    // message labels.
    sync();
}

// Until a config has arrived there is no locale from it to pass, so the page's language may change
// once load() has stored one.
const Strings& FeedbackReviewList::strings() const {
    return Strings::choose(std::nullopt, m_config ? std::optional(m_config->locale) : std::nullopt, systemFeedbackLocale());
}

QColor FeedbackReviewList::stateColor(const QString& status, const QWidget* view) {
    if (status == QLatin1String("ready")) return QNSystemColors::green.resolve(view);
    if (status == QLatin1String("failed") || status == QLatin1String("needs-human")) return QNSystemColors::red.resolve(view);
    return QNSystemColors::orange.resolve(view);
}

void FeedbackReviewList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_loadedOnce) return;
    // Later shows keep the rows as they are; fresh data then comes from the reload button or a
    // finished accept or reject.
    m_loadedOnce = true;
    load();
}

void FeedbackReviewList::load(std::function<void()> done) {
    m_loading = true;
    // Disables the reload button for the length of the load; rows and an earlier error stay in
    // view meanwhile.
    sync();
    QPointer<FeedbackReviewList> self(this);
    // The common exit of all paths below. It touches the page if that still exists, but runs
    // `done` either way, so a caller waiting on it is not left hanging; `done` itself may be
    // empty.
    auto finish = [self, done] {
        if (self) {
            self->m_loading = false;
            self->sync();
        }
        if (done) done();
    };
    m_client.config([self, finish](Result<ClientConfig, FeedbackError> config) {
        if (!self) return finish();
        if (!config) {
            self->m_error = config.error().description();
            return finish();
        }
        self->m_config = *config;
        // Without the right to review, the list is not requested, and sync() shows the needsReview
        // text.
        if (!config->can.review) return finish();
        // Puts the page into the config's language while the list is still on its way.
        self->sync();
        self->m_client.openPRs([self, finish](Result<QList<OpenPR>, FeedbackError> prs) {
            if (!self) return finish();
            if (!prs) {
                self->m_error = prs.error().description();
                return finish();
            }
            QList<qint64> unseen;
            // Kept apart from the items because the entries are reported as seen right after this.
            // The dots come from this set and stay until the next list arrives.
            self->m_newOnLoad.clear();
            for (const OpenPR& pr : *prs)
                if (pr.unseen) {
                    self->m_newOnLoad.insert(pr.pr);
                    unseen.append(pr.pr);
                }
            self->m_items = *prs;
            self->m_error.reset();
            // Rows appear before the seen reports go out. The loading flag stays set until the
            // last report is answered, so `done` and the reload button wait for those too.
            self->sync();
            self->markSeen(unseen, finish);
        });
    });
}

// One after the other; a failure is not shown and does not stop the others.
void FeedbackReviewList::markSeen(QList<qint64> remaining, std::function<void()> done) {
    // Works on its own shrinking copy of the list: with 5, 7 and 9 it reports 5, then calls itself
    // from the answer with 7 and 9, and so on until the empty list runs `done`.
    if (remaining.isEmpty()) return done();
    const qint64 pr = remaining.takeFirst();
    QPointer<FeedbackReviewList> self(this);
    m_client.markSeen(pr, [self, remaining, done](Result<void, FeedbackError>) {
        if (!self) return done();
        self->markSeen(remaining, done);
    });
}

void FeedbackReviewList::act(Action action, const OpenPR& item) {
    if (action == Action::more) {
        // The page may be destroyed along with its sheet before the timer fires. The callback
        // therefore holds copies and has the application as its context; with the page as context,
        // the overlay would not open once the page was gone.
        qnSheetDismiss(this)();
        auto present = presentFollowUp;
        const qint64 pr = item.pr;
        QTimer::singleShot(500, QCoreApplication::instance(), [present, pr] { present(pr); });
        return;
    }
    // Holds one pull request at a time; its row's three buttons stay disabled while it is set.
    m_busy = item.pr;
    // Destroys the current rows, so `item` must not live inside a row's button. confirm() passes
    // the copy that its message box holds.
    sync();
    QPointer<FeedbackReviewList> self(this);
    auto done = [self](Result<void, FeedbackError> result) {
        if (!self) return;
        // A failure shows the error and frees the row again, without reloading the list.
        if (!result) {
            self->m_error = result.error().description();
            self->m_busy.reset();
            self->sync();
            return;
        }
        // The row stays busy until the reload has ended, so the old entry can't be accepted a
        // second time in between. As load() runs its callback after a failure too, the row is
        // freed in that case as well.
        self->load([self] {
            if (!self) return;
            self->m_busy.reset();
            self->sync();
        });
    };
    if (action == Action::accept) m_client.accept(item.pr, done);
    else m_client.reject(item.pr, done);
}

// Returns as soon as the box is open; the decision comes later through buttonClicked. The box
// deletes itself when closed.
void FeedbackReviewList::confirm(Action action, const OpenPR& item) {
    const Strings& s = strings();
    auto* box = new QMessageBox(QMessageBox::NoIcon, action == Action::accept ? s.confirmAccept : s.confirmReject,
                                action == Action::accept ? s.confirmAccept : s.confirmReject, QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("feedbackReviewConfirm"));
    QPushButton* yes = action == Action::accept ? box->addButton(s.accept, QMessageBox::AcceptRole)
                                                : box->addButton(s.reject, QMessageBox::DestructiveRole);
    box->addButton(s.cancel, QMessageBox::RejectRole);
    QPointer<FeedbackReviewList> self(this);
    // The box outlives this call, so the item is captured by value. Comparing with `yes` means
    // that Cancel does nothing further.
    connect(box, &QMessageBox::buttonClicked, this, [self, yes, action, item](QAbstractButton* clicked) {
        if (self && clicked == yes) self->act(action, item);
    });
    box->open();
}

// Builds the row from the current state, without a parent; sync() puts it into the layout. The
// pointers in the result belong to row.widget and die with it.
FeedbackReviewList::Row FeedbackReviewList::makeRow(const OpenPR& item) {
    const Strings& s = strings();
    Row row;
    row.pr = item.pr;
    row.widget = new QWidget;
    auto* column = new QVBoxLayout(row.widget);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    if (m_newOnLoad.contains(item.pr)) {
        row.newDot = new NewDot;
        header->addWidget(row.newDot, 0, Qt::AlignVCenter);
    }
    row.title = new QNLabel(QStringLiteral("PR #%1").arg(item.pr), QNFonts::system(13, QFont::DemiBold), QNColors::text);
    header->addWidget(row.title);
    const QColor state = stateColor(item.status, this);
    row.badge = new QLabel(s.status(item.status));
    row.badge->setFont(QNFonts::system(11, QFont::DemiBold));
    // The badge's background is its text colour at 15 percent opacity.
    QColor tint = state;
    tint.setAlphaF(0.15f);
    row.badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,%5); border-radius: 8px; padding: 2px 6px; }")
                                 .arg(state.name())
                                 .arg(tint.red())
                                 .arg(tint.green())
                                 .arg(tint.blue())
                                 .arg(tint.alphaF()));
    header->addWidget(row.badge);
    // The first round goes unmentioned: round 1 adds no label, round 2 adds one ending in "2".
    if (item.round >= 2) {
        row.round = new QNLabel(s.round + QLatin1Char(' ') + QString::number(item.round), QNFonts::system(11), QNColors::textMuted);
        header->addWidget(row.round);
    }
    header->addStretch(1);
    if (item.previewUrl) {
        // The label copies openURL, so a replacement set later takes effect on links made by the
        // next sync().
        row.previewLink = linkLabel(s.preview, QUrl(*item.previewUrl), openURL, this);
        header->addWidget(row.previewLink);
    }
    // The function may be empty, and calling an empty std::function throws, hence the test first.
    // No address means no link.
    if (const auto url = m_prURL ? m_prURL(item.pr) : std::nullopt) {
        row.openLink = linkLabel(s.openPR, *url, openURL, this);
        header->addWidget(row.openLink);
    }
    column->addLayout(header);

    if (item.changes) {
        if (!item.changes->summary.isEmpty()) {
            auto* summary = new QNLabel(item.changes->summary, QNFonts::system(13), QNColors::text);
            summary->setWordWrap(true);
            column->addWidget(summary);
        }
        if (!item.changes->routes.isEmpty()) {
            auto* routes = new QVBoxLayout;
            routes->setSpacing(3);
            routes->addWidget(new QNLabel(s.changedScreens, QNFonts::system(11), QNColors::textMuted));
            for (const auto& route : item.changes->routes) {
                auto* line = new QHBoxLayout;
                line->setSpacing(6);
                line->addWidget(new QNLabel(route.path, QNFonts::monospaced(11), QNColors::text), 0, Qt::AlignTop);
                auto* note = new QNLabel(route.note, QNFonts::system(11), QNColors::textMuted);
                note->setWordWrap(true);
                // The stretch gives the note the rest of the line to wrap in, while the path keeps
                // its natural width.
                line->addWidget(note, 1, Qt::AlignTop);
                routes->addLayout(line);
            }
            column->addLayout(routes);
        }
    }

    auto* buttons = new QHBoxLayout;
    auto* more = new ReviewButton(s.moreFeedback, ReviewButton::Look::bordered);
    auto* reject = new ReviewButton(s.reject, ReviewButton::Look::destructive);
    auto* accept = new ReviewButton(s.accept, ReviewButton::Look::prominent);
    for (ReviewButton* b : {more, reject, accept}) b->setFixedWidth(b->sizeHint().width());
    // An unset m_busy equals no number, so then no row counts as busy.
    const bool busy = m_busy == item.pr;
    more->setEnabled(!busy);
    reject->setEnabled(!busy);
    // Accepting needs the "ready" status as well; rejecting and giving more feedback are open in
    // any status.
    accept->setEnabled(!busy && item.status == QLatin1String("ready"));
    // `item` refers into m_items, which load() replaces, so the click handlers keep a copy of
    // their own.
    const OpenPR copy = item;
    // Goes straight to act(), since nothing is accepted or rejected; the other two ask through
    // confirm() first.
    connect(more, &QAbstractButton::clicked, this, [this, copy] { act(Action::more, copy); });
    connect(reject, &QAbstractButton::clicked, this, [this, copy] { confirm(Action::reject, copy); });
    connect(accept, &QAbstractButton::clicked, this, [this, copy] { confirm(Action::accept, copy); });
    buttons->addWidget(more);
    buttons->addStretch(1);
    buttons->addWidget(reject);
    buttons->addWidget(accept);
    column->addLayout(buttons);
    row.more = more;
    row.reject = reject;
    row.accept = accept;
    return row;
}

// Rebuilds the rows on each call, so pointers taken from rows() are good until the next one.
void FeedbackReviewList::sync() {
    const Strings& s = strings();
    m_title->setText(s.review);
    m_reload->setToolTip(s.reload);
    m_reload->setAccessibleName(s.reload);
    m_reload->setEnabled(!m_loading);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    std::optional<QString> message;
    // Missing rights come first. The empty-list text waits until a config is there, nothing is
    // loading and no error is shown, so it does not appear before the answer is known.
    if (m_config && !m_config->can.review) message = s.needsReview;
    else if (m_config && m_items.isEmpty() && !m_loading && !m_error) message = s.noOpenPRs;
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
    // Deleting a row's widget also takes it out of the layout, together with its labels and
    // buttons. Because this happens at once, a row button's click handler must not call sync()
    // directly: it would destroy the button in the middle of its own signal.
    for (const Row& row : m_rows) delete row.widget;
    m_rows.clear();
    for (const OpenPR& item : m_items) {
        m_rows.append(makeRow(item));
        m_rowsLayout->addWidget(m_rows.last().widget);
    }
}

} // namespace VododoziZer
