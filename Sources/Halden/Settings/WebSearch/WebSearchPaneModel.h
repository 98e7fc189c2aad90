#pragma once

#include "HaldenCore/Sections/WebSearchConfig.h"

#include <QList>
#include <QString>

#include <optional>

// The Web Search pane's rules over plain values: new sites, Save enabling, what Save stores, the editor's field
// texts, and the list edits. The pane reads the configuration, applies these and assigns it back.
namespace WebSearchPaneModel {

// A site for "Add Site": a fresh id, "globe" as its symbol, everything else empty or absent.
WebSearchSite newSite();

// Save is disabled while the name or the address is blank (spaces and tabs), or a search site has no trigger.
bool isSaveDisabled(const WebSearchSite& site);
// What Save stores: a bookmark without "http://" or "https://" gets "https://" before its trimmed address;
// everything else is kept exactly as typed.
WebSearchSite savedSite(WebSearchSite site);

// The Trigger Word field is there only for a search site.
bool showsTriggerField(const WebSearchSite& site);
// "Type <web trigger><trigger or "trigger"> followed by your query."
QString triggerFooter(const QString& webTrigger, const QString& trigger);
// The footer under the site list, naming the current web trigger.
QString listFooter(const QString& webTrigger);
// The alias field shows an absent alias as empty; emptying it stores none, any other text as typed.
QString aliasFieldText(const WebSearchSite& site);
std::optional<QString> aliasFromField(const QString& text);
// The row's second line: the web trigger and the site's trigger for a search site, none for a bookmark.
std::optional<QString> triggerLine(const QString& webTrigger, const WebSearchSite& site);

// A recorded combination (or a cleared one) as the site stores it: side-normalised modifiers.
void setShortcut(WebSearchSite& site, std::optional<quint16> keyCode, ModifierSet modifiers);

// Appends a new site.
void append(QList<WebSearchSite>& sites, const WebSearchSite& site);
// Replaces the first site with the saved site's id; false (nothing changed) when none has it any more.
bool replace(QList<WebSearchSite>& sites, const WebSearchSite& saved);
// Removes every site with this id.
void remove(QList<WebSearchSite>& sites, const QString& id);

// The identity of a site's row, which the settings search names as its target.
QString rowId(const WebSearchSite& site);

} // namespace WebSearchPaneModel
