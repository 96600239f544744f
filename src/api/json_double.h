#pragma once
// The shortest decimal text of a double that reads back as the same double, for the JSON writer.
// Our own: the library's std::to_chars gives the same digits but too slowly for documents full of
// coordinates.

#include <cstddef>

// Room WriteDouble needs at out.
inline constexpr std::size_t kDoubleRoom = 64;

// Writes a finite double, always with a "." so that it reads back as a floating-point number:
// plain notation from 1e-5 up to 1e21, else d.ddde±x. Returns the end of the text.
char* WriteDouble(char* out, double value);
