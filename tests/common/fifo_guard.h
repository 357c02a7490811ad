// A named pipe for tests of what must never wait on one. Opening a pipe for
// reading waits until a writer comes, and for writing until a reader comes;
// should the code under test do either, the guard opens the pipe the other
// way after a while, so that the test fails (blockedReader(),
// blockedWriter()) instead of hanging. The code under test ends with done().
#pragma once

#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace tarvelin::test {

class FifoGuard {
  public:
    explicit FifoGuard(std::filesystem::path path) : path_(std::move(path)) {
        if (::mkfifo(path_.c_str(), 0600) != 0) {
            throw std::runtime_error("cannot make the named pipe " + path_.string());
        }
        guard_ = std::thread([this] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!done_ && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (done_) {
                return;
            }
            blockedReader_ = true;
            // Succeeds only while a reader waits in open(); closed at once, it
            // gives that reader an empty pipe.
            const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
                return;
            }
            // No reader waits: a writer may. A reader lets it go on, and stays
            // open (read from) until the guard ends, so that its writes find one.
            blockedWriter_ = true;
            reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
            while (!done_ && reader_ >= 0) {
                char drained[4096];
                if (::read(reader_, drained, sizeof drained) <= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
        });
    }
    ~FifoGuard() {
        done();
        guard_.join();
        if (reader_ >= 0) {
            ::close(reader_);
        }
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Says that the code under test has returned.
    void done() { done_ = true; }
    // It had not returned after five seconds: it waited on the pipe.
    bool blockedReader() const { return blockedReader_; }
    // The same, and no reader waited in open(): it waited as a writer, or
    // elsewhere.
    bool blockedWriter() const { return blockedWriter_; }

  private:
    std::filesystem::path path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> blockedReader_{false};
    std::atomic<bool> blockedWriter_{false};
    int reader_ = -1;
    std::thread guard_;
};

}  // namespace tarvelin::test

#endif
