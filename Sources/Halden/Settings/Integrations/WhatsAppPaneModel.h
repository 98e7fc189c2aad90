#pragma once

#include "HaldenCore/Sections/WhatsAppConfig.h"
#include "Platform/AddressBook.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

// What the WhatsApp pane checks, computes and says, without a screen.
namespace WhatsAppPaneModel {

inline constexpr int maxVisibleContacts = 3;
inline const QString digitsOnlyError = QStringLiteral("Phone number must contain only digits.");
inline const QString importSubtitle = QStringLiteral("Skips numbers you already have.");
inline const QString noCandidates = QStringLiteral("The address book has no contacts with phone numbers.");
inline const QString reading = QStringLiteral("Reading the address book…");
inline const QString noneSelected = QStringLiteral("No contacts selected.");
inline const QString allPresent = QStringLiteral("✓ All selected contacts already added.");
// The import status that switches the Import card to its denied form.
inline const QString denied = QStringLiteral("denied");

// What "Add Contact" does with the two fields.
struct AddOutcome {
    std::optional<WhatsAppContact> contact; // to append
    std::optional<QString> error;           // to show under the fields
    // Neither: an empty name or number, ignored without a word.
};
AddOutcome addContact(const QString& name, const QString& phone);
// The number without surrounding blanks, "+", spaces and dashes; decimal digits of other scripts become 0-9.
// Empty when anything else remains.
std::optional<QString> storedNumber(const QString& phone);
QString shownNumber(const QString& stored);

// The collapsed list's button: "Show <n> More" / "Show Less"; none for 3 contacts or fewer.
std::optional<QString> collapseTitle(qsizetype contacts, bool expanded);

// One number of the address book to offer; its id only tells candidates apart.
struct ImportCandidate {
    QUuid id;
    QString name;
    QString phone;
};

// (name, digits) for every number of every named contact, in the book's order: given and family name joined by
// a space (a contact without either is skipped), every character of a number that is not a decimal digit dropped.
QList<std::pair<QString, QString>> pairsFrom(const QList<AddressBookContact>& contacts);
// The first contact with a number keeps it; then sorted by name without regard to case (stable), equal names by
// number.
QList<ImportCandidate> deduplicateCandidates(const QList<std::pair<QString, QString>>& pairs);
// The candidates whose lower-cased name, else whose number, holds the trimmed, lower-cased query.
QList<qsizetype> filteredIndices(const QList<ImportCandidate>& candidates, const QString& query);
// The same with the lower-cased names made once (`lowerNames` in candidate order), for a search per keystroke.
QList<qsizetype> filteredIndices(const QList<ImportCandidate>& candidates, const QStringList& lowerNames, const QString& query);
QStringList lowerNames(const QList<ImportCandidate>& candidates);

struct ImportResult {
    QList<WhatsAppContact> added; // to append, in candidate order
    QString status;
};
// The chosen candidates not yet among `existing` (numbers compared exactly), and the status line.
ImportResult importCandidates(const QList<ImportCandidate>& candidates, const QSet<QUuid>& ids,
                              const QList<WhatsAppContact>& existing);
QString importedStatus(qsizetype added, qsizetype skipped);
// "Error: <description>", or `denied` for a refusal.
QString readFailureStatus(const PlatformError& error);

} // namespace WhatsAppPaneModel
