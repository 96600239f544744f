#pragma once
// The shortest decimal text of a double that reads back as the same double, and the text of an
// integer, for the JSON writer. Our own: the library's std::to_chars gives the same digits, but
// the writer takes 1.1 to 1.7 times as long with it on documents of many numbers
// (bench/json_bench, bench/README.md).

#include <cstddef>
#include <cstdint>

namespace fpsclient {

// Room WriteDouble needs at out.
inline constexpr std::size_t kDoubleRoom = 64;

// Writes a finite double, always with a "." so that it reads back as a floating-point number:
// plain notation from 1e-5 up to 1e21, else d.ddde±x. Returns the end of the text.
char* WriteDouble(char* out, double value);

// Writes an integer in decimal. Needs kDoubleRoom bytes at out, as WriteDouble. Returns the end.
char* WriteInteger(char* out, std::int64_t value);

// The double nearest to digits × 10^exponent (digits > 0, ties to even), as the library's
// std::from_chars would read it, when that can be told from a 128-bit product alone: false for
// the rare ones close to a rounding boundary, and for results that are subnormal or infinite,
// which the caller then reads the slow way.
bool ReadDecimal(std::uint64_t digits, int exponent, double& out);

}  // namespace fpsclient
