// The Modes section's loader of kanata layer names: real files through the standard reader, and gated readers
// that show which result wins when refreshes overlap.
#include "Halden/Settings/Modes/KanataLayerNames.h"

#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using State = KanataLayerNames::State;
using Kind = State::Kind;

// Runs the loader's reads on a pool of its own, so a test can wait for them and deliver their results.
struct Loader {
    QThreadPool pool;
    std::function<State(const QString&)> read;
    QString file;
    KanataLayerNames names;

    explicit Loader(std::function<State(const QString&)> reader = {}, QString path = {})
        : read(reader ? std::move(reader) : &KanataLayerNames::readLayers), file(std::move(path)),
          names(KanataLayerNames::Environment{[this] { return file; }, [this](const QString& p) { return read(p); }, &pool}) {}
    ~Loader() { pool.waitForDone(); }

    // Lets every started read finish and hands its result to the loader.
    void finishReads() {
        pool.waitForDone();
        QCoreApplication::sendPostedEvents();
    }
};

struct FileCase {
    const char* label;
    QByteArray bytes; // empty: no file at all; "folder": a folder of that name
    State expected;
};

class LayerFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(LayerFileTest, ReadsTheFileIntoTheState) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kanata.kbd"));
    if (GetParam().bytes == "folder") QDir().mkpath(path);
    else if (!GetParam().bytes.isEmpty()) writeFileBytes(path, GetParam().bytes);
    Loader loader({}, path);
    loader.names.refresh(true);
    loader.finishReads();
    EXPECT_EQ(loader.names.state(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LayerFileTest,
    ::testing::Values(
        FileCase{"layers_in_file_order", "(defsrc a b)\n(deflayer base a b)\n(deflayer gaming x y)\n",
                 State::loaded({"base", "gaming"})},
        FileCase{"no_layer_definitions_is_an_empty_list", "(defsrc a b)\n", State::loaded({})},
        FileCase{"duplicate_names_listed_twice", "(defsrc a)\n(deflayer base a)\n(deflayer nav b)\n(deflayer base c)\n",
                 State::loaded({"base", "nav", "base"})},
        FileCase{"second_layer_one_key_short", "(defsrc a b c)\n(deflayer base a b c)\n(deflayer nav a b)\n",
                 State::of(Kind::unreadable)},
        FileCase{"no_source_keys", "(deflayer base a b)\n", State::of(Kind::unreadable)},
        FileCase{"not_utf8", QByteArray("(defsrc a)\n(deflayer caf\xe9 a)\n"), State::of(Kind::unreadable)},
        FileCase{"missing_file_is_a_keyboard_not_set_up", QByteArray(), State::of(Kind::notSetUp)},
        FileCase{"a_folder_in_its_place", "folder", State::of(Kind::unreadable)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(KanataLayerNames, StartsLoadingAndGoesKeyboardOffAtOnceWithoutReading) {
    std::atomic<int> reads = 0;
    Loader loader([&](const QString&) { ++reads; return State::loaded({"base"}); });
    EXPECT_EQ(loader.names.state(), State::of(Kind::loading));
    loader.names.refresh(false);
    EXPECT_EQ(loader.names.state(), State::of(Kind::keyboardOff));
    loader.finishReads();
    EXPECT_EQ(reads, 0);
}

TEST(KanataLayerNames, KeepsThePreviousStateUntilTheReadEndsAndReadsOffTheMainThread) {
    QSemaphore gate;
    std::atomic<bool> onMainThread = false;
    QThread* main = QThread::currentThread();
    Loader loader([&](const QString& path) {
        if (QThread::currentThread() == main) onMainThread = true;
        gate.acquire();
        return State::loaded({path});
    }, QStringLiteral("/layouts/one.kbd"));
    loader.names.refresh(false);
    loader.names.refresh(true); // returns before the file is read
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(loader.names.state(), State::of(Kind::keyboardOff));
    gate.release();
    loader.finishReads();
    EXPECT_EQ(loader.names.state(), State::loaded({"/layouts/one.kbd"}));
    EXPECT_FALSE(onMainThread);
}

TEST(KanataLayerNames, AReadThatEndsAfterANewerRefreshIsDropped) {
    QSemaphore slowGate;
    Loader loader([&](const QString& path) {
        if (path == QLatin1String("slow")) slowGate.acquire();
        return State::loaded({path});
    }, QStringLiteral("slow"));

    // Started while the keyboard was on, finishing after it was switched off.
    loader.names.refresh(true);
    loader.names.refresh(false);
    slowGate.release();
    loader.finishReads();
    EXPECT_EQ(loader.names.state(), State::of(Kind::keyboardOff));

    // Overtaken by a faster read of a changed file.
    loader.names.refresh(true);
    loader.file = QStringLiteral("fast");
    loader.names.refresh(true);
    QCoreApplication::sendPostedEvents();
    slowGate.release();
    loader.finishReads();
    EXPECT_EQ(loader.names.state(), State::loaded({"fast"}));
}

} // namespace
