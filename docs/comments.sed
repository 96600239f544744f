# Doxygen's input filter over the headers (the files stay as they are): the contracts are plain
# `//` comments, so each one is shown to Doxygen as the documentation it is. Lines keep their
# numbers, so a warning names the header's own line.
# The comment under `#pragma once` tells what the header is for: it documents the file.
s#^\#pragma once$#/// \\file#
# Tool directives are not documentation.
s#[[:space:]]*// (NOLINT|clang-format|IWYU).*$##
# Examples and aligned tables are indented by two more: Markdown shows them as they are written.
s#^([[:space:]]*)//(   +)#\1///  \2#
# A comment on lines of its own documents what follows it.
s#^([[:space:]]*)//([^/]|$)#\1///\2#
# A comment after a member or an enumerator documents that member.
s#([;,])([[:space:]]+)//[[:space:]]#\1\2///< #
