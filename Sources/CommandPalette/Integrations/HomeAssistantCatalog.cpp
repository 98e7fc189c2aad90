/*
 * Turns Home Assistant's state list into palette rows, and a chosen row's action id back into a
 * service call. Decoding yields plain records, build() sorts them into a catalogue, and resolve()
 * reads the "verb:entity" or "verb:entity:option" ids that build() wrote. The domain table
 * supplies the verbs for those ids, so a new verb there needs a matching branch in resolve(). No
 * request is sent from here.
 */
#include "CommandPalette/Integrations/HomeAssistantCatalog.h"

#include <QCollator>
#include <QSet>

#include <algorithm>
#include <cmath>

// --- wire records --------------------------------------------------------------------------------------------------------

HAStateResponse::HAAttributes HAStateResponse::HAAttributes::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    HAAttributes a;
    a.friendlyName = o.optional<QString>(QStringLiteral("friendly_name"));
    a.brightness = o.optional<qint64>(QStringLiteral("brightness"));
    a.options = o.optional<QStringList>(QStringLiteral("options"));
    a.deviceClass = o.optional<QString>(QStringLiteral("device_class"));
    a.memberEntityIds = o.optional<QStringList>(QStringLiteral("entity_id"));
    return a;
}

// The id, the state and the attributes object have to be present, while the single attributes are
// read as optionals because they differ between domains.
HAStateResponse HAStateResponse::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    HAStateResponse s;
    s.entityId = o.required<QString>(QStringLiteral("entity_id"));
    s.state = o.required<QString>(QStringLiteral("state"));
    const Json::Value attributes = o[QStringLiteral("attributes")];
    if (attributes.isNull()) o.required<QJsonObject>(QStringLiteral("attributes")); // throws the missing-key error
    s.attributes = HAAttributes::fromJson(attributes);
    return s;
}

// Parse errors arrive as a value and decoding errors as exceptions; both leave as the error of the
// result, so the caller has one failure path.
Result<QList<HAStateResponse>, Json::CodingError> HAStateResponse::decodeList(const QByteArray& bytes) {
    const auto parsed = Json::parse(bytes);
    if (!parsed) return std::unexpected(parsed.error());
    try {
        const QJsonArray array = Json::Value(*parsed).array();
        QList<HAStateResponse> states;
        states.reserve(array.size());
        // Each element is wrapped together with its position as text, "[2]" for the third one.
        for (qsizetype i = 0; i < array.size(); ++i)
            states.append(fromJson(Json::Value(array.at(i), QStringLiteral("[%1]").arg(i))));
        return states;
    } catch (const Json::CodingError& e) {
        return std::unexpected(e);
    }
}

// --- domains -------------------------------------------------------------------------------------------------------------

namespace {

// Presentation and behaviour of one domain. The raw text is what stands before the dot in an
// entity id. With an empty onState the off icon is the one used, which is why such rows name the
// same icon twice.
struct DomainRow {
    HADomain domain;
    const char* raw;
    const char* displayName;
    const char* iconOn;  // when the state is the domain's "on" state
    const char* iconOff; // otherwise
    const char* onState; // "on", "open", "locked", or "" for a single icon
    // Becomes the first part of the action id and has to be a verb that resolve() handles.
    const char* verb;
    const char* actionSubtitle;
};

// The rows stand in the order of the HADomain enumerators, because rowOf() uses the enumerator as
// an index.
const DomainRow domainRows[] = {
    {HADomain::light, "light", "Lights", "lightbulb.fill", "lightbulb", "on", "toggle", ""},
    {HADomain::switch_, "switch", "Switches", "switch.2", "switch.2", "", "toggle", ""},
    {HADomain::input_boolean, "input_boolean", "Input Booleans", "togglepower", "power", "on", "toggle", ""},
    {HADomain::input_select, "input_select", "Modes & Profiles", "slider.horizontal.3", "slider.horizontal.3", "", "selectOption", ""},
    {HADomain::fan, "fan", "Fans", "fanblades.fill", "fanblades", "on", "toggle", ""},
    {HADomain::cover, "cover", "Covers", "blinds.horizontal.open", "blinds.horizontal.closed", "open", "toggle", ""},
    {HADomain::humidifier, "humidifier", "Humidifiers", "humidity.fill", "humidity", "on", "toggle", ""},
    {HADomain::siren, "siren", "Sirens", "speaker.wave.3.fill", "speaker", "on", "toggle", ""},
    {HADomain::valve, "valve", "Valves", "valve.open", "valve.closed", "open", "toggle", ""},
    {HADomain::media_player, "media_player", "Media Players", "play.circle", "play.circle", "", "toggle", ""},
    {HADomain::remote, "remote", "Remotes", "av.remote", "av.remote", "", "toggle", ""},
    {HADomain::scene, "scene", "Scenes", "theatermasks.fill", "theatermasks.fill", "", "activate", "Activate scene"},
    {HADomain::script, "script", "Scripts", "scroll", "scroll", "", "run", "Run script"},
    {HADomain::button, "button", "Buttons", "button.programmable", "button.programmable", "", "press", "Press button"},
    {HADomain::input_button, "input_button", "Input Buttons", "button.programmable", "button.programmable", "", "press", "Press button"},
    {HADomain::lock, "lock", "Locks", "lock.fill", "lock.open", "locked", "lockToggle", "Toggle lock"},
};

// HADomain::fan has the value 4 and reads the fifth row. An enumerator without a row would read
// past the table, so the two have to grow together.
const DomainRow& rowOf(HADomain domain) { return domainRows[int(domain)]; }

} // namespace

namespace HADomains {

// Compares exactly, case included. A domain outside the table, such as "sensor", gives no value,
// and build() then makes no row for the entity.
std::optional<HADomain> fromRawValue(const QString& text) {
    for (const DomainRow& row : domainRows)
        if (text == QLatin1String(row.raw)) return row.domain;
    return std::nullopt;
}
QString rawValue(HADomain domain) { return QLatin1String(rowOf(domain).raw); }
QString displayName(HADomain domain) { return QString::fromUtf8(rowOf(domain).displayName); }
QString icon(HADomain domain, const QString& state) {
    const DomainRow& row = rowOf(domain);
    // The first test keeps an empty onState from matching an empty state. A cover that is "open"
    // gets the open blinds; with any other state, "opening" included, it gets the closed ones.
    return QLatin1String(*row.onState && state == QLatin1String(row.onState) ? row.iconOn : row.iconOff);
}
QString actionSubtitle(HADomain domain) { return QLatin1String(rowOf(domain).actionSubtitle); }
QString itemVerb(HADomain domain) { return QLatin1String(rowOf(domain).verb); }

} // namespace HADomains

// --- catalogue -----------------------------------------------------------------------------------------------------------

namespace {

// Chooses what the palette offers when no list of enabled entities is given, with a separate rule
// for each domain it covers.
bool recommended(const HAStateResponse& s, HADomain domain) {
    // Id and friendly name are searched as one lower-case text, so the words looked for have to be
    // lower case too.
    const QString search = (s.entityId + QLatin1Char(' ') + s.attributes.friendlyName.value_or(QString())).toLower();
    auto mentions = [&search](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&search](const char* w) { return search.contains(QLatin1String(w)); });
    };
    switch (domain) {
    // A light counts when it carries a member list, so groups are recommended and single lamps are
    // not.
    case HADomain::light: return s.attributes.memberEntityIds.has_value();
    case HADomain::switch_:
        // Both tests have to hold: "switch.desk_plug" of class "outlet" passes, but the same id
        // without that class does not.
        return s.attributes.deviceClass == QStringLiteral("outlet") && mentions({"plug", "outlet", "socket"});
    case HADomain::input_select: {
        // One matching option is enough, but it is compared whole: "Night" matches, "Night mode"
        // does not.
        static const QStringList modes{QStringLiteral("away"), QStringLiteral("sleep"), QStringLiteral("emergency"),
                                       QStringLiteral("home"), QStringLiteral("reading"), QStringLiteral("night"),
                                       QStringLiteral("day")};
        for (const QString& option : s.attributes.options.value_or(QStringList()))
            if (modes.contains(option.toLower())) return true;
        return mentions({"profile", "time_period"});
    }
    case HADomain::scene: return !search.contains(QLatin1String("restore_snapshot"));
    // Fans, locks, covers and the remaining domains are not recommended; they reach the palette
    // when their ids are in the enabled list.
    default: return false;
    }
}

QString stateSubtitle(HADomain domain, const HAStateResponse& s) {
    // A fixed subtitle, as for scenes and scripts, wins over one derived from the state.
    if (!HADomains::actionSubtitle(domain).isEmpty()) return HADomains::actionSubtitle(domain);
    const bool on = s.state == QLatin1String("on");
    if (domain == HADomain::light && on && s.attributes.brightness) {
        // Brightness is scaled from 0–255 to percent and rounded: 128 gives 50.2 and shows as 50%,
        // 255 shows as 100%.
        const long percent = std::lround(double(*s.attributes.brightness) / 255.0 * 100.0);
        return QStringLiteral("On · %1% — tap to turn off").arg(percent);
    }
    return on ? QStringLiteral("On — tap to turn off") : QStringLiteral("Off — tap to turn on");
}

CommandItem homeAssistantItem(const QString& id, const QString& title, const QString& subtitle, const QString& icon,
                              const QString& actionId) {
    return CommandItem::systemRow(id, title, subtitle, icon, QStringLiteral("homeAssistant"), actionId);
}

} // namespace

QString HomeAssistantCatalogBuilder::displayName(const QString& underscored) {
    QStringList pieces = underscored.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    // Skipping empty parts guarantees a first character in each piece, so "night__mode" becomes
    // "Night Mode". The other letters keep their case.
    for (QString& piece : pieces) piece[0] = piece[0].toUpper();
    return pieces.join(QLatin1Char(' '));
}

// Goes through the states once and filters in stages: an id with a dot enters the counts, names
// and states, a supported domain also enters the entity list, and an offered entity also gets
// palette rows. Both lists are sorted at the end.
HomeAssistantCatalog HomeAssistantCatalogBuilder::build(const QList<HAStateResponse>& states,
                                                        const std::optional<QStringList>& enabledEntityIds) {
    HomeAssistantCatalog catalog;
    // A present but empty list is different from an absent one: it offers nothing, while an absent
    // one falls back to the recommendations.
    const std::optional<QSet<QString>> chosen =
        enabledEntityIds ? std::optional(QSet<QString>(enabledEntityIds->begin(), enabledEntityIds->end())) : std::nullopt;
    for (const HAStateResponse& s : states) {
        const qsizetype dot = s.entityId.indexOf(QLatin1Char('.'));
        if (dot < 0) continue;
        const QString domainText = s.entityId.left(dot);
        // A domain seen for the first time starts at zero. Unsupported domains are counted here
        // too, since the check for them comes later.
        ++catalog.domainCounts[domainText];
        const QString name = s.attributes.friendlyName.value_or(s.entityId);
        catalog.friendlyNames.insert(s.entityId, name);
        catalog.entityStates.insert(s.entityId, s.state);
        const auto domain = HADomains::fromRawValue(domainText);
        if (!domain) continue;

        // An unavailable entity stays in the entity list but is never recommended and gets no
        // rows, even when its id was enabled.
        const bool available = s.state != QLatin1String("unavailable");
        const bool isRecommended = available && recommended(s, *domain);
        const QStringList options = s.attributes.options.value_or(QStringList());
        // A select entity with three options counts three actions, and one without options counts
        // none.
        const int actionCount = *domain == HADomain::input_select ? int(options.size()) : 1;
        catalog.entities.append({s.entityId, name, HADomains::displayName(*domain), s.state, available, isRecommended,
                                 actionCount, HADomains::icon(*domain, s.state)});

        const bool offered = available && (chosen ? chosen->contains(s.entityId) : isRecommended);
        if (!offered) continue;
        // Makes one row per option. For "input_select.house" named "House", the option
        // "movie_night" gives the title "Movie Night · House" and the action
        // "selectOption:input_select.house:movie_night".
        if (*domain == HADomain::input_select) {
            for (const QString& option : options) {
                const QString optionName = displayName(option);
                // Compares the raw option with the state, not the prettified name. The selected
                // row keeps its action and differs in subtitle and icon.
                const bool selected = option == s.state;
                catalog.items.append(homeAssistantItem(
                    QStringLiteral("homeAssistant.") + s.entityId + QLatin1Char('.') + option,
                    optionName + QStringLiteral(" · ") + name,
                    selected ? QStringLiteral("Selected") : QStringLiteral("Set ") + name + QStringLiteral(" to ") + optionName.toLower(),
                    selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("slider.horizontal.3"),
                    QStringLiteral("selectOption:") + s.entityId + QLatin1Char(':') + option));
            }
            continue;
        }
        // The action id joins verb and entity, for example "toggle:light.kitchen" or
        // "activate:scene.evening".
        catalog.items.append(homeAssistantItem(QStringLiteral("homeAssistant.") + s.entityId, name, stateSubtitle(*domain, s),
                                               HADomains::icon(*domain, s.state),
                                               HADomains::itemVerb(*domain) + QLatin1Char(':') + s.entityId));
    }

    QCollator collator; // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Rows are ordered by title alone, so the options of one select entity can end up apart. Equal
    // titles keep the order of the state list.
    std::stable_sort(catalog.items.begin(), catalog.items.end(),
                     [&collator](const CommandItem& a, const CommandItem& b) { return collator.compare(a.title, b.title) < 0; });
    std::stable_sort(catalog.entities.begin(), catalog.entities.end(), [&collator](const HAEntityInfo& a, const HAEntityInfo& b) {
        // The flag is compared first; names decide just between two entities with the same flag.
        if (a.isRecommended != b.isRecommended) return a.isRecommended;
        return collator.compare(a.displayName, b.displayName) < 0;
    });
    return catalog;
}

// --- actions -------------------------------------------------------------------------------------------------------------

std::optional<QString> HomeAssistantActionResolver::entityId(const QString& actionId) {
    const QStringList pieces = actionId.split(QLatin1Char(':'));
    // "toggle:light.kitchen" gives "light.kitchen", while "toggle" and "toggle:" give no value.
    if (pieces.size() < 2 || pieces[1].isEmpty()) return std::nullopt;
    return pieces[1];
}

// Translates an action id into the service call to send. The name appears just in the success
// label, and the state matters for locks alone. An id without an entity or with an unknown verb
// gives no value.
std::optional<HAServiceCall> HomeAssistantActionResolver::resolve(const QString& shortcutId, const QString& name,
                                                                 const std::optional<QString>& state) {
    const auto entity = entityId(shortcutId);
    if (!entity) return std::nullopt;
    // At most three pieces: the third keeps any further ":".
    const qsizetype first = shortcutId.indexOf(QLatin1Char(':'));
    // The entity lookup has already proved that the first colon exists. In
    // "selectOption:input_select.house:a:b" the option is therefore "a:b".
    const qsizetype second = shortcutId.indexOf(QLatin1Char(':'), first + 1);
    const QString verb = shortcutId.left(first);
    const std::optional<QString> third = second < 0 ? std::nullopt : std::optional(shortcutId.mid(second + 1));

    // Domain, service and label stay empty until a verb branch below fills them.
    HAServiceCall call{{}, {}, *entity, {}, {}};
    if (verb == QLatin1String("toggle")) {
        // Home Assistant's generic toggle service accepts entities of different domains, so
        // lights, fans and covers need no branch of their own.
        call.domain = QStringLiteral("homeassistant");
        call.service = QStringLiteral("toggle");
        call.successLabel = QStringLiteral("Toggled ") + name;
    } else if (verb == QLatin1String("activate")) {
        call.domain = QStringLiteral("scene");
        call.service = QStringLiteral("turn_on");
        call.successLabel = QStringLiteral("Activated ") + name;
    } else if (verb == QLatin1String("run")) {
        call.domain = QStringLiteral("script");
        call.service = QStringLiteral("turn_on");
        call.successLabel = QStringLiteral("Ran ") + name;
    } else if (verb == QLatin1String("press")) {
        // Buttons and input buttons each have a press service in their own domain, so the domain
        // is taken from the entity id: "input_button.bell" calls input_button.press.
        const qsizetype dot = entity->indexOf(QLatin1Char('.'));
        if (dot < 0) return std::nullopt;
        call.domain = entity->left(dot);
        call.service = QStringLiteral("press");
        call.successLabel = QStringLiteral("Pressed ") + name;
    } else if (verb == QLatin1String("lockToggle")) {
        // An absent state, or one other than "locked", leads to locking, so a door is unlocked
        // just when it is known to be locked.
        const bool locked = state == QStringLiteral("locked");
        call.domain = QStringLiteral("lock");
        call.service = locked ? QStringLiteral("unlock") : QStringLiteral("lock");
        call.successLabel = (locked ? QStringLiteral("Unlocked ") : QStringLiteral("Locked ")) + name;
    } else if (verb == QLatin1String("selectOption")) {
        // Without a second colon there is no option to select, so no call is made.
        if (!third) return std::nullopt;
        call.domain = QStringLiteral("input_select");
        call.service = QStringLiteral("select_option");
        // Sends the raw option text from the id, because the service expects the option as the
        // entity lists it and not the prettified title.
        call.additionalData.insert(QStringLiteral("option"), *third);
        call.successLabel = QStringLiteral("Set ") + name + QStringLiteral(" to ") + *third;
    } else {
        return std::nullopt;
    }
    return call;
}
