// A folder of a test's own, removed afterwards; optionally the working
// directory while the test runs (where "tape5" is written).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

namespace tarvelin::test {

// `text` as a text-mode file holds it: each '\n' is the platform's line end
// (CR LF on Windows), so that expectations stay written with '\n'.
inline std::string nativeLineEnds(std::string_view text) {
#ifdef _WIN32
    std::string native;
    for (const char c : text) {
        native += c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
    }
    return native;
#else
    return std::string(text);
#endif
}

class TestFolder {
  public:
    enum class Enter { no, yes };

    explicit TestFolder(Enter enter = Enter::no) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string stem =
            std::string("tarvelin-") + test->test_suite_name() + "-" + test->name() + "-";
        // A new folder of its own: the same test may run in other processes at
        // the same time (the suite under two builds, a repeated run).
        std::random_device entropy;
        for (;;) {
            path_ = std::filesystem::temp_directory_path() / (stem + std::to_string(entropy()));
            if (std::filesystem::create_directory(path_)) {
                break;
            }
        }
        if (enter == Enter::yes) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~TestFolder() {
        if (!previous_.empty()) {
            std::filesystem::current_path(previous_);
        }
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // Writes `text` byte for byte; returns the file's path.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
        return file(name);
    }
    // The whole file, byte for byte (empty when missing).
    static std::string readFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string read(const std::string& name) const { return readFile(path_ / name); }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace tarvelin::test
