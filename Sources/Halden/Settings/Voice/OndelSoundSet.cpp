/*
 * Keeps the texts of the sound sets in one table, from which the list of sets, the lookups by set
 * and the search by raw text are all answered.
 */
#include "Halden/Settings/Voice/OndelSoundSet.h"

namespace {

struct SetText {
    OndelSoundSet set;
    const char* raw;
    const char* title;
    const char* description;
};

constexpr SetText texts[] = {
    {OndelSoundSet::signature, "signature", "Ondel signature", "A kalimba motif that rises and comes home"},
    {OndelSoundSet::classic, "classic", "Classic", "The tones Ondel first shipped with"},
    {OndelSoundSet::click, "click", "Click", "Mechanical key clicks"},
    {OndelSoundSet::soft, "soft", "Soft tone", "Warm, rounded blips"},
    {OndelSoundSet::wood, "wood", "Wood", "Soft marimba and hollow wood blocks"},
    {OndelSoundSet::analog, "analog", "Warm synth", "A mellow analogue synth"},
    {OndelSoundSet::thock, "thock", "Thock", "A deep, creamy keyboard key"},
};

// The enum value is the row number, so the rows must stay in declaration order: click is 2 and
// reads texts[2]. A new set needs its row at the same position.
const SetText& textOf(OndelSoundSet set) { return texts[int(set)]; }

} // namespace

const QList<OndelSoundSet>& OndelSoundSets::allCases() {
    // Built from the table on the first call and shared afterwards, so the returned reference
    // stays valid and the order is that of the rows.
    static const QList<OndelSoundSet> all = [] {
        QList<OndelSoundSet> sets;
        for (const SetText& t : texts) sets.append(t.set);
        return sets;
    }();
    return all;
}

QString OndelSoundSets::rawValue(OndelSoundSet set) { return QString::fromLatin1(textOf(set).raw); }

std::optional<OndelSoundSet> OndelSoundSets::fromRawValue(const QString& text) {
    for (const SetText& t : texts)
        if (text == QLatin1String(t.raw)) return t.set;
    return std::nullopt;
}

QString OndelSoundSets::title(OndelSoundSet set) { return QString::fromUtf8(textOf(set).title); }

QString OndelSoundSets::description(OndelSoundSet set) { return QString::fromUtf8(textOf(set).description); }
