// Named pipes (FIFOs) as slow or silent profile sources. POSIX only.
#pragma once

#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvelin::test {

inline void makePipe(const std::filesystem::path& path) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path << ": " << std::strerror(errno);
}

// Lets a reader that waits in the open of `pipe` go on, reading an end of
// file at once. False when no reader was waiting.
inline bool releaseWaitingReader(const std::filesystem::path& pipe) {
    const int descriptor = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    return true;
}

// The writing end of a pipe, on a thread of its own: opens the pipe once a
// reader has opened it, then writes the lines one at a time, each after a
// pause, until they are written, the reader has closed its end, or stop().
class PipeWriter {
  public:
    PipeWriter(std::filesystem::path pipe, std::vector<std::string> lines,
               std::chrono::milliseconds pause)
        : pipe_(std::move(pipe)), lines_(std::move(lines)), pause_(pause) {
        thread_ = std::thread([this] { run(); });
    }
    ~PipeWriter() {
        stop();
        thread_.join();
    }
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

    int written() const { return written_; }
    // A write failed because the reader had closed its end.
    bool readerGone() const { return readerGone_; }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
    }

  private:
    void run() {
        // A write to a pipe whose reader has gone fails with EPIPE instead
        // of ending the test program.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        // Opened without waiting, again and again until a reader is there,
        // so that stop() ends a writer nobody reads.
        int descriptor = -1;
        while ((descriptor = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
            const bool noReaderYet = errno == ENXIO;
            std::unique_lock lock(mutex_);
            if (!noReaderYet ||
                wake_.wait_for(lock, std::chrono::milliseconds(5), [this] { return stopped_; })) {
                return;
            }
        }
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        for (const std::string& line : lines_) {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, pause_, [this] { return stopped_; })) {
                break;
            }
            lock.unlock();
            if (::write(descriptor, line.data(), line.size()) < 0) {
                readerGone_ = errno == EPIPE;
                break;
            }
            ++written_;
        }
        ::close(descriptor);
    }

    std::filesystem::path pipe_;
    std::vector<std::string> lines_;
    std::chrono::milliseconds pause_;
    std::atomic<int> written_{0};
    std::atomic<bool> readerGone_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;  // guarded by mutex_
    std::thread thread_;
};

}  // namespace tarvelin::test

#endif
