#pragma once
// The one reader of command-line flags, for main() and every command. Flags may stand anywhere
// among the words: "--name VALUE" for a value, "--name" for a switch; "--" ends the flags, so the
// words after it are taken as they stand. A word that looks like a flag ("-x", "--x") and is not
// one the command knows is an error; "-" and negative numbers ("-5") are words.

#include <optional>
#include <string>
#include <vector>

namespace fpsclient {

using Args = std::vector<std::string>;

class FlagReader {
 public:
  // `program` names the command in messages ("fpsclient backend"); `usage` is printed after an
  // error on standard error, and alone on standard output for -h or --help.
  FlagReader(std::string program, std::string usage);

  FlagReader& Value(std::string flag, std::string* out);
  FlagReader& Switch(std::string flag, bool* out);

  // The words that are not flags, in order. nullopt when the command is to end at once with
  // exitCode(): 0 after the usage for --help, 2 after an unknown flag or a missing value.
  std::optional<Args> Read(const Args& args);
  // Reads flags up to the first word and stops there: that word and all after it, untouched (with
  // "--" after the first word when the flags were ended before it).
  std::optional<Args> ReadUpToWord(const Args& args);
  int exitCode() const { return exitCode_; }

 private:
  struct Flag {
    std::string name;
    std::string* value = nullptr;  // set for a flag that takes a value
    bool* on = nullptr;            // set for a switch
  };
  std::optional<Args> ReadFrom(const Args& args, bool stopAtWord);
  std::optional<Args> Fail(const std::string& why);

  std::string program_;
  std::string usage_;
  std::vector<Flag> flags_;
  int exitCode_ = 0;
};

}  // namespace fpsclient
