/*
 * Builds sample widgets from the settings, HUD, sheet and theme components and offers them as
 * named, sized sections with a builder function. gallerySections() joins the local table to the
 * lists from the other galleries and to samples the settings panes supply. renderGallery() and
 * makeGalleryWindow() both walk that list and run a section's builder once for dark and once for
 * light, forcing the appearance on the finished widget. Builders therefore run repeatedly in one
 * process and must return a new, parentless widget, which the caller then owns. The disclosure
 * store and the HUD states are function statics, shared by the copies built from them.
 */
#include "Gallery.h"
#include "HaldenCore/Config/HaldenConfig.h"

#include "AIGallery.h"
#include "AppsGallery.h"
#include "FeedbackGallery.h"
#include "FilesGallery.h"
#include "PaletteGallery.h"
#include "ShellGallery.h"

#include "Halden/Settings/SettingsPanes.h"

#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/UI/HUD/HaldenHUDWindow.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/ShortcutBadges.h"
#include "HaldenCore/UI/Progress/QNProgressFill.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Settings/QNHelp.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNPageStackHost.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "HaldenCore/Core/UserDefaults.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

// The colour is looked up at paint time with this widget as argument. It can't be fixed at
// construction, because the callers force dark or light after the builder has returned.
void Backdrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QNColors::bg(this));
}

namespace {

// Small dim heading for a group of samples. It has no parent until the caller puts it in a layout,
// which takes it over.
QNLabel* caption(const QString& text) {
    return new QNLabel(text, QNFonts::system(11, QFont::Medium), QNColors::textDim);
}

// The disclosure state of the gallery lives in a throw-away file, so it never touches the user's defaults.
QNDisclosureStore& galleryDisclosure() {
    // Declaration order matters. The store is built on the defaults and the defaults on a file in
    // the directory; statics are destroyed in reverse, so the directory is removed last, after
    // both users of it are gone.
    static QTemporaryDir dir;
    static UserDefaults defaults(dir.filePath(QStringLiteral("gallery.ini")));
    static QNDisclosureStore store(defaults);
    return store;
}

// Shows the row types in three cards, then a footnote and a strip of buttons. The controls get
// fixed sample values and no change handlers, so using one in the gallery window has no effect on
// real settings.
QWidget* rowsPane() {
    auto* pane = new QNSettingsPane(QStringLiteral("Rows and Controls"), TaskIntegrationConfig::help());
    auto* basics = new QNSettingsCard(QStringLiteral("Rows"));
    basics->addRow(new QNSettingsRow(QString(), std::nullopt, QStringLiteral("Row without icon"), std::nullopt));
    // Dividers are not implied between rows and have to be added by hand. In this pane 16 is
    // passed wherever a neighbouring row has no icon; between two rows with icons the default is
    // used.
    basics->addDivider(16);
    // The percent sign and the asterisks are test characters: they would come out changed if the
    // subtitle were treated as a format string or as markup.
    basics->addRow(new QNSettingsRow(QStringLiteral("gearshape"), std::nullopt, QStringLiteral("Row with icon"),
                                     QStringLiteral("A subtitle explains the setting; 100% literal *text*.")));
    basics->addDivider();
    basics->addRow(new QNSettingsToggle(QStringLiteral("bell"), QNColors::accent, QStringLiteral("Toggle on"), std::nullopt, true));
    basics->addDivider();
    basics->addRow(new QNSettingsToggle(QStringLiteral("moon"), std::nullopt, QStringLiteral("Toggle off"),
                                        QStringLiteral("With a subtitle"), false));
    basics->addDivider();
    // This row and the next get the same icon and the same pair of texts and differ in title and
    // flag, so the two show what the flag changes.
    basics->addRow(new QNSettingsStatusRow(QStringLiteral("wifi"), std::nullopt, QStringLiteral("Status active"), true,
                                           QStringLiteral("Connected"), QStringLiteral("Offline")));
    basics->addDivider();
    basics->addRow(new QNSettingsStatusRow(QStringLiteral("wifi"), std::nullopt, QStringLiteral("Status inactive"), false,
                                           QStringLiteral("Connected"), QStringLiteral("Offline")));
    pane->addContent(basics);

    auto* values = new QNSettingsCard(QStringLiteral("Values"));
    // The initial value is an option's key, not its label or position: "b" picks "Second choice".
    values->addRow(new QNSettingsPicker(QStringLiteral("globe"), std::nullopt, QStringLiteral("Picker"), std::nullopt,
                                        QStringLiteral("b"),
                                        {{QStringLiteral("a"), QStringLiteral("First")}, {QStringLiteral("b"), QStringLiteral("Second choice")}}));
    values->addDivider();
    // After the subtitle come value, minimum, maximum and step. The value should lie on the step
    // grid: 250 is five steps of 50 above 0.
    values->addRow(new QNSettingsStepper(QStringLiteral("timer"), std::nullopt, QStringLiteral("Stepper"),
                                         QStringLiteral("Step 50, 0 to 1000"), 250, 0, 1000, 50, QStringLiteral("ms")));
    values->addDivider();
    // Turns the 0 to 1 value into the text shown for it. Multiplying a step such as 0.55 by 100
    // can leave a tiny binary remainder, so qRound comes before formatting; 0.6 gives "60 %".
    values->addRow(new QNSettingsSlider(QStringLiteral("speaker.wave.2"), std::nullopt, QStringLiteral("Slider"), std::nullopt,
                                        0.6, 0, 1, 0.05, [](double v) { return QStringLiteral("%1 %").arg(qRound(v * 100)); }));
    values->addDivider(16);
    auto* segmentRow = new QNSettingsRow(QString(), std::nullopt, QStringLiteral("Segmented"), std::nullopt,
                                         new QNSegmentedControl({{1, QStringLiteral("Auto")}, {2, QStringLiteral("Light")}, {3, QStringLiteral("Dark")}},
                                                                2, QStringLiteral("Appearance")));
    // Pins the control to 220 pixels, so that its three segments keep their width however wide the
    // card becomes.
    segmentRow->trailing()->setFixedWidth(220);
    values->addRow(segmentRow);
    values->addDivider(16);
    values->addRow(new QNSettingsRow(QString(), std::nullopt, QStringLiteral("Dropdown"), std::nullopt,
                                     new QNDropdown({{1, QStringLiteral("English")}, {2, QStringLiteral("Deutsch")}}, 1)));
    pane->addContent(values);

    auto* list = new QNSettingsCard(QStringLiteral("Buttons and lists"));
    auto* item = new QNSettingsListItem(new QNLabel(QStringLiteral("github.com"), QNFonts::system(13), QNColors::text),
                                        new QNSettingsEditButton);
    list->addRow(item);
    list->addDivider(16);
    list->addRow(new QNSettingsListItem(new QNLabel(QStringLiteral("Without trailing view"), QNFonts::system(13), QNColors::text)));
    list->addDivider(16);
    list->addRow(new QNSettingsAddButton(QStringLiteral("Add Site")));
    pane->addContent(list);
    pane->addContent(new QNSettingsFooterText(
        QStringLiteral("A footnote explains the card above in a few sentences. It wraps onto as many lines as it needs "
                       "and is never cut off, however narrow the card becomes.")));

    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(new QNSettingsAccentButton(QStringLiteral("Save")));
    row->addWidget(new QNSettingsAccentButton(QStringLiteral("Import"), QStringLiteral("square.and.arrow.down")));
    // The third argument marks a destructive action and the fourth disables the button. The two
    // "Disabled" buttons below differ in the third argument alone, which puts both disabled looks
    // side by side.
    row->addWidget(new QNSettingsAccentButton(QStringLiteral("Delete"), QStringLiteral("trash"), true));
    row->addWidget(new QNSettingsAccentButton(QStringLiteral("Disabled"), std::nullopt, false, true));
    row->addWidget(new QNSettingsAccentButton(QStringLiteral("Disabled"), std::nullopt, true, true));
    row->addWidget(new QNSettingsEditButton);
    row->addWidget(new QNSettingsDeleteButton);
    row->addStretch(1);
    pane->addContent(buttons);
    return pane;
}

// Shows text inputs, navigation rows, a choice list and two collapsible parts, one set open and
// one left at its stored state. The values are samples passed straight to the constructors.
QWidget* inputsPane() {
    auto* pane = new QNSettingsPane(QStringLiteral("Inputs and Patterns"));
    auto* text = new QNSettingsCard(QStringLiteral("Text"));
    text->addRow(new QNSettingsTextField(QStringLiteral("link"), std::nullopt, QStringLiteral("Server"),
                                         QStringLiteral("https://example.com"), false, QString()));
    text->addDivider();
    text->addRow(new QNSettingsTextField(QStringLiteral("key"), std::nullopt, QStringLiteral("Port"), QStringLiteral("8080"),
                                         true, QStringLiteral("17384"), 120.0));
    text->addDivider();
    text->addRow(new QNSettingsSecureField(QStringLiteral("lock"), std::nullopt, QStringLiteral("API Token"),
                                           QStringLiteral("Paste token"), QStringLiteral("secret-token"), true));
    text->addDivider();
    auto* revealed = new QNSettingsSecureField(QStringLiteral("lock"), std::nullopt, QStringLiteral("Revealed"),
                                               QStringLiteral("Paste token"), QStringLiteral("secret-token"), true);
    // click() runs the button's handlers before it returns, so the field is revealed in the same
    // way as by a user's press. The row above, built from the same text, keeps its starting state
    // for comparison.
    revealed->revealButton()->click();
    text->addRow(revealed);
    text->addDivider();
    text->addRow(new QNSettingsTriggerRow(QString(), QStringLiteral("gh "), QStringLiteral("Type this in the palette")));
    text->addDivider(16);
    text->addRow(new QNSettingsTextEditor(QStringLiteral("Prompt"), QStringLiteral("Sent before the selected text"),
                                          QStringLiteral("Rewrite the text in a friendly tone."), 70));
    pane->addContent(text);

    auto* nav = new QNSettingsCard(QStringLiteral("Navigation"));
    nav->addRow(new QNSettingsNavigationRow(QStringLiteral("paintbrush"), std::nullopt, QStringLiteral("Appearance"),
                                            std::nullopt, QStringLiteral("Automatic")));
    nav->addDivider();
    nav->addRow(new QNSettingsNavigationRow(QStringLiteral("keyboard"), std::nullopt, QStringLiteral("Shortcuts"),
                                            QStringLiteral("Without a value"), std::nullopt));
    pane->addContent(nav);

    // The first argument is the key of the selected option, here "New note". An option lists key,
    // title, description, an optional badge and an optional reason why it can't be chosen; "a"
    // carries the badge and "c" the reason.
    auto* choices = new QNChoiceList(
        QStringLiteral("b"),
        {{QStringLiteral("a"), QStringLiteral("Quick note"), QStringLiteral("Appends to today's note."), QStringLiteral("RECOMMENDED"), std::nullopt},
         {QStringLiteral("b"), QStringLiteral("New note"), QStringLiteral("Creates a note per capture."), std::nullopt, std::nullopt},
         {QStringLiteral("c"), QStringLiteral("Daily journal"), QStringLiteral("Unused"), std::nullopt,
          QStringLiteral("Needs the journal plug-in.")}},
        [](const QVariant& value) -> QWidget* {
            // Asked with an option's key for an extra widget to go with it. A null result means
            // there is none, so "Quick note" alone gets key badges.
            if (value != QStringLiteral("a")) return nullptr;
            return ShortcutBadgeRow::fromHint(QStringLiteral("⌘⇧N"), false);
        });
    pane->addContent(choices);

    auto* advancedBody = new QNSettingsCard;
    advancedBody->addRow(new QNSettingsToggle(QString(), std::nullopt, QStringLiteral("Verbose logging"), std::nullopt, false));
    // Written before the section with the same key is built, so that the section finds itself
    // open. The store outlives the page, so the value is set again on each build, in case an
    // earlier copy was collapsed. Nothing here writes "gallery.closed".
    galleryDisclosure().setExpanded(QStringLiteral("gallery.open"), true);
    pane->addContent(new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("gallery.open"), advancedBody,
                                            &galleryDisclosure()));
    pane->addContent(new QNSettingsAdvanced(QStringLiteral("Log Viewer"), QStringLiteral("gallery.closed"),
                                            new QNLabel(QStringLiteral("hidden"), QNFonts::system(12), QNColors::text),
                                            &galleryDisclosure()));
    return pane;
}

// Stacks the smaller building blocks, from badges through text inputs to panel frames, on a plain
// backdrop, with a caption over each group.
QWidget* modifiersPage() {
    auto* page = new Backdrop;
    auto* grid = new QVBoxLayout(page);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setSpacing(12);

    grid->addWidget(caption(QStringLiteral("Key-cap badges")));
    // One entry has to spell out std::pair, since that fixes the element type for the entries
    // written as bare braces. The flag draws the badges as they look on a selected row; the
    // samples include a two-chord hint and a single key without modifiers.
    for (const auto& [hint, selected] : {std::pair{QStringLiteral("⌘⇧K"), false}, {QStringLiteral("⌃⌥Space"), false},
                                        {QStringLiteral("⌘K⌘C"), true}, {QStringLiteral("F5"), false}, {QStringLiteral("⌘↩"), true}})
        grid->addWidget(ShortcutBadgeRow::fromHint(hint, selected));

    grid->addWidget(caption(QStringLiteral("Input field, editor, divider")));
    auto* field = new QNLineEdit;
    field->setPlaceholder(QStringLiteral("Search…"));
    grid->addWidget(field);
    auto* filled = new QNLineEdit;
    filled->setText(QStringLiteral("Typed text"));
    grid->addWidget(filled);
    auto* editor = new QNTextEditor(60);
    editor->setText(QStringLiteral("A multi-line editor\nwith two lines."));
    grid->addWidget(editor);
    grid->addWidget(new QNDivider);

    grid->addWidget(caption(QStringLiteral("Panel background with and without shadow")));
    auto* panels = new QHBoxLayout;
    auto* withShadow = new QNPanelFrame(true);
    withShadow->setFixedSize(260, 170);
    auto* inner = new QVBoxLayout(withShadow);
    inner->addWidget(new QNLabel(QStringLiteral("Panel"), QNFonts::system(15, QFont::DemiBold), QNColors::text), 0, Qt::AlignCenter);
    panels->addWidget(withShadow);
    auto* flat = new QNPanelFrame(false);
    flat->setFixedSize(180, 90);
    // The row is as high as the 170-pixel panel beside it. Without the top alignment the 90-pixel
    // panel would be centred in that height.
    panels->addWidget(flat, 0, Qt::AlignTop);
    panels->addStretch(1);
    grid->addLayout(panels);
    // Takes up the height left over, so the samples stay together at the top instead of being
    // spread down the page.
    grid->addStretch(1);
    return page;
}

QWidget* hudPage() {
    auto* page = new Backdrop;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    // Static because the views built from these states outlive this call. In the gallery window
    // the dark and the light page exist together and share the three states; a new build sets the
    // same messages again, so the order of builds doesn't matter.
    static HaldenHUDState plain, spinning, longText;
    plain.setMessage(QStringLiteral("Copied to clipboard"));
    spinning.setMessage(QStringLiteral("Transcribing…"));
    spinning.setSpinning(true);
    longText.setMessage(QStringLiteral("Couldn't reach the server at https://tasks.example.com: the connection timed out "
                                       "after 10 seconds, and the request will not be retried automatically."));
    for (HaldenHUDState* state : {&plain, &spinning, &longText}) {
        auto* view = new HaldenHUDView(*state);
        // Has to come before the next line, which reads the size hint once and freezes it as the
        // fixed size. The page is 560 wide, 512 inside its margins, so a limit of 440 leaves 72
        // pixels for what the view draws around its content.
        if (state == &longText) view->setMaximumContentWidth(440);
        view->setFixedSize(view->sizeHint());
        column->addWidget(view, 0, Qt::AlignLeft);
    }
    column->addWidget(caption(QStringLiteral("A long message is elided to the screen width")));
    column->addStretch(1);
    return page;
}

// The document comes from the keyboard integration's own configuration, so the sample follows that
// help text when it changes.
QWidget* helpPage() { return new QNHelpDocumentView(KeyboardIntegrationConfig::help()); }

QWidget* sheetPage() {
    // Both handlers are empty: the sheet stands on a page by itself here, with no presenter to
    // close it and nothing to save to.
    auto* sheet = new QNSheetView(QStringLiteral("Edit Site"), QStringLiteral("Cancel"), QStringLiteral("Save"), false, true,
                                  [] {}, [] {});
    auto* card = new QNSettingsCard;
    auto* name = new QNLineEdit;
    name->setText(QStringLiteral("GitHub"));
    card->addRow(new QNSheetField(QStringLiteral("Name"), std::nullopt, name));
    card->addDivider(16);
    auto* url = new QNLineEdit;
    url->setPlaceholder(QStringLiteral("https://example.com/search?q={query}"));
    card->addRow(new QNSheetField(QStringLiteral("Address"), QStringLiteral("{query} is replaced by what you type."), url));
    card->addDivider(16);
    card->addRow(new QNSheetToggle(QStringLiteral("Show in general search"), QStringLiteral("Also lists the site without its trigger."), true));
    sheet->addContent(card);
    auto* page = new Backdrop;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    return page;
}

// Shows a pane with a second page already opened over it. Everything made here hangs below the
// returned host, so deleting the host is enough.
QWidget* pagesPage() {
    auto* navigation = new QNSettingsPageNavigation;
    auto* host = new QNPageStackHost(navigation);
    // The host's constructor needs the navigation object, so that object is made first without a
    // parent. From this line on it is deleted together with the host.
    navigation->setParent(host);
    host->setSectionTitle(QStringLiteral("Search"));
    auto* pane = new QNSettingsPane(QStringLiteral("Search"));
    auto* card = new QNSettingsCard;
    auto* row = new QNSettingsNavigationRow(QStringLiteral("globe"), std::nullopt, QStringLiteral("Web Sites"), std::nullopt,
                                            QStringLiteral("8 sites"));
    card->addRow(row);
    pane->addContent(card);
    host->setPane(pane);
    // Ties the presenter to the row and hands it a function that builds the content, so the
    // content need not exist yet. The pane is already in the host at this point.
    auto* sheet = qnSheet(row, 480, 520, {}, [] {
        auto* choice = new QNSheetView(QStringLiteral("Web Sites"), QStringLiteral("Done"), std::nullopt, false, false, {}, {});
        choice->addContent(new QNChoiceList(1, {{1, QStringLiteral("Google"), std::nullopt, std::nullopt, std::nullopt},
                                                {2, QStringLiteral("DuckDuckGo"), QStringLiteral("Private search"), std::nullopt, std::nullopt}}));
        return choice;
    });
    // The sheet is the context object, so the connection ends when the sheet is deleted and the
    // captured pointer can't be used after that.
    QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet] { sheet->setPresented(true); });
    // Opened at once so that a still image shows the opened page; the click handler above serves
    // the interactive window.
    sheet->setPresented(true);
    return host;
}

QWidget* progressPage() {
    auto* page = new Backdrop;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    // Both ends and the values near them. On a 560-pixel page the bar is 512 wide, so 0.999 falls
    // about half a pixel short of full and shows how a nearly finished value is drawn. The
    // caption's default number format prints 1.0 as "1".
    for (double p : {0.0, 0.3, 0.85, 0.999, 1.0}) {
        column->addWidget(caption(QStringLiteral("progress %1").arg(p)));
        auto* fill = new QNProgressFill(p, QNColors::accent);
        fill->setFixedHeight(28);
        column->addWidget(fill);
    }
    column->addWidget(caption(QStringLiteral("Slim scroller")));
    auto* list = new QScrollArea;
    auto* results = new QWidget;
    auto* resultColumn = new QVBoxLayout(results);
    // Forty rows are far more than the 140-pixel list can show, so there is something to scroll.
    for (int i = 1; i <= 40; ++i)
        resultColumn->addWidget(new QNLabel(QStringLiteral("Result %1").arg(i), QNFonts::system(13), QNColors::text));
    list->setWidget(results);
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Must follow setWidget(), which switches the background fill on. The viewport needs the same
    // treatment, or one of the two would paint its palette colour over the backdrop.
    results->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
    list->setFixedHeight(140);
    column->addWidget(list);
    HaldenScrollInjector::configure(list);
    // The scroll bar has no useful range until the list has been laid out, so the position is set
    // from the event loop. renderGallery() shows the page before it runs its loop. A maximum of
    // 600 would put the list at 200. The list as context cancels the call if it is deleted first.
    QTimer::singleShot(0, list, [list] { list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 3); });
    column->addStretch(1);
    return page;
}

// Swatches of every colour token.
class TokenSwatches : public QWidget {
protected:
    // Draws four swatches to a row and a gradient bar below them. The 19 entries fill rows 0 to 4,
    // and the bar takes the place of row 5, at y = 24 + 5 * 70 = 374. There is room for one more
    // entry; a 21st would land on the bar, which would then have to move down, and the section's
    // height with it.
    void paintEvent(QPaintEvent*) override {
        struct Entry {
            const char* name;
            QNColorToken token;
        };
        const Entry entries[] = {{"bg", QNColors::bg},
                                 {"text", QNColors::text},
                                 {"textMuted", QNColors::textMuted},
                                 {"textDim", QNColors::textDim},
                                 {"textSelected", QNColors::textSelected},
                                 {"accent", QNColors::accent},
                                 {"gradient2", QNColors::gradient2},
                                 {"gradient3", QNColors::gradient3},
                                 {"accentGlow", QNColors::accentGlow},
                                 {"accentSoft", QNColors::accentSoft},
                                 {"highlightRow", QNColors::highlightRow},
                                 {"surface", QNColors::surface},
                                 {"surfaceHover", QNColors::surfaceHover},
                                 {"glass", QNColors::glass},
                                 {"glassBorder", QNColors::glassBorder},
                                 {"glassHighlight", QNColors::glassHighlight},
                                 {"panelBorder", QNColors::panelBorder},
                                 {"selectedGlass", QNColors::selectedGlass},
                                 {"selectedBorder", QNColors::selectedBorder}};
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QNColors::bg(this));
        p.setFont(QNFonts::system(11));
        int i = 0;
        for (const Entry& e : entries) {
            // Integer division gives the row and the remainder the column. Entry 18 has column 2
            // and row 4, so its cell starts at x = 324, y = 304.
            const QRectF cell(24 + (i % 4) * 150, 24 + (i / 4) * 70, 130, 40);
            p.setPen(QPen(QNColors::glassBorder(this), 1));
            // The table holds tokens, not colours; calling one with this widget gives the colour
            // for the widget's own appearance.
            p.setBrush(e.token(this));
            p.drawRoundedRect(cell, 8, 8);
            p.setPen(QNColors::textMuted(this));
            // Moves the cell down by 44 and cuts 24 off its height. The name gets a strip 16
            // pixels high, 4 below the swatch, which ends 10 pixels before the next row.
            p.drawText(cell.translated(0, 44).adjusted(0, 0, 0, -24), Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(e.name));
            ++i;
        }
        // The gradient runs in widget coordinates, not relative to the shape. Its ends, 24 and
        // 594, match the bar's left edge and its width of 570, so changing the bar means changing
        // both.
        QLinearGradient gradient(24, 0, 594, 0);
        gradient.setColorAt(0, QNColors::gradient1(this));
        gradient.setColorAt(0.5, QNColors::gradient2(this));
        gradient.setColorAt(1, QNColors::gradient3(this));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(QRectF(24, 24 + 5 * 70, 570, 24), 12, 12);
    }
};

QWidget* tokensPage() { return new TokenSwatches; }

// Every symbol the resolver knows, and one it does not (the fallback).
class SymbolSheet : public QWidget {
protected:
    // Draws icon and name in six columns, 128 apart, in rows of 44. At the section's height of 600
    // there is room for 13 full rows, or 78 names including the unknown one; a longer list needs a
    // taller section.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QNColors::bg(this));
        p.setFont(QNFonts::system(9));
        QStringList names = SymbolIcons::knownSymbols();
        names.append(QStringLiteral("no.such.symbol"));
        int i = 0;
        for (const QString& name : names) {
            const QRectF cell(16 + (i % 6) * 128, 16 + (i / 6) * 44, 120, 40);
            SymbolIcons::paint(p, QRectF(cell.left(), cell.top(), 24, 24), name, 16, QNColors::text(this));
            p.setPen(QNColors::textMuted(this));
            // The text starts 26 pixels in, past the icon, and its 94 pixels end exactly at the
            // cell's edge. Cutting in the middle keeps both the start and the last part of a long
            // dotted name.
            p.drawText(QRectF(cell.left() + 26, cell.top(), 94, 24), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(name, Qt::ElideMiddle, 94));
            ++i;
        }
    }
};

QWidget* symbolsPage() { return new SymbolSheet; }

// Gives content without a background of its own the gallery's one. The layout makes the content a
// child of the page, and the zero margins let it fill the page.
QWidget* onBackdrop(QWidget* content) {
    auto* page = new Backdrop;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    return page;
}

// The pages the settings panes offer of themselves, in section order.
QList<GallerySection> paneSampleSections() {
    QList<GallerySection> sections;
    for (const SettingsPaneEntry& entry : SettingsPanes::entries()) {
        // Panes may leave the samples function empty, and calling an empty std::function would
        // throw.
        if (!entry.samples) continue;
        for (const SettingsPaneSample& sample : entry.samples()) {
            // The builder runs long after this loop, so the lambda keeps a copy of sample.build
            // rather than a reference to the loop's element. The explicit std::function gives both
            // branches of the conditional the same type.
            auto build = sample.onBackdrop ? std::function<QWidget*()>([b = sample.build] { return onBackdrop(b()); }) : sample.build;
            sections.append({sample.name, sample.size, build});
        }
    }
    return sections;
}

} // namespace

// The order here is the order of the tabs and of the rendered files. Names become file names, so
// they must be unique across the joined lists, or a later image would overwrite an earlier one.
// Builders are stored, not run, so asking for the list creates none of the local pages. The size
// is the image size and, up to a limit, the minimum size in the window.
QList<GallerySection> gallerySections() {
    return QList<GallerySection>{
        {QStringLiteral("rows"), QSize(760, 1180), rowsPane},
        {QStringLiteral("inputs"), QSize(760, 1150), inputsPane},
        {QStringLiteral("modifiers"), QSize(560, 720), modifiersPage},
        {QStringLiteral("hud"), QSize(560, 260), hudPage},
        {QStringLiteral("help"), QSize(540, 620), helpPage},
        {QStringLiteral("sheet"), QSize(480, 460), sheetPage},
        {QStringLiteral("pages"), QSize(620, 420), pagesPage},
        {QStringLiteral("progress"), QSize(560, 560), progressPage},
        {QStringLiteral("tokens"), QSize(640, 440), tokensPage},
        {QStringLiteral("symbols"), QSize(800, 600), symbolsPage},
        {QStringLiteral("replacements"), QSize(760, 900), replacementsPage},
    } + shellGallerySections() + keyboardGallerySections() + aiGallerySections() + paletteGallerySections() +
           filesGallerySections() + appsGallerySections() + feedbackGallerySections() + paneSampleSections();
}

// Runs one widget at a time through build, force, show, wait, grab and delete. The result of
// mkpath() is not checked: if the directory can't be made, saving fails and the returned list
// stays empty.
QStringList renderGallery(const QString& dir) {
    QDir().mkpath(dir);
    QStringList written;
    for (const GallerySection& section : gallerySections()) {
        for (QNAppearance appearance : {QNAppearance::dark, QNAppearance::light}) {
            QWidget* widget = section.build();
            AppearanceService::forceAppearance(widget, appearance);
            // Must be set before show(). The widget is then laid out and gets its show events as
            // usual, but no window appears on the screen.
            widget->setAttribute(Qt::WA_DontShowOnScreen);
            widget->resize(section.size);
            widget->show();
            // Let entry animations (pages, disclosure) finish; answer pages start a web engine first.
            QEventLoop settle;
            // The wait has to be longer than the delays the builders use themselves;
            // replacementsEditorPage(), for one, opens its editor after 150 ms. With two
            // appearances a section takes at least 0.7 seconds, a "palette-chat" one 5.
            QTimer::singleShot(section.name.startsWith(QLatin1String("palette-chat")) ? 2500 : 350, &settle, &QEventLoop::quit);
            settle.exec();
            // The three parts are filled in by one arg() call, so a directory name containing
            // something like "%2" is not expanded again. "out" and "hud" give
            // "out/gallery-hud-dark.png".
            const QString name = QStringLiteral("%1/gallery-%2-%3.png")
                                     .arg(dir, section.name, appearance == QNAppearance::dark ? QStringLiteral("dark")
                                                                                              : QStringLiteral("light"));
            // A failed save is skipped without an error. A caller can notice it by comparing the
            // length of the result with twice the number of sections.
            if (widget->grab().save(name)) written.append(name);
            // The builder's widget has no parent, so it is freed here, along with the fakes and
            // timers that hang on it, before the next one is built.
            delete widget;
        }
    }
    return written;
}

// Builds the pages of all sections up front, two to a tab, so the dark and light copies are alive
// together. The window is returned without a parent and not yet shown; both are up to the caller.
QWidget* makeGalleryWindow() {
    auto* tabs = new QTabWidget;
    tabs->setWindowTitle(QStringLiteral("Quorlin Interface Gallery"));
    for (const GallerySection& section : gallerySections()) {
        auto* pair = new QWidget;
        auto* row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (QNAppearance appearance : {QNAppearance::dark, QNAppearance::light}) {
            QWidget* widget = section.build();
            AppearanceService::forceAppearance(widget, appearance);
            // Caps the minimum so that tall sections don't force a huge window: "rows" at 760 by
            // 1180 asks for 560 by 600, while "hud" keeps its 560 by 260.
            widget->setMinimumSize(std::min(section.size.width(), 560), std::min(section.size.height(), 600));
            row->addWidget(widget);
        }
        tabs->addTab(pair, section.name);
    }
    auto* hudButtons = new QWidget;
    auto* buttons = new QHBoxLayout(hudButtons);
    auto* success = new QPushButton(QStringLiteral("HUD success"));
    auto* error = new QPushButton(QStringLiteral("HUD error"));
    auto* spin = new QPushButton(QStringLiteral("HUD spinning"));
    auto* dismiss = new QPushButton(QStringLiteral("HUD dismiss"));
    for (auto* b : {success, error, spin, dismiss}) buttons->addWidget(b);
    buttons->addStretch(1);
    // The handlers capture nothing and fetch the shared HUD when clicked. They drive the real HUD,
    // unlike the "hud" section, which draws views on its own states.
    QObject::connect(success, &QPushButton::clicked, [] { HaldenHUD::shared().showSuccess(QStringLiteral("Saved")); });
    QObject::connect(error, &QPushButton::clicked, [] { HaldenHUD::shared().showError(QStringLiteral("Couldn't save the file")); });
    QObject::connect(spin, &QPushButton::clicked, [] { HaldenHUD::shared().show(QStringLiteral("Working…"), true); });
    QObject::connect(dismiss, &QPushButton::clicked, [] { HaldenHUD::shared().dismiss(); });
    // The corner belongs to the tab widget and not to a page, so the buttons stay reachable from
    // whichever tab is open.
    tabs->setCornerWidget(hudButtons);
    tabs->resize(1400, 900);
    return tabs;
}
