#pragma once
// The nesting depth of a JSON document, counted without recursion. Outside documents are checked
// with it before anything walks them recursively (copying, dumping, merging), so a hostile file
// nested thousands deep is refused instead of overflowing the stack.

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

// Scalars have depth 0, [] and {} depth 1. Counting stops once past `limit`, so the answer is
// exact up to limit + 1.
template <class Json>
int JsonDepth(const Json& doc, int limit) {
  int deepest = 0;
  std::vector<std::pair<const Json*, int>> pending{{&doc, 1}};
  while (!pending.empty() && deepest <= limit) {
    auto [value, depth] = pending.back();
    pending.pop_back();
    if (!value->is_structured()) continue;
    deepest = std::max(deepest, depth);
    for (const auto& child : *value)
      pending.emplace_back(&child, depth + 1);
  }
  return deepest;
}

}  // namespace engine
