#pragma once

#include "ondel/Annotate/CapturePill.h"

#include <QApplication>
#include <QLabel>
#include <QStringList>

// What the capture's pill shows, its labels' texts joined by "|"; empty when there is no pill.
inline QString capturePillText() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* pill = qobject_cast<ondel::CapturePill*>(window)) {
            QStringList texts;
            for (const QLabel* label : pill->findChildren<QLabel*>()) texts << label->text();
            return texts.join(u'|');
        }
    return {};
}
