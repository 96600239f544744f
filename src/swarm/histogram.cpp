#include "fpsclient/swarm/histogram.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace fpsclient::swarm {

namespace {

constexpr int kSubBits = std::countr_zero(static_cast<unsigned>(Histogram::kSubBuckets));
static_assert((1 << kSubBits) == Histogram::kSubBuckets, "kSubBuckets is a power of two");

// Room for every value up to 2^32 µs (over an hour) at the first growth, so a swarm's Record
// allocates once per histogram, not each time a slower exchange ends.
constexpr std::size_t kFirstReserve = (32 - kSubBits + 2) * Histogram::kSubBuckets;

void CutTrailingZeros(std::vector<std::uint64_t>& buckets) {
  while (!buckets.empty() && buckets.back() == 0)
    buckets.pop_back();
}

}  // namespace

std::size_t Histogram::BucketOf(std::uint64_t micros) {
  if (micros < 2 * kSubBuckets) return static_cast<std::size_t>(micros);
  // The top kSubBits + 1 bits of the value: its power of two and its part of it.
  const int shift = std::bit_width(micros) - 1 - kSubBits;
  return static_cast<std::size_t>(shift) * kSubBuckets + static_cast<std::size_t>(micros >> shift);
}

std::uint64_t Histogram::BucketLow(std::size_t bucket) {
  if (bucket < 2 * kSubBuckets) return bucket;
  const std::size_t shift = bucket / kSubBuckets - 1;
  if (shift > 63 - kSubBits) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(bucket % kSubBuckets + kSubBuckets) << shift;
}

std::uint64_t Histogram::BucketHigh(std::size_t bucket) {
  if (bucket + 1 < 2 * kSubBuckets) return bucket + 1;
  // The last bucket of all ends past the largest value there is.
  if (BucketOf(std::numeric_limits<std::uint64_t>::max()) <= bucket)
    return std::numeric_limits<std::uint64_t>::max();
  return BucketLow(bucket + 1);
}

void Histogram::Record(std::uint64_t micros) {
  const std::size_t bucket = BucketOf(micros);
  if (bucket >= buckets_.size()) {
    if (buckets_.capacity() == 0) buckets_.reserve(std::max(kFirstReserve, bucket + 1));
    buckets_.resize(bucket + 1);
  }
  ++buckets_[bucket];
  ++count_;
  max_ = std::max(max_, micros);
  sum_ += micros;
}

void Histogram::Add(const Histogram& other) {
  if (other.buckets_.size() > buckets_.size()) buckets_.resize(other.buckets_.size());
  for (std::size_t i = 0; i < other.buckets_.size(); ++i)
    buckets_[i] += other.buckets_[i];
  count_ += other.count_;
  max_ = std::max(max_, other.max_);
  sum_ += other.sum_;
}

std::uint64_t Histogram::Percentile(double fraction) const {
  if (count_ == 0) return 0;
  if (!(fraction > 0)) fraction = 0;  // NaN too
  fraction = std::min(fraction, 1.0);
  // The rank of the value asked for, from 1: the first value for 0, the last for 1.
  const auto rank = std::clamp<std::uint64_t>(
      static_cast<std::uint64_t>(std::ceil(fraction * static_cast<double>(count_))), 1, count_);
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < buckets_.size(); ++i) {
    seen += buckets_[i];
    if (seen >= rank) return std::min(BucketHigh(i) - 1, max_);
  }
  return max_;
}

Histogram Histogram::FromBuckets(std::vector<std::uint64_t> buckets, std::uint64_t max,
                                 std::uint64_t sum) {
  Histogram histogram;
  CutTrailingZeros(buckets);
  histogram.buckets_ = std::move(buckets);
  for (std::uint64_t n : histogram.buckets_)
    histogram.count_ += n;
  histogram.max_ = max;
  histogram.sum_ = sum;
  return histogram;
}

}  // namespace fpsclient::swarm
