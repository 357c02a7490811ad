// Each program writing to a pipe whose reader has gone (`... | head -0`):
// it says that it cannot write and ends with status 2, never silently by
// SIGPIPE.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/common/child_program.h"
#include "tests/common/test_folder.h"

namespace tarvelin {
namespace {

#ifndef _WIN32
// Each program writes to a pipe whose reading end is already closed. A child ended by a signal, as
// SIGPIPE would end it by default, fails the test, and so does any status other than 2. Each child
// gets at most 30 seconds.
TEST(ClosedOutput, EachProgramSaysItCannotWriteAndEndsWithStatus2) {
    const std::string deck = std::string(TARVELIN_TEST_DECKS) + "/brdf_surfaces.tp5";
    // The C library's own text for EPIPE, the reason every unlocalized program must print after
    // its prefix.
    const std::string brokenPipe = std::strerror(EPIPE);
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        std::string err;         // before the reason
        bool localized = false;  // the reason in the user's language (Qt sets the locale)
    };
    std::vector<Case> cases = {
        {TARVELIN_CHECK_PROGRAM, {deck}, "tarvelin-check: Cannot write to standard output: "},
        {TARVELIN_CHECK_PROGRAM, {"--help"}, "tarvelin-check: Cannot write to standard output: "},
        {TARVELIN_DECK_PROGRAM,
         {deck, "--set", "4.V1=5000", "-o", "-"},
         "tarvelin-deck: cannot write the deck to standard output: "},
        {TARVELIN_DECK_PROGRAM, {"--help"}, "tarvelin-deck: cannot write to standard output: "},
        {TARVELIN_RESULTS_PROGRAM,
         {"--help"},
         "tarvelin-results: Cannot write to standard output: "},
        {TARVELIN_RUN_PROGRAM, {"--help"}, "tarvelin-run: Cannot write to standard output: "},
    };
#ifdef TARVELIN_PROGRAM
    // The main program is tested only when TARVELIN_PROGRAM is defined. Its reason is in the
    // user's language, so only the prefix is compared.
    cases.push_back(
        {TARVELIN_PROGRAM, {"--help"}, "tarvelin: Cannot write to standard output: ", true});
#endif
    test::TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.arguments.front());
        test::ChildProgram child(c.program, c.arguments, folder.path() / "err",
                                 test::ChildProgram::Output::closedPipe);
        ASSERT_TRUE(child.started());
        const auto end = child.wait(std::chrono::seconds(30));
        EXPECT_TRUE(end.exited) << "ended by signal " << end.signal;
        EXPECT_EQ(end.status, 2);
        const std::string err = folder.read("err");
        if (c.localized) {
            // For a localized reason: the exact prefix, at least one more character before the
            // newline, and exactly one newline, at the very end.
            EXPECT_EQ(err.substr(0, c.err.size()), c.err);
            EXPECT_GT(err.size(), c.err.size() + 1);
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        } else {
            EXPECT_EQ(err, c.err + brokenPipe + "\n");
        }
    }
}
#endif

}  // namespace
}  // namespace tarvelin
