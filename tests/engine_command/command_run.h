// The part every case of the engine's command tables shares: the archive
// "t.zip" that the case builds, written in the current directory, the run,
// its result and what its messages must and must not say.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_capture.h"
#include "tests/support/zip_writer.h"

// Returns both streams joined, for the case's own checks. An empty message
// or not_message checks nothing.
inline std::string run_command_case(void (*build)(ZipArchive&), const std::vector<std::string>& args, int result,
                                    const std::string& message, const std::string& not_message)
{
    ZipArchive zip;
    build(zip);
    EXPECT_TRUE(zip.write_file("t.zip"));
    CapturedRun run = run_engine_captured(args);
    std::string messages = run.out + run.err;
    EXPECT_EQ(run.result, result) << messages;
    if (!message.empty()) {
        EXPECT_NE(messages.find(message), std::string::npos) << messages;
    }
    if (!not_message.empty()) {
        EXPECT_EQ(messages.find(not_message), std::string::npos) << messages;
    }
    return messages;
}
