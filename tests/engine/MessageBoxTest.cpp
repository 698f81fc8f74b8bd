/*
 * Checks what a message box call leaves behind: a log line, a trace line and, when a handler is
 * installed, its text and title. The recorders are built before the call because they collect only
 * while they live.
 */
#include <gtest/gtest.h>

#include "engine/PlatformTestSupport.h"
#include "engine/platform/MessageBox.h"

namespace {

TEST(MessageBoxTest, LogsTracesAndReachesTheHandler) {
    testsupport::LogRecorder logs;
    testsupport::TraceRecorder traces;
    std::string gotText, gotTitle;
    engine::setMessageBoxHandler([&](const std::string& text, const std::string& title) {
        gotText = text;
        gotTitle = title;
    });
    engine::messageBox("file not found: car.png", "Notice");
    // The handler holds references to this test's locals, so it is cleared before they go out of
    // scope.
    engine::setMessageBoxHandler(nullptr);
    EXPECT_EQ(gotText, "file not found: car.png");
    EXPECT_EQ(gotTitle, "Notice");
    EXPECT_EQ(logs.count("MessageBox: Notice: file not found: car.png"), 1);
    EXPECT_EQ(traces.count("engine messageBox Notice: file not found: car.png"), 1);
}

TEST(MessageBoxTest, WithoutADisplayItOnlyLogs) {
    testsupport::LogRecorder logs;
    engine::messageBox("headless", "Title");  // must return: no video subsystem is running
    EXPECT_EQ(logs.count("MessageBox: Title: headless"), 1);
}

}  // namespace
