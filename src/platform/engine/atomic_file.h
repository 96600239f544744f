#pragma once
// Saving a whole file so that a killed process or a lost battery leaves either the old contents or
// the new, never a mix: the text goes to a temporary file beside the target, which is flushed to
// the disk with its folder before the rename, and the folder is flushed again after it so the
// rename itself is durable. Every file the client keeps across runs is saved this way.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fpsclient/platform/engine/result.h"

namespace fpsclient::engine {

// Replaces the file at `path` with `contents`. On failure the old file is untouched, the temporary
// file is removed and the error (code Io) says what failed, naming the path.
Result<void> WriteFileAtomically(const std::string& path, std::string_view contents);

// Removes the temporary files that saves into `folder` left when their process died mid-save
// ("<file>.tmp.<pid>.<n>" whose process no longer runs) and returns how many went. A temporary
// of a running process is a save under way, of this program or another one, and stays: a writer
// is told apart by its process, never by the file's age, because a save on a slow or stalled disk
// may take any time. Call it at start, before the first save into the folder.
std::size_t RemoveStaleTemporaries(const std::string& folder);

// Moves a damaged file out of the way, to "<path>.corrupt-<UTC time>" (with "-<n>" added when
// that name is taken), so that what it held stays for the player or support and the next save
// cannot destroy it. Gives the new path, or (code Io) why the file could not be moved.
Result<std::string> KeepFileAside(const std::string& path);

// Creates the folder when missing and writes (then removes) a small file in it, flushing nothing to
// the disk. nullopt when that works, else why not, naming the folder: a program checks its data
// folder this way at start, so a folder it cannot write fails the run at once instead of every
// save failing later.
std::optional<std::string> FolderWriteProblem(const std::string& folder);

// How many times this process has flushed a file or a folder to the disk through the functions
// above: each save costs three, and a run that saved nothing has made none.
std::uint64_t FlushesSoFar();

}  // namespace fpsclient::engine
