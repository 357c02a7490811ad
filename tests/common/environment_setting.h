// An environment variable set while a test runs and put back afterwards
// (the stand-in for Modtran reads its instructions there).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tarvelin::test {

class EnvironmentSetting {
  public:
    EnvironmentSetting(std::string name, const std::string& value) : name_(std::move(name)) {
        if (const char* before = std::getenv(name_.c_str())) {
            before_ = before;
        }
        set(value);
    }
    ~EnvironmentSetting() {
        if (before_) {
            set(*before_);
        } else {
#ifdef _WIN32
            _putenv_s(name_.c_str(), "");
#else
            ::unsetenv(name_.c_str());
#endif
        }
    }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

  private:
    void set(const std::string& value) {
#ifdef _WIN32
        _putenv_s(name_.c_str(), value.c_str());
#else
        ::setenv(name_.c_str(), value.c_str(), 1);
#endif
    }
    std::string name_;
    std::optional<std::string> before_;
};

}  // namespace tarvelin::test
