// A disk that fills up, without mounting one: while a FileSizeLimit is in
// scope, this process cannot write a file beyond `bytes`; the write that
// would cross it writes up to the limit, and the next fails with EFBIG, as
// writes fail with ENOSPC on a full disk. POSIX only.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace tarvelin::test {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        // The signal would end the process instead of failing the write.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &previous_) != 0) {
            ADD_FAILURE() << "getrlimit failed";
            return;
        }
        rlimit limit = previous_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        EXPECT_TRUE(set_) << "setrlimit failed";
    }
    ~FileSizeLimit() {
        if (set_) {
            setrlimit(RLIMIT_FSIZE, &previous_);
        }
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    bool set_ = false;
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace tarvelin::test

#endif
