#pragma once
// Saving a whole file so that a killed process or a lost battery leaves either the old contents or
// the new, never a mix: the text goes to a temporary file beside the target, which is flushed to
// the disk with its folder before the rename, and the folder is flushed again after it so the
// rename itself is durable. Every file the client keeps across runs is saved this way.

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/result.h"

namespace engine {

// Replaces the file at `path` with `contents`. On failure the old file is untouched, the temporary
// file is removed and the error (code Io) says what failed, naming the path.
Result<void> WriteFileAtomically(const std::string& path, std::string_view contents);

// Creates the folder when missing and saves (then removes) a small file in it. nullopt when that
// works, else why not, naming the folder: a program checks its data folder this way at start, so
// a folder it cannot write fails the run at once instead of every save failing later.
std::optional<std::string> FolderWriteProblem(const std::string& folder);

}  // namespace engine
