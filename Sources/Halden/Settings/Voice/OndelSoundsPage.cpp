/*
 * Builds the sounds sheet and keeps its controls in step with the engine store. An edit goes to
 * the controller, which queues the write; sync() then puts the controls back to what the store
 * holds, and the store's signals run it again when new values arrive. The preview object reports
 * which set sounds, and the play buttons follow that signal. The volume row is the exception: it
 * is replaced when the store's revision changes, not adjusted by sync().
 */
#include "Halden/Settings/Voice/OndelSoundsPage.h"

#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "Halden/Settings/Voice/OndelSliderRow.h"
#include "Halden/Settings/Voice/OndelSoundPreview.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNReveal.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace SM = OndelSoundsModel;

// --- play button --------------------------------------------------------------------------------------------------

SoundPlayButton::SoundPlayButton(const QString& name, QWidget* parent) : QAbstractButton(parent), m_animation(new QVariantAnimation(this)) {
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Play ") + name);
    setToolTip(QStringLiteral("Play ") + name);
    m_animation->setDuration(QNMotion::select().durationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The animated value is kept in m_fill, which paintEvent uses to blend the colours and
        // setPlaying uses as the next starting point.
        m_fill = v.toReal();
        update();
    });
}

void SoundPlayButton::setPlaying(bool playing) {
    if (m_playing == playing) return;
    m_playing = playing;
    m_animation->stop();
    // Starts from the fill reached so far, so a change in mid-animation does not jump: stopped at
    // 0.4, the button fades from 0.4 to 0.
    m_animation->setStartValue(m_fill);
    m_animation->setEndValue(playing ? 1.0 : 0.0);
    m_animation->start();
}

void SoundPlayButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel is taken off at each side, so the 28 pixel button gets a circle 27 wide, from
    // 0.5 to 27.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor idle = m_hovering ? QNColors::surfaceHover(this) : QNColors::glass(this);
    QColor accent = QNColors::accent(this);
    // Linear blend of the four channels, alpha included: t = 0 gives a, t = 1 gives b, and 0.2 to
    // 0.8 at t = 0.5 gives 0.5.
    auto mix = [](const QColor& a, const QColor& b, qreal t) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(mix(idle, accent, m_fill));
    p.drawEllipse(r);
    // The border is left out once the accent fill is complete.
    if (m_fill < 1) {
        QPen border(QNColors::glassBorder(this));
        border.setWidthF(1);
        p.setPen(border);
        p.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so a further half pixel inwards puts the 1 pixel line at
        // 0.5 to 1.5, inside the filled circle.
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const QColor symbol = mix(QNColors::textMuted(this), QNColors::textSelected(this), m_fill);
    // A 10 pixel symbol in a 28 pixel button leaves (28 - 10) / 2 = 9 on each side.
    SymbolIcons::paint(p, QRectF(9, 9, 10, 10), QStringLiteral("play.fill"), 10, symbol);
}

void SoundPlayButton::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SoundPlayButton::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- page ---------------------------------------------------------------------------------------------------------

namespace {
QVBoxLayout* bareColumn(QWidget* widget, int spacing = 0) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}
} // namespace

// A preview passed in is used as it is and the sound argument then has no effect; otherwise the
// page makes its own and owns it as parent. The controller takes a reference to the preview, so
// m_preview must stay declared before m_controller in the class, since members are initialised in
// that order.
OndelSoundsPage::OndelSoundsPage(OndelEngineStore& store, std::shared_ptr<CueSound> sound, OndelSoundPreview* preview, QWidget* parent)
    : QNSheetView(QStringLiteral("Sounds"), QStringLiteral("Done"), QString(), false, false, [this] { qnSheetDismiss(this)(); }, {},
                  parent),
      m_store(store), m_preview(preview ? preview : new OndelSoundPreview(std::move(sound), OndelSoundPreview::resourceFile, this)),
      m_controller(store, *m_preview) {
    const QList<OndelSetting>& settings = store.settings();
    auto* card = new QNSettingsCard;
    m_effects = card->addRow(new QNSettingsToggle(QStringLiteral("speaker.wave.2"), std::nullopt, QStringLiteral("Sound Effects"),
                                                  QStringLiteral("Play a sound when dictation starts, stops and finishes"),
                                                  SM::effectsOn(settings)));
    m_volumeBlock = new QWidget;
    m_volumeLayout = bareColumn(m_volumeBlock);
    m_volumeLayout->addWidget(new QNSettingsRowDivider(48));
    card->addWidget(m_volumeBlock);
    // The first state is set without animation; later changes go through sync().
    m_volumeBlock->setVisible(SM::effectsOn(settings));
    addContent(card);
    connect(m_effects, &QNSettingsToggle::isOnEdited, this, [this](bool on) {
        m_controller.setEffects(on);
        sync(); // the switch shows the engine's value until the reload
    });

    auto* sets = new QWidget;
    auto* column = bareColumn(sets, 8);
    column->addWidget(new QNSectionLabel(QStringLiteral("Sound Set")));
    QList<QNChoiceOption> options;
    // The option value is the enum number, which the callbacks below turn back into the set.
    for (OndelSoundSet set : OndelSoundSets::allCases())
        options.append({int(set), OndelSoundSets::title(set), OndelSoundSets::description(set), std::nullopt, std::nullopt});
    m_sets = new QNChoiceList(int(SM::theme(settings)), options, [this](const QVariant& value) -> QWidget* {
        const auto set = OndelSoundSet(value.toInt());
        auto* button = new SoundPlayButton(OndelSoundSets::title(set));
        // The play button previews the set without choosing it, so nothing is written to the
        // store.
        connect(button, &QAbstractButton::clicked, this, [this, set] { m_controller.preview(set); });
        m_playButtons << button;
        return button;
    });
    column->addWidget(m_sets);
    addContent(sets);
    contentLayout()->addStretch(1);
    connect(m_sets, &QNChoiceList::selectionEdited, this, [this](const QVariant& value) {
        m_controller.choose(OndelSoundSet(value.toInt()));
        sync(); // the selected card follows the engine, after its reload
    });

    connect(m_preview, &OndelSoundPreview::playingChanged, this, [this] {
        const auto& all = OndelSoundSets::allCases();
        // Button i is taken to belong to set i of allCases(), so the buttons must be created in
        // the order of the options. While no set plays, the comparison is false for each of them
        // and they all fade back.
        for (qsizetype i = 0; i < m_playButtons.size() && i < all.size(); ++i) m_playButtons[i]->setPlaying(m_preview->playing() == all[i]);
    });
    connect(&store, &OndelEngineStore::settingsChanged, this, &OndelSoundsPage::sync);
    connect(&store, &OndelEngineStore::revisionChanged, this, &OndelSoundsPage::sync);
    rebuildVolume();
}

// A preview passed in can outlive the page, so its sound is ended here.
OndelSoundsPage::~OndelSoundsPage() { m_preview->stop(); }

void OndelSoundsPage::rebuildVolume() {
    // The row belongs to one revision of the store: a full reload starts it again from the engine's value and
    // drops a movement not yet sent.
    m_volumeRevision = m_store.revision();
    if (m_volume) {
        // Hiding makes the row drop its waiting commit now; deleteLater alone would leave its
        // timer running until the event loop deletes the row.
        m_volume->hide();
        m_volume->deleteLater();
    }
    m_volume = new OndelSliderRow(QStringLiteral("speaker.wave.1"), QStringLiteral("Volume"), std::nullopt, 0.05, 1.0,
                                  SM::volume(m_store.settings()), [this](double v) { m_controller.commitVolume(v); });
    m_volumeLayout->addWidget(m_volume);
}

void OndelSoundsPage::sync() {
    const QList<OndelSetting>& settings = m_store.settings();
    const bool on = SM::effectsOn(settings);
    m_effects->setOn(on);
    // Equal means out of step: hidden while on, or shown while off. isHidden() gives the block's
    // own state, whereas isVisible() would also be false while the page itself is not on screen.
    if (m_volumeBlock->isHidden() == on) qnRevealAnimated(m_volumeBlock, on, QNMotion::revealTransition(), QNMotion::reveal());
    // A settings change within the same revision leaves the row alone, so a slider movement still
    // waiting to be sent survives it.
    if (m_store.revision() != m_volumeRevision) rebuildVolume();
    m_sets->setSelection(int(SM::theme(settings)));
}

void OndelSoundsPage::hideEvent(QHideEvent* event) {
    m_preview->stop();
    QNSheetView::hideEvent(event);
}
