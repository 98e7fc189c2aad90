/*
 * Turns typed fields and address book entries into WhatsApp contacts, and words the results for
 * the pane. An import flows through the functions in order: pairsFrom flattens the address book
 * into name and digits, deduplicateCandidates gives each number one candidate and sorts them,
 * filteredIndices narrows them for a search, and importCandidates turns the chosen ids into new
 * contacts. Nothing is kept between calls and no argument is changed, so the caller has to store
 * whatever comes back.
 */
#include "Halden/Settings/Integrations/WhatsAppPaneModel.h"

#include "HaldenCore/Core/TextTrim.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QCollator>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

namespace WhatsAppPaneModel {

namespace {

bool isDecimalDigit(char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit; }

// A decimal digit of any script as its ASCII digit.
QChar asciiDigit(char32_t c) { return QChar(u'0' + QChar::digitValue(c)); }

// A candidate's id only tells it apart within one import, so it comes from the seeded generator: thousands of
// QUuid::createUuid calls, each asking the system for entropy, cost more than the whole sort.
QUuid newCandidateId() {
    // Four 32-bit words make exactly the 16 bytes fromRfc4122 needs; with any other length it
    // returns a null id, and all candidates would share it.
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(words), sizeof words));
}

} // namespace

std::optional<QString> storedNumber(const QString& phone) {
    QString cleaned = TextTrim::horizontal(phone).toString();
    cleaned.remove(u'+').remove(u' ').remove(u'-');
    QString digits;
    // Walks whole code points, because a digit outside the basic plane is two QChars and neither
    // half counts as a digit. "+49 170-12" gives "4917012", while "(0170)" stops at the bracket
    // and gives nothing.
    for (char32_t c : cleaned.toUcs4()) {
        if (!isDecimalDigit(c)) return std::nullopt;
        digits.append(asciiDigit(c));
    }
    return digits;
}

AddOutcome addContact(const QString& name, const QString& phone) {
    const QString trimmedName = TextTrim::horizontal(name).toString();
    QString cleaned = TextTrim::horizontal(phone).toString();
    cleaned.remove(u'+').remove(u' ').remove(u'-');
    // Must come before storedNumber, which accepts an empty text as zero digits: "+ -" cleans to
    // nothing and would otherwise become a contact without a number. "12a" passes here and ends in
    // the digits-only error.
    if (trimmedName.isEmpty() || cleaned.isEmpty()) return {};
    const std::optional<QString> digits = storedNumber(phone);
    if (!digits) return {std::nullopt, digitsOnlyError};
    return {WhatsAppContact{Json::newUuidText(), trimmedName, *digits}, std::nullopt};
}

QString shownNumber(const QString& stored) { return u'+' + stored; }

std::optional<QString> collapseTitle(qsizetype contacts, bool expanded) {
    if (contacts <= maxVisibleContacts) return std::nullopt;
    if (expanded) return QStringLiteral("Show Less");
    // Counts only the hidden contacts: 5 contacts with 3 visible give "Show 2 More".
    return QStringLiteral("Show %1 More").arg(contacts - maxVisibleContacts);
}

QList<std::pair<QString, QString>> pairsFrom(const QList<AddressBookContact>& contacts) {
    QList<std::pair<QString, QString>> pairs;
    for (const AddressBookContact& c : contacts) {
        QStringList parts;
        if (!c.givenName.isEmpty()) parts << c.givenName;
        if (!c.familyName.isEmpty()) parts << c.familyName;
        const QString name = parts.join(u' ');
        if (name.isEmpty()) continue; // a company without a person's name
        for (const QString& number : c.phoneNumbers) {
            QString digits;
            // Unlike storedNumber, other characters are dropped rather than refused, so "(0170)
            // 12" becomes "017012".
            for (char32_t ch : number.toUcs4())
                if (isDecimalDigit(ch)) digits.append(asciiDigit(ch));
            if (!digits.isEmpty()) pairs.append({name, digits});
        }
    }
    return pairs;
}

QList<ImportCandidate> deduplicateCandidates(const QList<std::pair<QString, QString>>& pairs) {
    QList<ImportCandidate> candidates;
    QSet<QString> seen;
    for (const auto& [name, phone] : pairs) {
        // Numbers are compared as digit text, so "0170" and "49170" stay two candidates.
        if (seen.contains(phone)) continue;
        seen.insert(phone);
        candidates.append({newCandidateId(), name, phone});
    }
    // Names without regard to case in the user's locale, keeping the address book's order among equal ones; the
    // numbers of one name in number order. The names are case-folded first: not every collator backend honours
    // its case setting.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One key per name: an address book repeats names (a person's several numbers, common names).
    QHash<QString, QCollatorSortKey> keyOfName;
    // Each key carries its candidate's index, so sorting moves only the keys and `candidates`
    // stays in the address book's order for the lookup below.
    QList<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(candidates.size());
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QString& name = candidates[i].name;
        auto it = keyOfName.constFind(name);
        if (it == keyOfName.constEnd()) it = keyOfName.insert(name, collator.sortKey(name.toCaseFolded()));
        keys.append({*it, i});
    }
    // Stability matters beyond looks: the spellings of a run are listed in the order met, which is
    // the address book's order only if ties are left alone.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QList<ImportCandidate> sorted;
    sorted.reserve(candidates.size());
    // A run covers the keys that compare equal. From "anna" 9, "Anna" 5, "anna" 2 comes one run
    // with the spellings "anna" and "Anna", written out as anna 2, anna 9, Anna 5.
    for (qsizetype run = 0; run < keys.size();) {
        qsizetype end = run + 1;
        while (end < keys.size() && keys[end].first.compare(keys[run].first) == 0) ++end;
        // Within a run of names equal but for case: each spelling where it first appeared, its numbers sorted.
        QList<QString> spellings;
        QHash<QString, QList<ImportCandidate>> bySpelling;
        for (qsizetype k = run; k < end; ++k) {
            const ImportCandidate& c = candidates[keys[k].second];
            if (!bySpelling.contains(c.name)) spellings.append(c.name);
            bySpelling[c.name].append(c);
        }
        for (const QString& spelling : spellings) {
            QList<ImportCandidate> group = bySpelling.value(spelling);
            // Text order, not numeric: "10" comes before "9".
            std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.phone < b.phone; });
            sorted.append(group);
        }
        run = end;
    }
    return sorted;
}

QStringList lowerNames(const QList<ImportCandidate>& candidates) {
    QStringList names;
    names.reserve(candidates.size());
    for (const ImportCandidate& c : candidates) names.append(c.name.toLower());
    return names;
}

// `lowerNames` is read at the same index as `candidates`, so it has to be rebuilt whenever that
// list changes. The result holds positions in `candidates`, in ascending order; a blank query
// returns them all.
QList<qsizetype> filteredIndices(const QList<ImportCandidate>& candidates, const QStringList& lowerNames, const QString& query) {
    const QString q = query.trimmed().toLower();
    QList<qsizetype> out;
    out.reserve(candidates.size());
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (q.isEmpty() || lowerNames[i].contains(q) || candidates[i].phone.contains(q)) out.append(i);
    return out;
}

QList<qsizetype> filteredIndices(const QList<ImportCandidate>& candidates, const QString& query) {
    return filteredIndices(candidates, lowerNames(candidates), query);
}

QString importedStatus(qsizetype added, qsizetype skipped) {
    // With nothing added the skipped count is not mentioned. 2 added and 1 skipped read "✓ Added 2
    // contacts, 1 skipped."
    if (added == 0) return allPresent;
    QString text = QStringLiteral("✓ Added %1 contact%2").arg(added).arg(added == 1 ? QString() : QStringLiteral("s"));
    if (skipped > 0) text += QStringLiteral(", %1 skipped").arg(skipped);
    return text + u'.';
}

ImportResult importCandidates(const QList<ImportCandidate>& candidates, const QSet<QUuid>& ids,
                              const QList<WhatsAppContact>& existing) {
    ImportResult result;
    QSet<QString> known;
    for (const WhatsAppContact& c : existing) known.insert(c.phone);
    qsizetype chosen = 0, skipped = 0;
    for (const ImportCandidate& c : candidates) {
        if (!ids.contains(c.id)) continue;
        ++chosen;
        if (known.contains(c.phone)) {
            ++skipped;
            continue;
        }
        // Also guards against repeats within the import itself: a second chosen candidate with
        // this number counts as skipped.
        known.insert(c.phone);
        result.added.append({Json::newUuidText(), c.name, c.phone});
    }
    // An empty choice is told apart first, since importedStatus(0, 0) would claim the contacts
    // were already there.
    result.status = chosen == 0 ? noneSelected : importedStatus(result.added.size(), skipped);
    return result;
}

QString readFailureStatus(const PlatformError& error) {
    if (error.kind == PlatformError::Kind::permissionDenied) return denied;
    return QStringLiteral("Error: ") + error.description();
}

} // namespace WhatsAppPaneModel
