#pragma once
// Parsing JSON that comes from outside (answers, files, posted bodies, stored settings). The
// nesting is measured on the text before anything is built, so a document nested thousands deep
// is refused with a clear error instead of overflowing the stack in a recursive walk, copy or
// destructor later on.

#include <string_view>

#include <nlohmann/json.hpp>

#include "fpsclient/platform/engine/result.h"

namespace fpsclient::engine::json {

// Deeper than any document the game or its servers write; far below what would hurt a stack.
inline constexpr int kNestingLimit = 64;

// Fails with TooLarge when arrays and objects in `text` nest deeper than `limit` ([] is depth 1).
// Brackets inside strings do not count. Says nothing of whether the text is otherwise valid.
Result<void> CheckNesting(std::string_view text, int limit = kNestingLimit);

// The document in `text`: TooLarge when it nests deeper than `limit`, Malformed when it is not
// JSON. `Json` is nlohmann::json or nlohmann::ordered_json.
template <class Json>
Result<Json> Parse(std::string_view text, int limit = kNestingLimit) {
  if (auto nesting = CheckNesting(text, limit); !nesting) return nesting.error();
  Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Error{ErrorCode::Malformed, "not valid JSON"};
  return doc;
}

}  // namespace fpsclient::engine::json
