#pragma once

#include "HaldenCore/Keyboard/KanataLayout.h"

#include <QList>
#include <QString>

// The shortcut builder's state: an output key and the four modifiers, read from and written as kanata's action
// text (a key name or a `multi` form).
struct KanataShortcut {
    QString outputKey; // as typed
    bool useControl = false;
    bool useOption = false;
    bool useShift = false;
    bool useCommand = false;

    // The action text: the trimmed, lower-cased key, in a `multi` form with the modifiers that are on (always in
    // the order Ctrl, Alt, Shift, Super); empty without a key.
    QString action() const;
    // Reads an action; anything that is no plain key or `multi` shortcut gives the key's own source name.
    static KanataShortcut load(const QString& action, const QString& sourceKey);
    bool operator==(const KanataShortcut&) const = default;
};

// One ready-made action of the "Other Action" menu.
struct KanataOtherAction {
    QString title;
    QString action;
    QString submenu; // empty: top level
    bool operator==(const KanataOtherAction&) const = default;
};
// The menu: type the key itself, the four editing shortcuts (with Ctrl, as Linux applications use), switch to a
// layer, use an alias of the layout.
QList<KanataOtherAction> kanataOtherActions(const QString& sourceKey, const KanataLayout& layout);

// The builder's "Will Send" preview.
QString kanataActionPreview(const QString& action, const KanataLayout& layout);
