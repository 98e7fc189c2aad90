// The Keyboard section from fake runtimes: the Setup tab of a remapping kanata, Key Mapping with a key selected,
// Text Replacements with the editor open, the Layout page and the Try Pro page in its four phases.
#include "Gallery.h"

#include "Halden/Keyboard/KanataProTrial.h"
#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/Keyboard/KeyboardPane.h"
#include "Halden/Settings/Keyboard/KanataChecks.h"
#include "Halden/Settings/Keyboard/KeyboardPaneModel.h"
#include "Halden/Settings/Keyboard/KeyboardSetupView.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "Halden/TextExpansion/EspansoSectionModel.h"
#include "HaldenCore/Keyboard/KanataLayout.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One directory for the whole run, made on first use and removed at exit. The builders share it,
// so each call writes the same files afresh instead of adding new ones.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// Rewrites the sample layout and returns its path. The path lies under the "home" folder that
// fakes() gives the runtime. The file is closed on return, so the text is on disk before the
// caller uses it. If it can't be opened, the path is returned all the same.
QString layoutFile() {
    const QString path = folder().filePath(QStringLiteral("home/.config/kanata/kanata.kbd"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(KanataLayout::bundledBeginner().value_or(QStringLiteral("(defsrc a)\n(deflayer base a)\n")).toUtf8());
    return path;
}

// A kanata that remaps on layer "base", run by the service as the current user.
KanataStatus remappingStatus(const QString& config) {
    KanataStatus s;
    // Installed and source values are set in pairs throughout, so the fake shows no difference
    // between the two copies. The binary must be set before the service definition below, which
    // dereferences it.
    s.binary = s.sourceBinary = QStringLiteral("/usr/local/libexec/quorlin/kanata");
    s.version = s.sourceVersion = QStringLiteral("1.7.0");
    s.sourceCompatibility = s.compatibility = KanataCompatibility::of(KanataCompatibility::Kind::compatible);
    s.sourceRequiredDriver = s.requiredDriver = s.driverVersion = QStringLiteral("uinput");
    s.driverDaemonRunning = true;
    s.service = KanataService::Definition{*s.binary, config, 7878};
    s.launchState = KanataLaunchState{QStringLiteral("running"), 4242, std::nullopt};
    s.configFile = config;
    s.configExists = true;
    s.layer = QStringLiteral("base");
    s.serviceOwner = KanataChecksContext::currentUserName();
    s.competingJobs = {{QStringLiteral("kanata.service"), QStringLiteral("/etc/systemd/user/kanata.service"), true}};
    return s;
}

struct Fakes {
    KanataRuntime* kanata;
    EspansoRuntime* espanso;
};

// Makes both runtimes as children of the owner, which must therefore live as long as whatever uses
// them. The kanata status is published by hand instead of being probed for.
Fakes fakes(QObject* owner) {
    KanataRuntime::Environment environment;
    environment.home = folder().filePath(QStringLiteral("home"));
    auto* kanata = new KanataRuntime(environment, owner);
    const QString config = layoutFile();
    kanata->publishStatus(remappingStatus(config));
    const QString espansoConfig = folder().filePath(QStringLiteral("espanso"));
    QDir().mkpath(espansoConfig + QStringLiteral("/match"));
    QFile matches(espansoConfig + QStringLiteral("/match/base.yml"));
    if (matches.open(QIODevice::WriteOnly | QIODevice::Truncate))
        matches.write("matches:\n  - trigger: \":sig\"\n    replace: \"Kind regards\"\n  - trigger: \":addr\"\n"
                      "    replace: \"1 Main Street, Springfield\"\n");
    // Flushes the sample matches to disk. The file object lives to the end of the function, so
    // without this line refreshSetup() could run while the text is still in its buffer.
    matches.close();
    EspansoRuntime::Environment espansoEnvironment;
    // Replaces the search for an installed espanso with a fixed answer that holds just the config
    // folder. The path is captured by value because the runtime keeps the function after this call
    // has ended.
    espansoEnvironment.discover = [espansoConfig] { return EspansoSetup{std::nullopt, std::nullopt, espansoConfig, std::nullopt}; };
    auto* espanso = new EspansoRuntime(espansoEnvironment, owner);
    espanso->refreshSetup();
    return {kanata, espanso};
}

// The runtimes must exist before the view that refers to them, so their holder starts without a
// parent. It is handed to the view afterwards, and deleting the view then frees the runtimes as
// well.
KeyboardPane* pane(KeyboardPaneModel::Tab tab) {
    auto* holder = new QObject;
    const Fakes f = fakes(holder);
    KeyboardPaneEnvironment environment = KeyboardPaneEnvironment::forRuntime(*f.kanata);
    // An empty refresh keeps the pane from replacing the published fake status with one read from
    // this machine.
    environment.refresh = [] {};
    auto* view = new KeyboardPane(*f.kanata, *f.espanso, environment);
    holder->setParent(view);
    view->model().setTab(tab);
    return view;
}

QWidget* setupPage() {
    KeyboardPane* view = pane(KeyboardPaneModel::Tab::setup);
    // toggle() flips the state, so it is called only on a part that is still closed; an open one
    // would be shut by it.
    if (auto* advanced = view->findChild<QNSettingsAdvanced*>(); advanced && !advanced->isExpanded()) advanced->toggle();
    KanataSetupChecklist* checklist = view->setupView()->checklist();
    // Starts from the standard context and overrides two members, so the checks don't depend on a
    // kanata installed here. It is set before the details are switched on.
    checklist->context = [](bool busy) {
        KanataChecksContext context = KanataChecksContext::standard(busy);
        context.isExecutable = [](const QString&) { return true; }; // the service's copy of kanata is in place
        context.home = folder().filePath(QStringLiteral("home"));
        return context;
    };
    checklist->setShowDetails(true);
    return view;
}

QWidget* mappingPage() {
    KeyboardPane* view = pane(KeyboardPaneModel::Tab::mapping);
    // Selects the key once the event loop runs, with the view as context in case it is deleted
    // first. The return leaves both loops at the first "caps" key. Without a layout, or in a
    // layout without that key, such as the small fallback one, nothing is selected.
    QTimer::singleShot(0, view, [view] {
        const auto& layout = view->model().layout();
        if (!layout) return;
        for (const auto& row : layout->rows(view->model().selectedLayer()))
            for (const auto& key : row.keys)
                if (key.source == QLatin1String("caps")) return view->model().selectKey(key);
    });
    return view;
}

QWidget* replacementsEditorPage() {
    KeyboardPane* view = pane(KeyboardPaneModel::Tab::replacements);
    // Leaves the pane 150 ms to load the match file, well inside the 350 ms renderGallery() waits.
    // If there is no document or no match by then, the editor stays closed. The first match is
    // ":sig".
    QTimer::singleShot(150, view, [view] {
        EspansoSectionModel& model = view->replacements();
        if (!model.document() || model.document()->matches().isEmpty()) return;
        model.beginEditing(model.document()->matches().first());
    });
    return view;
}

// A page as the settings window shows it: 480 by 420 on the window's background.
QWidget* framed(QWidget* page) {
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    return frame;
}

QWidget* layoutPage() {
    auto* holder = new QObject;
    const Fakes f = fakes(holder);
    // Works on a copy of the status fakes() published, clears the layer and publishes it again, so
    // the page sees a kanata that reports no active layer.
    KanataStatus stopped = *f.kanata->status();
    stopped.layer.reset();
    f.kanata->publishStatus(stopped);
    QWidget* frame = framed(new KeyboardLayoutPage(KanataLevel::custom, f.kanata->status()));
    holder->setParent(frame);
    return frame;
}

// The sheet works on the trial by reference, and the trial and its runtime belong to the holder.
// Making the holder a child of the frame keeps them alive as long as the page.
QWidget* proPage(const KanataProTrial::Phase& phase) {
    auto* holder = new QObject;
    const Fakes f = fakes(holder);
    KanataProTrial* trial = KanataProTrial::preview(*f.kanata, phase, holder);
    QWidget* frame = framed(new KanataProSheet(*trial));
    holder->setParent(frame);
    return frame;
}

} // namespace

QList<GallerySection> keyboardGallerySections() {
    using P = KanataProTrial::Phase;
    // proPage() needs a phase, so lambdas turn it into builders without arguments; the phase is
    // made anew on each build. The failed page uses the trial's own deadline text, so it follows
    // changes to that text.
    return {
        {QStringLiteral("keyboard-setup"), QSize(760, 1500), setupPage},
        {QStringLiteral("keyboard-mapping"), QSize(800, 1250), mappingPage},
        {QStringLiteral("keyboard-replacements"), QSize(760, 900), replacementsEditorPage},
        {QStringLiteral("keyboard-layout"), QSize(480, 420), layoutPage},
        {QStringLiteral("keyboard-pro-applying"), QSize(480, 420), [] { return proPage(P::of(P::Kind::applying)); }},
        {QStringLiteral("keyboard-pro-waiting"), QSize(480, 420), [] { return proPage(P::of(P::Kind::waitingForFallback)); }},
        {QStringLiteral("keyboard-pro-verified"), QSize(480, 420), [] { return proPage(P::of(P::Kind::verified)); }},
        {QStringLiteral("keyboard-pro-failed"), QSize(480, 420),
         [] { return proPage(P::failed(QString::fromLatin1(KanataProTrial::deadlineText))); }},
    };
}
