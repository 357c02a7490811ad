// A file problem in the words the command line shows; empty for none.
#pragma once

#include <optional>
#include <string>

#include "core/text/text_file.h"

namespace tarvelin::test {

inline std::string problemText(const std::optional<FileProblem>& problem) {
    return problem ? problem->text() : std::string();
}

}  // namespace tarvelin::test
