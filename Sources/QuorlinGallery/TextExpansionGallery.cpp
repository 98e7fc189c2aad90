// The Text Replacements section and the Espanso checks card over a sample match file, until the Keyboard pane
// hosts them.
#include "Gallery.h"

#include "Halden/TextExpansion/EspansoRuntime.h"
#include "Halden/TextExpansion/EspansoSectionModel.h"
#include "Halden/TextExpansion/EspansoViews.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const char* sampleMatches = "# my snippets\n"
                            "matches:\n"
                            "  - trigger: \":sig\"\n"
                            "    replace: \"Kind regards\"\n"
                            "    word: true\n"
                            "  - trigger: \":addr\"\n"
                            "    replace: \"1 Main Street, Springfield\"\n"
                            "  - triggers: [\":date\", \":today\"]\n"
                            "    replace: \"{{mydate}}\"\n"
                            "    vars:\n"
                            "      - name: mydate\n"
                            "        type: date\n"
                            "  - regex: \":calc\\\\((?P<expr>.*)\\\\)\"\n"
                            "    replace: \"{{expr}}\"\n"
                            "  - trigger: \":shrug\"\n"
                            "    replace: \"\\u00af\\\\_(\\u30c4)_/\\u00af\"\n";

} // namespace

QWidget* replacementsPage() {
    // Static, so the folder outlives this call and the match file stays in place while the page is
    // in use. Later calls share it and write the file anew.
    static QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("espanso"));
    QDir().mkpath(config + QStringLiteral("/match"));
    QFile file(config + QStringLiteral("/match/base.yml"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(sampleMatches);
    // Closed before the runtime looks at the folder, so the text has left the buffer.
    file.close();

    auto* pane = new QNSettingsPane(QStringLiteral("Text Replacements"));
    EspansoRuntimeEnvironment environment;
    // Reports just the sample folder and leaves the other values empty, in place of a search of
    // the user's system.
    environment.discover = [config] { return EspansoSetup{std::nullopt, std::nullopt, config, std::nullopt}; };
    auto* runtime = new EspansoRuntime(environment, pane);
    auto* model = new EspansoSectionModel(*runtime, pane);
    pane->addContent(new EspansoSectionView(*model, *runtime));
    pane->addContent(new EspansoChecksCard(*runtime));
    model->setShown(true);
    // Comes last, when the model and both views exist to take up the result.
    runtime->refreshSetup();
    return pane;
}
