#pragma once
// Upper case for the match screens' texts, which are plain ASCII names and labels.

#include <string>

namespace fpsclient {

inline std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace fpsclient
