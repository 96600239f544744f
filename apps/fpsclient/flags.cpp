#include "flags.h"

#include <cctype>
#include <cstdio>

namespace fpsclient {

namespace {

bool LooksLikeFlag(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1]));
}

}  // namespace

FlagReader::FlagReader(std::string program, std::string usage)
    : program_(std::move(program)), usage_(std::move(usage)) {}

FlagReader& FlagReader::Value(std::string flag, std::string* out) {
  flags_.push_back({std::move(flag), out, nullptr});
  return *this;
}

FlagReader& FlagReader::Switch(std::string flag, bool* out) {
  flags_.push_back({std::move(flag), nullptr, out});
  return *this;
}

std::optional<Args> FlagReader::Read(const Args& args) {
  return ReadFrom(args, false);
}

std::optional<Args> FlagReader::ReadUpToWord(const Args& args) {
  return ReadFrom(args, true);
}

std::optional<Args> FlagReader::ReadFrom(const Args& args, bool stopAtWord) {
  Args words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      if (stopAtWord && i + 1 < args.size()) {
        words = {args[i + 1], "--"};
        words.insert(words.end(), args.begin() + static_cast<long>(i + 2), args.end());
      } else {
        words.insert(words.end(), args.begin() + static_cast<long>(i + 1), args.end());
      }
      break;
    }
    if (!LooksLikeFlag(a)) {
      if (stopAtWord) {
        words.assign(args.begin() + static_cast<long>(i), args.end());
        break;
      }
      words.push_back(a);
      continue;
    }
    if (a == "-h" || a == "--help") {
      std::fputs(usage_.c_str(), stdout);
      exitCode_ = 0;
      return std::nullopt;
    }
    const Flag* flag = nullptr;
    for (const Flag& f : flags_) {
      if (f.name == a) flag = &f;
    }
    if (!flag) return Fail("unknown flag '" + a + "'");
    if (flag->on) {
      *flag->on = true;
    } else if (i + 1 >= args.size()) {
      return Fail(a + " needs a value");
    } else {
      *flag->value = args[++i];
    }
  }
  return words;
}

std::optional<Args> FlagReader::Fail(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n%s", program_.c_str(), why.c_str(), usage_.c_str());
  exitCode_ = 2;
  return std::nullopt;
}

}  // namespace fpsclient
