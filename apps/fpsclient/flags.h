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
class Output;

class FlagReader {
 public:
  // Errors and --help go through `output`, which names the command and holds its usage.
  explicit FlagReader(Output& output);

  FlagReader& Value(std::string flag, std::string* out);
  FlagReader& Switch(std::string flag, bool* out);
  // A flag the program knows that this command cannot use: a usage error saying why.
  FlagReader& Refuse(std::string flag, std::string why);
  // A usage error found before reading (a flag given before the command's name); Read reports it.
  void FailWith(std::string why) { pending_ = std::move(why); }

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
    std::string refused;           // why, for a flag the command cannot use
  };
  std::optional<Args> ReadFrom(const Args& args, bool stopAtWord);
  std::optional<Args> Fail(const std::string& why);

  Output& output_;
  std::vector<Flag> flags_;
  std::string pending_;
  int exitCode_ = 0;
};

// Whether the words ask for --json anywhere before "--": the program's first failure may come
// before the flag is read, and is to be told as --json has it all the same.
bool AsksForJson(const Args& args);

}  // namespace fpsclient
