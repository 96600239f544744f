/*
 * Sorts a command line into flags and plain words. A command first registers its flags with the
 * targets to write to, then calls Read, or ReadUpToWord to leave everything from the first word on
 * for a second reader. Both go through ReadFrom, which fills the targets as it scans; help and
 * errors are told through the Output and leave their code in exitCode_.
 */
#include "flags.h"

#include <algorithm>
#include <cctype>

#include "commands.h"

namespace fpsclient {

namespace {

bool LooksLikeFlag(const std::string& word) {
  // The cast matters: isdigit is undefined for negative values, which a plain char can hold.
  return word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1]));
}

}  // namespace

FlagReader::FlagReader(Output& output) : output_(output) {}

// Keeps the pointer itself, so `out` must outlive the reading. It is written as soon as its flag
// is met, even if a later word then fails.
FlagReader& FlagReader::Value(std::string flag, std::string* out) {
  flags_.push_back({std::move(flag), out, nullptr, {}});
  return *this;
}

FlagReader& FlagReader::Switch(std::string flag, bool* out) {
  flags_.push_back({std::move(flag), nullptr, out, {}});
  return *this;
}

FlagReader& FlagReader::Refuse(std::string flag, std::string why) {
  // The last word on a flag holds, so a refusal overrides the shared reading of it.
  flags_.push_back({std::move(flag), nullptr, nullptr, std::move(why)});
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
  bool help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      if (stopAtWord && i + 1 < args.size()) {
        // {"--", "run", "-x"} becomes {"run", "--", "-x"}: the marker moves behind the first word,
        // so the next reader still takes -x as a word.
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
      // Read on, so that a --json after it still counts.
      help = true;
      continue;
    }
    const Flag* flag = nullptr;
    for (const Flag& f : flags_) {
      if (f.name == a) flag = &f;
    }
    if (help) {
      if (flag && flag->on) *flag->on = true;
      // Steps over the value, so in `--help --config --json` the last word is not mistaken for the
      // switch.
      if (flag && flag->value && i + 1 < args.size()) ++i;
      continue;
    }
    if (!flag) return Fail("unknown flag \"" + a + "\"");
    if (!flag->refused.empty()) return Fail(a + ": " + flag->refused);
    if (flag->on) {
      *flag->on = true;
    } else if (i + 1 >= args.size()) {
      return Fail(a + " needs a value");
    } else {
      *flag->value = args[++i];
    }
  }
  if (help) {
    exitCode_ = output_.Help();
    return std::nullopt;
  }
  // Comes last, so help and errors in the words themselves win over the pending one.
  if (!pending_.empty()) return Fail(pending_);
  return words;
}

std::optional<Args> FlagReader::Fail(const std::string& why) {
  exitCode_ = output_.Usage(why);
  return std::nullopt;
}

bool AsksForJson(const Args& args) {
  const auto end = std::find(args.begin(), args.end(), "--");
  return std::find(args.begin(), end, "--json") != end;
}

}  // namespace fpsclient
