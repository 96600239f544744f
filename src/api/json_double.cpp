#include "fpsclient/api/json_double.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// The Schubfach method: the shortest decimal that reads back as the same double, and of those the
// closest. std::to_chars gives the same digits but takes markedly longer, which shows in
// documents full of coordinates.

namespace fpsclient {

namespace {

// A decimal number: significand × 10^exponent.
struct Decimal {
  std::uint64_t significand;
  int exponent;
};

constexpr int kMinK = -324;  // range of the powers of ten the method needs
constexpr int kMaxK = 292;
constexpr std::uint64_t kMask63 = (std::uint64_t{1} << 63) - 1;

int FloorLog10Pow2(int q) {
  return static_cast<int>((q * std::int64_t{661971961083}) >> 41);
}
int FloorLog10ThreeQuartersPow2(int q) {
  return static_cast<int>((q * std::int64_t{661971961083} - std::int64_t{274743187321}) >> 41);
}
int FloorLog2Pow10(int e) {
  return static_cast<int>((e * std::int64_t{913124641741}) >> 38);
}

std::uint64_t MultiplyHigh(std::uint64_t a, std::uint64_t b) {
  return static_cast<std::uint64_t>((static_cast<unsigned __int128>(a) * b) >> 64);
}

// g = floor(10^-k × 2^(125 - floor(log2 10^-k))) + 1 for each k, split as g1 × 2^63 + g0.
struct Power {
  std::uint64_t g1, g0;
};

// An unsigned integer of any size, just enough to compute the powers once.
class BigNumber {
 public:
  explicit BigNumber(int powerOfTwo) : words_(powerOfTwo / 32 + 1) {
    words_.back() = std::uint32_t{1} << (powerOfTwo % 32);
  }
  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& word : words_) {
      carry += std::uint64_t{word} * factor;
      word = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0) words_.push_back(static_cast<std::uint32_t>(carry));
  }
  void Divide(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (auto word = words_.rbegin(); word != words_.rend(); ++word) {
      rest = rest << 32 | *word;
      *word = static_cast<std::uint32_t>(rest / divisor);
      rest %= divisor;
    }
  }
  // floor(this / 2^shift) + 1, for a shift (possibly negative) that leaves 126 bits.
  Power Top126(int shift) const {
    unsigned __int128 top = 0;
    for (int bit = shift + 125; bit >= shift; --bit)
      top = top << 1 | Bit(bit);
    top += 1;
    return {static_cast<std::uint64_t>(top >> 63), static_cast<std::uint64_t>(top) & kMask63};
  }

 private:
  unsigned Bit(int bit) const {
    if (bit < 0 || bit / 32 >= static_cast<int>(words_.size())) return 0;
    return words_[bit / 32] >> (bit % 32) & 1;
  }
  std::vector<std::uint32_t> words_;
};

const std::array<Power, kMaxK - kMinK + 1>& Powers() {
  static const auto powers = [] {
    std::array<Power, kMaxK - kMinK + 1> table{};
    BigNumber up(0);  // 10^e for e = 0, 1, ...
    for (int e = 0; e <= -kMinK; ++e) {
      table[-e - kMinK] = up.Top126(FloorLog2Pow10(e) - 125);
      up.Multiply(10);
    }
    // floor(2^kScale / 10^e) for e = 1, 2, ...: nested floors equal the floor of the quotient.
    constexpr int kScale = 1216;
    BigNumber down(kScale);
    for (int e = 1; e <= kMaxK; ++e) {
      down.Divide(10);
      table[e - kMinK] = down.Top126(kScale - (125 - FloorLog2Pow10(-e)));
    }
    return table;
  }();
  return powers;
}

// Round to odd of g × cp / 2^127.
std::uint64_t RoundToOdd(const Power& g, std::uint64_t cp) {
  const std::uint64_t x1 = MultiplyHigh(g.g0, cp);
  const unsigned __int128 y = static_cast<unsigned __int128>(g.g1) * cp;
  const std::uint64_t z = (static_cast<std::uint64_t>(y) >> 1) + x1;
  const std::uint64_t vbp = static_cast<std::uint64_t>(y >> 64) + (z >> 63);
  return vbp | (((z & kMask63) + kMask63) >> 63);
}

// The shortest decimal for c × 2^q, c a normal double's significand with its hidden bit.
Decimal Shortest(int q, std::uint64_t c) {
  constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 52;
  if (q < 0 && q > -53) {
    // A whole number below 2^53 is its own shortest form.
    const std::uint64_t whole = c >> -q;
    if (whole << -q == c) return {whole, 0};
  }
  const std::uint64_t out = c & 1;
  const std::uint64_t cb = c << 2;
  const std::uint64_t cbr = cb + 2;
  std::uint64_t cbl;
  int k;
  if (c != kHiddenBit || q == -1074) {
    cbl = cb - 2;
    k = FloorLog10Pow2(q);
  } else {
    cbl = cb - 1;  // the gap below a power of two is half the gap above
    k = FloorLog10ThreeQuartersPow2(q);
  }
  const int h = q + FloorLog2Pow10(-k) + 2;
  const Power& g = Powers()[k - kMinK];
  const std::uint64_t vb = RoundToOdd(g, cb << h);
  const std::uint64_t vbl = RoundToOdd(g, cbl << h);
  const std::uint64_t vbr = RoundToOdd(g, cbr << h);
  const std::uint64_t s = vb >> 2;
  if (s >= 100) {
    // One digit fewer, when exactly one of its two candidates rounds to the value.
    const std::uint64_t sp10 = 10 * MultiplyHigh(s, std::uint64_t{115292150460684698} << 4);
    const std::uint64_t tp10 = sp10 + 10;
    const bool upin = vbl + out <= sp10 << 2;
    const bool wpin = (tp10 << 2) + out <= vbr;
    if (upin != wpin) return {upin ? sp10 : tp10, k};
  }
  const std::uint64_t t = s + 1;
  const bool uin = vbl + out <= s << 2;
  const bool win = (t << 2) + out <= vbr;
  if (uin != win) return {uin ? s : t, k};
  const auto cmp = static_cast<std::int64_t>(vb - ((s + t) << 1));
  return {cmp < 0 || (cmp == 0 && (s & 1) == 0) ? s : t, k};
}

// The shortest decimal of a finite, positive double, trailing zeros of its significand included:
// the writer counts them in the digits once written, which costs less than dividing them off.
Decimal ShortestDecimal(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  Decimal decimal;
  if (biased != 0) {
    decimal = Shortest(biased - 1075, fraction | std::uint64_t{1} << 52);
  } else {
    // Subnormal numbers are rare enough to take the library's slower way.
    char text[32];
    const char* end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    decimal = {0, 0};
    const char* p = text;
    for (; *p != 'e'; ++p) {
      if (*p != '.') decimal.significand = decimal.significand * 10 + (*p - '0');
      if (*p != '.' && p != text) --decimal.exponent;
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    decimal.exponent += exponent;
  }
  return decimal;
}

// The eight decimal digits of n < 10^8, leading zeros included, as characters in memory order:
// the digits are split into lanes and divided in all lanes at once.
std::uint64_t EightDigits(std::uint32_t n) {
  const std::uint64_t merged = n / 10000 | std::uint64_t{n % 10000} << 32;  // two 4-digit lanes
  const std::uint64_t top = (merged * 10486 >> 20) & (std::uint64_t{0x7F} << 32 | 0x7F);  // / 100
  const std::uint64_t hundreds = (merged - 100 * top) << 16 | top;   // four 2-digit lanes
  std::uint64_t tens = (hundreds * 103 >> 10) & 0x000F000F000F000F;  // / 10
  tens |= (hundreds - 10 * tens) << 8;                               // eight 1-digit lanes
  return tens + 0x3030303030303030;
}

// Puts the `length` digits of n (n < 10^17) into `text` and returns where they start. They end
// at text + 32, and what follows them is scratch that callers may copy along.
const char* PutDigits(char (&text)[64], std::uint64_t n, int length) {
  const std::uint64_t low = EightDigits(static_cast<std::uint32_t>(n % 100000000));
  std::memcpy(text + 24, &low, 8);
  if (length > 8) {
    const std::uint64_t rest = n / 100000000;
    const std::uint64_t middle = EightDigits(static_cast<std::uint32_t>(rest % 100000000));
    std::memcpy(text + 16, &middle, 8);
    text[15] = static_cast<char>('0' + rest / 100000000);
  }
  return text + 32 - length;
}

// How many of the digits PutDigits left in `text` for a nonzero number are zeros at the end: the
// digits lie in memory order, so in a word of eight the last ones are its top bytes.
int TrailingZeros(const char (&text)[64]) {
  constexpr std::uint64_t kZeros = 0x3030303030303030;
  std::uint64_t word;
  std::memcpy(&word, text + 24, 8);
  if (word != kZeros) return std::countl_zero(word - kZeros) / 8;
  std::memcpy(&word, text + 16, 8);  // written, as the number has more than eight digits
  if (word != kZeros) return 8 + std::countl_zero(word - kZeros) / 8;
  return 16;
}

int DigitCount(std::uint64_t n) {
  static constexpr std::uint64_t kPowers[] = {1,
                                              10,
                                              100,
                                              1000,
                                              10000,
                                              100000,
                                              1000000,
                                              10000000,
                                              100000000,
                                              1000000000,
                                              10000000000,
                                              100000000000,
                                              1000000000000,
                                              10000000000000,
                                              100000000000000,
                                              1000000000000000,
                                              10000000000000000,
                                              100000000000000000,
                                              1000000000000000000,
                                              10000000000000000000u};
  // log10 from the bit width (1233 / 4096 ~ log10 2), corrected by one comparison.
  const int guess = std::bit_width(n | 1) * 1233 >> 12;
  return guess + (n >= kPowers[guess]);
}

}  // namespace

// Short ones as the library writes them (its digits come two at a time from a table, which is
// fastest for them); from nine digits on, the last eight in one go.
char* WriteInteger(char* out, std::int64_t value) {
  std::uint64_t n = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    n = 0 - n;
  }
  if (n < 100000000) return std::to_chars(out, out + 20, static_cast<std::uint32_t>(n)).ptr;
  if (n >= 10000000000000000) return std::to_chars(out, out + 20, n).ptr;
  out = std::to_chars(out, out + 20, static_cast<std::uint32_t>(n / 100000000)).ptr;
  const std::uint64_t low = EightDigits(static_cast<std::uint32_t>(n % 100000000));
  std::memcpy(out, &low, 8);
  return out + 8;
}

// Writes a finite double, always with a "." so that it reads back as a floating-point number:
// plain notation from 1e-5 up to 1e21, else d.ddde±x. Needs kDoubleRoom bytes at out: the
// pieces go in as fixed-size copies, which are cheaper than exact ones, and the text is shorter.
char* WriteDouble(char* out, double value) {
  if (std::signbit(value)) *out++ = '-';
  if (value == 0) {
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  const Decimal decimal = ShortestDecimal(std::fabs(value));
  int length = DigitCount(decimal.significand);
  const int point = length + decimal.exponent;  // digits before the decimal point
  char text[64];
  const char* digits = PutDigits(text, decimal.significand, length);
  length -= TrailingZeros(text);
  if (point > 21 || point < -4) {
    out[0] = digits[0];
    out[1] = '.';
    std::memcpy(out + 2, digits + 1, 24);
    out += length == 1 ? 2 : length + 1;
    if (length == 1) *out++ = '0';
    *out++ = 'e';
    return std::to_chars(out, out + 5, point - 1).ptr;
  }
  if (point <= 0) {
    std::memcpy(out, "0.0000", 6);
    std::memcpy(out + 2 - point, digits, 24);
    return out + 2 - point + length;
  }
  std::memcpy(out, digits, 24);
  if (point < length) {
    out[point] = '.';
    std::memcpy(out + point + 1, digits + point, 24);
    return out + length + 1;
  }
  std::memset(out + length, '0', 24);
  std::memcpy(out + point, ".0", 2);
  return out + point + 2;
}

namespace {

// 5^q for q in [kMinFive, kMaxFive], normalised: the top 64 bits (truncated) and the position of
// the top bit, floor(log2 5^q). Computed once with plain multi-word arithmetic.
constexpr int kMinFive = -342;
constexpr int kMaxFive = 308;

struct FivePower {
  std::uint64_t top;
  int log2;
};

// The top 64 bits of a multi-word number (little-endian 32-bit words) and its bit length.
FivePower Top64(const std::vector<std::uint32_t>& words, int shift) {
  std::size_t n = words.size();
  while (n > 1 && words[n - 1] == 0)
    --n;
  const int length = static_cast<int>(32 * (n - 1)) + std::bit_width(words[n - 1]);
  std::uint64_t top = 0;
  for (int bit = length - 1; bit >= length - 64; --bit) {
    const unsigned set = bit < 0 ? 0 : words[bit / 32] >> (bit % 32) & 1;
    top = top << 1 | set;
  }
  return {top, length - 1 - shift};
}

const std::array<FivePower, kMaxFive - kMinFive + 1>& FivePowers() {
  static const auto table = [] {
    std::array<FivePower, kMaxFive - kMinFive + 1> powers{};
    std::vector<std::uint32_t> up{1};
    for (int q = 0; q <= kMaxFive; ++q) {
      powers[q - kMinFive] = Top64(up, 0);
      std::uint64_t carry = 0;
      for (std::uint32_t& word : up) {
        carry += std::uint64_t{word} * 5;
        word = static_cast<std::uint32_t>(carry);
        carry >>= 32;
      }
      if (carry != 0) up.push_back(static_cast<std::uint32_t>(carry));
    }
    // floor(2^kScale / 5^p) for p = 1, 2, ...: nested floors equal the floor of the quotient.
    constexpr int kScale = 1024;
    std::vector<std::uint32_t> down(kScale / 32 + 1, 0);
    down.back() = 1;
    for (int p = 1; p <= -kMinFive; ++p) {
      std::uint64_t rest = 0;
      for (auto word = down.rbegin(); word != down.rend(); ++word) {
        rest = rest << 32 | *word;
        *word = static_cast<std::uint32_t>(rest / 5);
        rest %= 5;
      }
      powers[-p - kMinFive] = Top64(down, kScale);
    }
    return powers;
  }();
  return table;
}

}  // namespace

// The Eisel-Lemire method: digits × 5^exponent from the truncated top 64 bits of the power. The
// true product lies within one unit of the computed one's upper half, so the 53 bits and the
// rounding are certain unless the bits below them are all zeros or all ones.
bool ReadDecimal(std::uint64_t digits, int exponent, double& out) {
  if (exponent < kMinFive || exponent > kMaxFive) return false;
  const FivePower& five = FivePowers()[exponent - kMinFive];
  const int zeros = std::countl_zero(digits);
  const auto product = static_cast<unsigned __int128>(digits << zeros) * five.top;
  const auto high = static_cast<std::uint64_t>(product >> 64);
  const int upper = static_cast<int>(high >> 63);
  const int shift = upper + 9;
  const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
  const std::uint64_t below = high & mask;
  if (below <= 1 || below == mask) return false;
  std::uint64_t mantissa = high >> shift;  // 54 bits: the double's 53 and one for rounding
  int biased = exponent + five.log2 + upper - zeros + 1086;
  mantissa = (mantissa + (mantissa & 1)) >> 1;
  if (mantissa >> 53 != 0) {
    mantissa >>= 1;
    ++biased;
  }
  if (biased <= 0 || biased >= 0x7FF) return false;
  constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
  out = std::bit_cast<double>(static_cast<std::uint64_t>(biased) << 52 | (mantissa & kFraction));
  return true;
}

}  // namespace fpsclient
