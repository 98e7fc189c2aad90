#include "Platform/Linux/LoadedTextRecognizer.h"

#include <QImage>

#include <omp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Recognition's parallel regions (tesseract asks for several threads in some of them) run on the calling thread
// alone, whichever thread recognises; other threads keep their own.
TEST(TesseractThreads, ARecognisingThreadsParallelRegionsRunOnItAlone) {
    auto threadsOfARegion = [] {
        std::atomic<int> threads{0};
#pragma omp parallel num_threads(4)
        threads.fetch_add(1);
        return threads.load();
    };
    LoadedTextRecognizer recognizer;
    int recognising = 0, other = 0;
    std::thread worker([&] {
        (void)recognizer.recognize(QImage(8, 8, QImage::Format_RGB32));
        recognising = threadsOfARegion();
    });
    worker.join();
    std::thread bystander([&] { other = threadsOfARegion(); });
    bystander.join();
    EXPECT_EQ(recognising, 1);
    EXPECT_EQ(other, 4) << "a thread that never recognised keeps the threads it asks for";
}
