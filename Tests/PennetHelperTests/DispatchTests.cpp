#include "HelperRun.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Jobs that draw no text run under a plain core application, and their end must treat it as one: the dispatch
// built with the undefined-behaviour sanitizer stops at a downcast to the GUI application.
TEST(HelperDispatch, CoreApplicationJobsEndCleanly) {
    QTemporaryDir empty;
    const HelperOutcome run = runPennetHelper(
        {"speech-model", "--install"}, [&](QProcessEnvironment& env) { env.insert("PENNET_SPEECH_MODELS", empty.path()); },
        {}, 120000, QStringLiteral(PENNET_HELPER_UBSAN_PATH));
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.err.contains("runtime error")) << run.err.constData();
    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_EQ(run.out, "{\"locales\":[],\"status\":\"unsupported\"}\n");
}

} // namespace
