/*
 * Builds the sheet that adds or edits one web-search site and keeps it in step with a private copy
 * of that site. The constructor creates the three cards and then calls refresh(), which works out
 * from the copy what is enabled, shown and previewed. Edits are written into m_site first, and
 * those that affect the rest of the sheet call refresh() afterwards, so state is derived from
 * m_site and not read back from the widgets. Saving passes the copy through the pane model to the
 * onSave callback.
 */
#include "Halden/Settings/WebSearch/SiteEditor.h"

#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "Halden/Settings/WebSearch/SiteIcon.h"
#include "Halden/Settings/WebSearch/SiteLogoWell.h"
#include "Halden/Settings/WebSearch/WebSearchPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/ShortcutConflictChecker.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Windows/QNOpenPanel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The editor listens to textEdited, which Qt emits for typing but not for setText(), so filling a
// field here does not write back into the site.
QNLineEdit* textField(const QString& text, const QString& placeholder) {
    auto* field = new QNLineEdit;
    field->setPlaceholder(placeholder);
    field->setText(text);
    return field;
}

// Fills in only a missing icon chooser. An empty chooseLogo is passed on as it is, because
// SiteLogoWell supplies its own panel for that case.
SiteEditorPanels standardPanels(QWidget* parent, SiteEditorPanels panels) {
    // The chooser is stored as a callback, so it holds the parent weakly: once the widget is gone
    // the panel gets a null owner instead of a dangling pointer.
    QPointer<QWidget> owner(parent);
    if (!panels.chooseIcon)
        panels.chooseIcon = [owner] {
            return QNOpenPanel::chooseFile(owner, QStringLiteral("Choose an icon image"),
                                           {QStringLiteral("Images (*.svg *.png *.jpg *.jpeg *.pdf *.tiff *.tif *.bmp *.gif)")});
        };
    return panels;
}

} // namespace

// The base class is initialised before m_site exists, so the first Save state has to come from the
// `site` parameter. The save callback captures `this` at the same early point and must not run
// until construction is done.
SiteEditor::SiteEditor(ConfigManager& configManager, const WebSearchSite& site, bool isNew,
                       std::function<void(const WebSearchSite&)> onSave, std::function<void()> onCancel, SiteEditorPanels panels,
                       QWidget* parent)
    : QNSheetView(isNew ? QStringLiteral("Add Site") : QStringLiteral("Edit Site"), QStringLiteral("Cancel"), QStringLiteral("Save"),
                  WebSearchPaneModel::isSaveDisabled(site), false, std::move(onCancel), [this] { save(); }, parent),
      m_config(configManager), m_site(site), m_isNew(isNew), m_onSave(std::move(onSave)),
      m_panels(standardPanels(this, std::move(panels))) {
    addContent(buildSiteCard());
    addContent(buildShortcutCard());
    addContent(buildIconCard());
    contentLayout()->addStretch(1);
    // Has to follow all three build calls: refresh() dereferences widgets from the site card and
    // the icon card, which are null until then.
    refresh();
}

QNSettingsCard* SiteEditor::buildSiteCard() {
    auto* card = new QNSettingsCard;
    m_logo = new SiteLogoWell(m_site.logoData, m_panels.chooseLogo);
    card->addWidget(m_logo);
    // No refresh() is needed for the preview, since its icon is chosen without the logo; the bytes
    // are just stored for Save.
    connect(m_logo, &SiteLogoWell::logoDataEdited, this, [this](const std::optional<QByteArray>& logo) { m_site.logoData = logo; });

    m_name = textField(m_site.displayName, QString());
    m_name->setAccessibleName(QStringLiteral("Display Name"));
    card->addWidget(new QNSheetField(QStringLiteral("Display Name"), std::nullopt, m_name));
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_site.displayName = text;
        refresh();
    });

    m_url = textField(m_site.urlTemplate, QStringLiteral("https://…"));
    m_url->setAccessibleName(QStringLiteral("URL"));
    card->addWidget(new QNSheetField(QStringLiteral("URL"), QStringLiteral("Include {query} to make this a search site."), m_url));
    connect(m_url, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_site.urlTemplate = text;
        refresh();
    });

    m_trigger = textField(m_site.trigger, QStringLiteral("e.g. yt"));
    m_trigger->setAccessibleName(QStringLiteral("Trigger Word"));
    // The footer starts empty. Its label is kept because refresh() rewrites the text from the
    // configured web trigger and the trigger typed so far.
    auto* triggerField = new QNSheetField(QStringLiteral("Trigger Word"), QString(), m_trigger);
    m_triggerField = triggerField;
    m_triggerFooter = triggerField->footerLabel();
    card->addWidget(m_triggerField);
    connect(m_trigger, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_site.trigger = text;
        refresh();
    });

    m_alias = textField(WebSearchPaneModel::aliasFieldText(m_site), QStringLiteral("e.g. gh"));
    m_alias->setAccessibleName(QStringLiteral("Alias (optional)"));
    card->addWidget(new QNSheetField(QStringLiteral("Alias (optional)"),
                                     QStringLiteral("Type the alias in the palette to find this site quickly."), m_alias));
    // The alias goes through the pane model in both directions, so the field's text need not equal
    // the stored value. This handler skips refresh(); if anything there comes to depend on the
    // alias, a call is needed here.
    connect(m_alias, &QLineEdit::textEdited, this, [this](const QString& text) { m_site.alias = WebSearchPaneModel::aliasFromField(text); });
    return card;
}

QNSettingsCard* SiteEditor::buildShortcutCard() {
    auto* card = new QNSettingsCard(QStringLiteral("Shortcut"));
    // The recorder keeps no shortcut of its own for the editor: it reads key and modifiers from
    // m_site through the first two callbacks. The third stores a new shortcut and then refreshes
    // the recorder itself, because SiteEditor::refresh() does not touch it. It reads m_recorder
    // when called, so it must not run before this assignment is complete.
    m_recorder = new ShortcutRecorderView(
        [this] { return m_site.keyCode; }, [this] { return m_site.effectiveModifiers(); },
        [this](std::optional<quint16> key, ModifierSet mods) {
            WebSearchPaneModel::setShortcut(m_site, key, mods);
            m_recorder->refresh();
        },
        [this](quint16 key, ModifierSet mods) {
            // The configuration is fetched at each check, so a candidate is compared with the
            // settings as they are then, not as they were when the sheet opened.
            return ShortcutConflictChecker::conflictName(key, mods, m_site.id, m_config.config(), m_config.shortcutOverrides());
        });
    card->addRow(new QNSettingsRow(QStringLiteral("command"), std::nullopt, QStringLiteral("Global Shortcut"), QStringLiteral("Optional"),
                                   m_recorder));
    return card;
}

QNSettingsCard* SiteEditor::buildIconCard() {
    auto* card = new QNSettingsCard(QStringLiteral("Icon"));
    // Preview and buttons share one container so that refresh() can hide them together through
    // m_imageField.
    auto* imageRow = new QWidget;
    auto* row = new QHBoxLayout(imageRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_preview = new SiteIconView(SiteIconView::Use::preview);
    row->addWidget(m_preview);
    m_chooseImage = new AccentTextButton(QStringLiteral("Choose Image…"));
    row->addWidget(m_chooseImage);
    m_removeImage = new AccentTextButton(QStringLiteral("Remove"));
    m_removeImage->setColor(QNSystemColors::red);
    row->addWidget(m_removeImage);
    row->addStretch(1);
    m_imageField = new QNSheetField(QString(), std::nullopt, imageRow);
    card->addWidget(m_imageField);
    connect(m_chooseImage, &QAbstractButton::clicked, this, &SiteEditor::pickImage);
    connect(m_removeImage, &QAbstractButton::clicked, this, [this] {
        // With the path gone, refresh() hides this button, brings the symbol field back and lets
        // the preview fall to the trigger's built-in icon or the symbol.
        m_site.iconImagePath.reset();
        refresh();
    });

    m_symbol = textField(m_site.iconName, QStringLiteral("globe"));
    m_symbol->setAccessibleName(QStringLiteral("Symbol (fallback)"));
    m_symbolField = new QNSheetField(QStringLiteral("Symbol (fallback)"), std::nullopt, m_symbol);
    card->addWidget(m_symbolField);
    connect(m_symbol, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_site.iconName = text;
        refresh();
    });
    return card;
}

void SiteEditor::showEvent(QShowEvent* event) {
    QNSheetView::showEvent(event);
    QPointer<QNLineEdit> name(m_name);
    // The zero timer moves the focus change to the event loop, after the show event has been
    // handled. The editor as context drops the call if the sheet is destroyed first. This happens
    // on every show, not just the first.
    QTimer::singleShot(0, this, [name] {
        if (name) name->setFocus(Qt::OtherFocusReason);
    });
}

void SiteEditor::pickImage() {
    const std::optional<QString> path = m_panels.chooseIcon ? m_panels.chooseIcon() : std::nullopt;
    // A cancelled panel leaves the earlier image path in place; clearing it is the Remove button's
    // job.
    if (!path) return;
    m_site.iconImagePath = *path;
    refresh();
}

void SiteEditor::save() {
    // save() is public and can be called without the button, so the button's disabled state alone
    // would not keep an incomplete site from onSave.
    if (WebSearchPaneModel::isSaveDisabled(m_site)) return;
    if (m_onSave) m_onSave(WebSearchPaneModel::savedSite(m_site));
}

// Recomputes everything from m_site, so it can be called after any edit and in any order. It sets
// no line edit's text, which leaves the cursor alone while the user types.
void SiteEditor::refresh() {
    setSaveDisabled(WebSearchPaneModel::isSaveDisabled(m_site));
    const QString webTrigger = m_config.config().search.webTrigger;
    const bool search = m_site.isSearchSite();
    m_triggerField->setVisible(WebSearchPaneModel::showsTriggerField(m_site));
    m_triggerFooter->setText(WebSearchPaneModel::triggerFooter(webTrigger, m_site.trigger));
    // Hiding the row does not clear the path: a site that stops being a search site keeps its
    // image in m_site, and the row shows it again if the URL becomes a search URL.
    m_imageField->setVisible(search);
    m_removeImage->setVisible(m_site.iconImagePath.has_value());
    // A search site with an image hides the symbol; a search site without one, or a site that is
    // not a search site, shows it.
    m_symbolField->setVisible(!search || !m_site.iconImagePath);
    // Cheap enough for each keystroke: the view returns early unless the trigger, symbol name or
    // icon file changed, so typing a name or URL starts no decode.
    m_preview->setSite(m_site);
}
