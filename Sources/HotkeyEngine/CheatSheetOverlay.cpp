#include "HotkeyEngine/CheatSheetOverlay.h"

#include "HaldenCore/UI/Modifiers/QNPaint.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>

#include <algorithm>

CheatSheetOverlay::CheatSheetOverlay(const QList<ShortcutBinding>& bindings, const QHash<QString, QString>& moduleNames,
                                     ModifierSet heldModifiers)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_content = new CheatSheetContentView(CheatSheetDisplayHelper::modifierTitle(heldModifiers),
                                          buildGroups(bindings, moduleNames), this);
    m_content->adjustSize();
    const QSize ideal = m_content->sizeHint();
    resize(std::clamp(ideal.width(), minimumPanelSize.width(), maximumPanelSize.width()),
           std::clamp(ideal.height(), minimumPanelSize.height(), maximumPanelSize.height()));
    // The content keeps its ideal size, centred; what does not fit is cut off.
    m_content->move((width() - ideal.width()) / 2, (height() - ideal.height()) / 2);
    // Shaped to the rounded panel, so a desktop without a compositor shows no black corners or margins.
    const QRectF panel = QRectF(m_content->geometry()).intersected(QRectF(rect()));
    setMask(QRegion(QNPaint::roundedRect(panel, CheatSheetContentView::cornerRadius).toFillPolygon().toPolygon()));
}

QList<CheatSheetGroup> CheatSheetOverlay::buildGroups(const QList<ShortcutBinding>& bindings,
                                                      const QHash<QString, QString>& moduleNames) {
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
        groups.append({moduleNames.value(moduleId, moduleId), CheatSheetDisplayHelper::collapseSequentialEntries(lines)});
    }
    std::stable_sort(groups.begin(), groups.end(), [](const CheatSheetGroup& a, const CheatSheetGroup& b) {
        return CheatSheetDisplayHelper::textLess(a.moduleName, b.moduleName);
    });
    return groups;
}

void CheatSheetOverlay::showCentered() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
    setWindowOpacity(0);
    show();
    raise();
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(fadeInMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CheatSheetOverlay::animateDismiss() {
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(fadeOutMs);
    fade->setEasingCurve(QEasingCurve::InCubic);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
