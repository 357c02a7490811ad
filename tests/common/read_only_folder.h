// A folder no one may write in, also root, who ignores permission bits:
// as root a read-only bind mount of it onto itself, else its write
// permission taken away. Where neither can be had, why not.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tarvelin::test {

class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
#ifdef _WIN32
        unavailable_ = "Windows has no folder that refuses its owner's writes here";
#else
        const std::string quoted = "'" + folder_.string() + "'";
        if (::geteuid() == 0) {
            mounted_ = std::system(
                           ("mount --bind " + quoted + " " + quoted + " 2>/dev/null").c_str()) == 0;
            if (!mounted_ ||
                std::system(("mount -o remount,ro,bind " + quoted + " 2>/dev/null").c_str()) != 0) {
                unavailable_ = "root may write anywhere, and no read-only bind mount could be made";
            }
        } else {
            std::filesystem::permissions(folder_, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
        }
#endif
    }
    ~ReadOnlyFolder() {
#ifndef _WIN32
        if (mounted_) {
            [[maybe_unused]] const int ignored =
                std::system(("umount '" + folder_.string() + "'").c_str());
        } else {
            std::error_code ignored;
            std::filesystem::permissions(folder_, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
        }
#endif
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Empty when the folder refuses writes; else why it could not be made so.
    const std::string& unavailable() const {
        return unavailable_;
    }

  private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string unavailable_;
};

}  // namespace tarvelin::test
