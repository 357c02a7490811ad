// The German locale, which writes decimals with a comma: the deck must not
// follow it.
#pragma once

#include <clocale>

namespace tarvelin::test {

// Makes it the process's locale; false where it is not installed. Windows's C
// runtime knows it by another name.
inline bool useGermanLocale() {
    return std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "German_Germany.1252");
}

}  // namespace tarvelin::test
