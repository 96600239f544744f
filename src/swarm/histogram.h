#pragma once
// Histogram: latencies in microseconds, log-linear (a power of two split into kSubBuckets equal
// parts), so every recorded value is within 1/kSubBuckets of its bucket's bounds whatever its size,
// and two histograms add bucket by bucket: merged shards give the same percentiles as one run.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fpsclient::swarm {

class Histogram {
 public:
  static constexpr int kSubBuckets = 32;

  void Record(std::uint64_t micros);
  void Add(const Histogram& other);  // exact: counts added bucket by bucket

  std::uint64_t count() const { return count_; }
  std::uint64_t max() const { return max_; }
  std::uint64_t sum() const { return sum_; }
  // The smallest bucket's upper bound below which `fraction` (0..1) of the values lie, never above
  // max(); 0 when empty. The bound is the bucket's last value (BucketHigh - 1), so a value below
  // kSubBuckets comes back exact and any other at most 1/kSubBuckets above the true one.
  std::uint64_t Percentile(double fraction) const;

  // The buckets for a report: the bucket of a value, its bounds [low, high), and the counts.
  static std::size_t BucketOf(std::uint64_t micros);
  static std::uint64_t BucketLow(std::size_t bucket);
  static std::uint64_t BucketHigh(std::size_t bucket);
  const std::vector<std::uint64_t>& buckets() const { return buckets_; }  // trailing zeros cut
  // Rebuilds one from a report's counts; the caller checks the totals.
  static Histogram FromBuckets(std::vector<std::uint64_t> buckets, std::uint64_t max,
                               std::uint64_t sum);

  bool operator==(const Histogram&) const = default;

 private:
  std::vector<std::uint64_t> buckets_;
  std::uint64_t count_ = 0, max_ = 0, sum_ = 0;
};

}  // namespace fpsclient::swarm
