// Files placed whole under their names, also where /proc is not mounted (some
// containers): Linux links its unnamed files in place through /proc.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/text/staged_file.h"
#include "tests/common/test_folder.h"

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

#ifdef __linux__
// Places `bytes` as `target`: 0 or an error number.
int placed(const fs::path& target, const std::string& bytes, bool replace) {
    PlacedFile file;
    int error = file.open(target);
    error = error != 0 ? error : file.write(bytes);
    return error != 0 ? error : file.place(replace);
}

TEST(PlacedFile, IsPlacedWhereProcIsNotMounted) {
    test::TestFolder folder;
    const fs::path target = folder.path() / "deck.tp5";
    constexpr int noNamespace = 125;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A mount namespace of its own (inside a user namespace: no privilege
        // needed), /proc hidden under an empty file system.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0 ||
            ::access("/proc/self", F_OK) == 0) {
            ::_exit(noNamespace);
        }
        int error = placed(target, "first\n", false);
        error = error != 0 ? error : placed(target, "second\n", false);  // EEXIST
        if (error != EEXIST) {
            ::_exit(error == 0 ? 1 : error);
        }
        ::_exit(placed(target, "third\n", true));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == noNamespace) {
        GTEST_SKIP() << "no user and mount namespace to hide /proc in here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << std::strerror(WEXITSTATUS(status));
    EXPECT_EQ(test::TestFolder::readFile(target), "third\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}
#endif

}  // namespace
}  // namespace tarvelin
