#pragma once
// Reading the login server's plain-text replies.

#include <string>
#include <vector>

// The reply's fields, split at every "|" (no escaping); at least one, empty ones included.
std::vector<std::string> SplitReply(const std::string& text);
