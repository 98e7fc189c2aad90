/*
 * Turns a list of bindings into a sized, masked panel that fades in and out. The constructor does
 * all the measuring: it groups the bindings, tries column counts until the content fits the work
 * area, then fixes the panel's size and shape. Showing only places the finished panel and animates
 * its opacity. Dismissing ends in the panel deleting itself, so nobody may keep a plain pointer to
 * it after that.
 */
#include "HotkeyEngine/CheatSheetOverlay.h"

#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Windows/WorkArea.h"

#include <QCursor>
#include <QPropertyAnimation>

#include <algorithm>

CheatSheetOverlay::CheatSheetOverlay(const QList<ShortcutBinding>& bindings, const QHash<QString, QString>& moduleNames,
                                     ModifierSet heldModifiers, QRect workArea)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_workArea = workArea.isEmpty() ? WorkArea::at(QCursor::pos()) : workArea;
    // A 1920 x 1080 work area leaves 1872 x 1032 after a 24 pixel margin on each side. Raising the
    // room to the minimum size keeps the lower bound of the clamps below from passing the upper
    // one, which std::clamp does not allow.
    const QSize room = m_workArea.isEmpty()
                           ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)
                           : (m_workArea.size() - QSize(2 * screenMargin, 2 * screenMargin)).expandedTo(minimumPanelSize);
    fitContent(CheatSheetDisplayHelper::modifierTitle(heldModifiers), buildGroups(bindings, moduleNames), room);
    const QSize ideal = m_content->size();
    resize(std::clamp(ideal.width(), minimumPanelSize.width(), room.width()),
           std::clamp(ideal.height(), minimumPanelSize.height(), room.height()));
    // The content keeps its ideal size, centred; what does not fit even so is cut off.
    m_content->move((width() - ideal.width()) / 2, (height() - ideal.height()) / 2);
    // Shaped to the rounded panel, so a desktop without a compositor shows no black corners or margins.
    const QRectF panel = QRectF(m_content->geometry()).intersected(QRectF(rect()));
    setMask(QRegion(QNPaint::roundedRect(panel, CheatSheetContentView::cornerRadius).toFillPolygon().toPolygon()));
}

QSize CheatSheetOverlay::layOut(const QString& title, const QList<CheatSheetGroup>& groups, int columns) {
    // The column count is given at construction, so each trial builds a new view and the previous
    // child has to go first.
    delete m_content;
    m_content = new CheatSheetContentView(title, groups, columns, this);
    m_content->adjustSize();
    return m_content->size();
}

void CheatSheetOverlay::fitContent(const QString& title, const QList<CheatSheetGroup>& groups, QSize room) {
    int columns = CheatSheetContentView::columnCount(groups);
    QSize size = layOut(title, groups, columns);
    while (size.width() > room.width() && columns > 1) size = layOut(title, groups, --columns);
    // Too tall: one more column at a time, as long as the sheet stays narrow enough.
    while (size.height() > room.height() && columns < groups.size()) {
        // The trial replaces m_content, so a sheet that turns out too wide must be laid out again
        // with the old count. This also ends the loop when columns were dropped for width just
        // before: the next one up is too wide again.
        const QSize wider = layOut(title, groups, columns + 1);
        if (wider.width() > room.width()) {
            layOut(title, groups, columns);
            return;
        }
        ++columns;
        size = wider;
    }
}

QList<CheatSheetGroup> CheatSheetOverlay::buildGroups(const QList<ShortcutBinding>& bindings,
                                                      const QHash<QString, QString>& moduleNames) {
    // Remembers the order in which modules first appear, which the hash does not keep; with the
    // stable sort below, modules of equal name stay in that order.
    QList<QString> moduleIds;
    QHash<QString, QList<CheatSheetEntry>> entries;
    for (const ShortcutBinding& b : bindings) {
        if (!moduleIds.contains(b.moduleId)) moduleIds.append(b.moduleId);
        if (b.keyCode)
            entries[b.moduleId].append({b.id, CheatSheetDisplayHelper::displayString(*b.keyCode, b.modifiers), b.displayName});
    }
    QList<CheatSheetGroup> groups;
    for (const QString& moduleId : std::as_const(moduleIds)) {
        QList<CheatSheetEntry> lines = entries.value(moduleId);
        std::stable_sort(lines.begin(), lines.end(), [](const CheatSheetEntry& a, const CheatSheetEntry& b) {
            return CheatSheetDisplayHelper::textLess(a.actionName, b.actionName);
        });
        // A module without an entry in the names map is headed by its id.
        groups.append({moduleNames.value(moduleId, moduleId), CheatSheetDisplayHelper::collapseSequentialEntries(lines)});
    }
    std::stable_sort(groups.begin(), groups.end(), [](const CheatSheetGroup& a, const CheatSheetGroup& b) {
        return CheatSheetDisplayHelper::textLess(a.moduleName, b.moduleName);
    });
    return groups;
}

void CheatSheetOverlay::showCentered() {
    if (m_workArea.isEmpty()) return;
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(m_workArea.center());
    move(WorkArea::keepInside(frame, m_workArea).topLeft());
    // Made invisible before it is shown, so no fully opaque frame flashes up. The animation has no
    // start value and therefore begins at the current opacity, here 0.
    setWindowOpacity(0);
    show();
    raise();
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(fadeInMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Begins at the opacity of the moment, so a panel dismissed halfway through its fade-in goes on
// from there without a jump; Qt stops the older animation of the same property.
void CheatSheetOverlay::animateDismiss() {
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(fadeOutMs);
    fade->setEasingCurve(QEasingCurve::InCubic);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] {
        hide();
        // Deletion waits for the event loop, because the animation whose signal is running here is
        // a child of the panel.
        deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
