// The latency histogram: where each value falls, how close its bucket keeps it, its percentiles,
// and that histograms of parts add up to the histogram of the whole.

#include "fpsclient/swarm/histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace fpsclient::swarm {

namespace {

// Values are in microseconds.
constexpr std::uint64_t kSecond = 1000000;
constexpr std::uint64_t kHour = 3600 * kSecond;

TEST(HistogramTest, ValuesFallInTheBucketsTheirSizeGivesThem) {
  struct Case {
    std::uint64_t value;
    std::size_t bucket;
    std::uint64_t low, high;
  };
  // From 64 on, the expected bucket follows from shifting the value right until it lies in 32..63:
  // the bucket is 32 times the shift plus what is left. 1000 shifted by 4 leaves 62, so its bucket
  // is 4 * 32 + 62 = 190, which runs from 62 << 4 = 992 up to 1008.
  const Case cases[] = {
      {0, 0, 0, 1},
      {1, 1, 1, 2},
      {31, 31, 31, 32},
      {32, 32, 32, 33},
      {63, 63, 63, 64},
      {64, 64, 64, 66},  // from here on a bucket is 1/32 of its power of two
      {65, 64, 64, 66},
      {100, 82, 100, 102},
      {1000, 190, 992, 1008},
      {kSecond, 509, 999424, 1015808},
      {kHour, 885, 3556769792, 3623878656},
      {std::numeric_limits<std::uint64_t>::max(), 1919, 63ull << 58,
       std::numeric_limits<std::uint64_t>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Histogram::BucketOf(c.value), c.bucket) << "value " << c.value;
    EXPECT_EQ(Histogram::BucketLow(c.bucket), c.low) << "value " << c.value;
    // The high end is exclusive except in the last bucket: there it would be 64 << 58, which is
    // 2^64 and does not fit, so the largest value itself stands in.
    EXPECT_EQ(Histogram::BucketHigh(c.bucket), c.high) << "value " << c.value;
  }
}

TEST(HistogramTest, EveryBucketUpToHoursHoldsItsValuesWithinOneThirtySecond) {
  // Each power of two's edges and a value every 1 % of the way up to ten hours.
  std::vector<std::uint64_t> values;
  // Bits 0 to 35 reach 2^35 microseconds, about nine and a half hours. The neighbours of each edge
  // catch a bucket that starts one too early or too late.
  for (int bit = 0; bit < 36; ++bit) {
    const std::uint64_t edge = std::uint64_t{1} << bit;
    values.insert(values.end(), {edge - 1, edge, edge + 1});
  }
  for (double v = 1; v < 10.0 * kHour; v *= 1.01)
    values.push_back(static_cast<std::uint64_t>(v));

  for (std::uint64_t value : values) {
    const std::size_t bucket = Histogram::BucketOf(value);
    const std::uint64_t low = Histogram::BucketLow(bucket), high = Histogram::BucketHigh(bucket);
    ASSERT_LE(low, value) << "value " << value;
    ASSERT_LT(value, high) << "value " << value;
    if (value < Histogram::kSubBuckets) {
      ASSERT_EQ(high - low, 1u) << "value " << value << " is kept exact";
    } else {
      // The ratio is largest at the bottom of a power of two, where it meets the limit exactly:
      // bucket 64..66 is 2 wide, and 2 / 64 = 1 / 32. Both sides are exact in binary there, so no
      // tolerance is needed.
      ASSERT_LE(static_cast<double>(high - low) / static_cast<double>(low),
                1.0 / Histogram::kSubBuckets)
          << "value " << value;
    }
    // Buckets follow one another without a gap.
    ASSERT_EQ(Histogram::BucketOf(high - 1), bucket) << "value " << value;
    // high is the first value outside the bucket, so it must open the next one. This would not
    // hold for the very last bucket, which the values here stay far below.
    ASSERT_EQ(Histogram::BucketOf(high), bucket + 1) << "value " << value;
    ASSERT_EQ(Histogram::BucketLow(bucket + 1), high) << "value " << value;
  }
}

TEST(HistogramTest, CountsSumAndMaxFollowWhatIsRecorded) {
  Histogram h;
  EXPECT_EQ(h.Percentile(0.5), 0u) << "an empty histogram";
  for (std::uint64_t v : {5, 70, 70, 3000})
    h.Record(v);
  EXPECT_EQ(h.count(), 4u);
  EXPECT_EQ(h.sum(), 3145u);
  EXPECT_EQ(h.max(), 3000u);
  // The vector ends at the highest bucket in use: 3000 falls in bucket 6 * 32 + 46 = 238, so the
  // size is 239.
  EXPECT_EQ(h.buckets().size(), Histogram::BucketOf(3000) + 1) << "no trailing zeros";
  EXPECT_EQ(h.buckets()[5], 1u);
  EXPECT_EQ(h.buckets()[Histogram::BucketOf(70)], 2u);
}

TEST(HistogramTest, RecordingUpToAnHourAllocatesOnlyAtTheFirstGrowth) {
  Histogram h;
  h.Record(1);
  // An unchanged data pointer shows that the buckets were not moved to new storage. It is taken
  // after the first Record, which is allowed to allocate.
  const std::uint64_t* storage = h.buckets().data();
  for (std::uint64_t v = 1; v <= kHour; v = v * 3 / 2 + 1)
    h.Record(v);
  // The loop's growing steps need not land on the hour, so the longest value covered is recorded
  // by itself.
  h.Record(kHour);
  EXPECT_EQ(h.buckets().data(), storage);
}

// The value of rank ceil(fraction * n) among the sorted values, from 1.
std::uint64_t TruePercentile(std::vector<std::uint64_t> values, double fraction) {
  std::sort(values.begin(), values.end());
  // For ten values, 0.5 gives rank 5 and 0.9 gives rank 9. The clamp lifts the rank 0 of fraction
  // 0.0 to 1, the smallest value; the list must not be empty.
  auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

TEST(HistogramTest, PercentilesOfKnownDistributionsAreWithinTheirBucket) {
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(21);
  std::vector<std::uint64_t> uniform, lognormal, small;
  std::uniform_int_distribution<std::uint64_t> flat(1, 10000);
  std::lognormal_distribution<double> skewed(std::log(20000.0), 1.0);  // about 20 ms, long tail
  for (int i = 0; i < 20000; ++i) {
    uniform.push_back(flat(random));
    lognormal.push_back(static_cast<std::uint64_t>(skewed(random)));
  }
  for (std::uint64_t v = 1; v <= 10; ++v)
    small.push_back(v);

  struct Case {
    const char* name;
    const std::vector<std::uint64_t>& values;
  };
  for (const Case& c :
       {Case{"uniform", uniform}, Case{"lognormal", lognormal}, Case{"small", small}}) {
    Histogram h;
    for (std::uint64_t v : c.values)
      h.Record(v);
    for (double fraction : {0.0, 0.25, 0.5, 0.9, 0.99, 0.999, 1.0}) {
      const std::uint64_t truth = TruePercentile(c.values, fraction);
      const std::uint64_t got = h.Percentile(fraction);
      // The histogram may answer too high but not too low: it knows only the bucket of the ranked
      // value, so it must not report less than the true one.
      EXPECT_GE(got, truth) << c.name << " p" << fraction * 100;
      // The integer division makes the bound strict for small values: below kSubBuckets it adds
      // nothing, so the answer must be exact.
      EXPECT_LE(got, truth + truth / Histogram::kSubBuckets) << c.name << " p" << fraction * 100;
      EXPECT_LE(got, h.max()) << c.name << " p" << fraction * 100;
    }
    // A bucket's upper end can lie beyond everything recorded: 10000 falls in 9984..10240. The top
    // percentile must still give the recorded maximum.
    EXPECT_EQ(h.Percentile(1.0), h.max()) << c.name;
  }
  Histogram h;
  for (std::uint64_t v : small)
    h.Record(v);
  EXPECT_EQ(h.Percentile(0.5), 5u) << "small values are exact";
  EXPECT_EQ(h.Percentile(0.9), 9u);
}

TEST(HistogramTest, ValuesSplitOverThreeHistogramsAddUpToTheHistogramOfThemAll) {
  std::mt19937_64 random(7);
  std::lognormal_distribution<double> skewed(std::log(5000.0), 1.5);
  Histogram all, parts[3];
  for (int i = 0; i < 30000; ++i) {
    const auto v = static_cast<std::uint64_t>(skewed(random));
    all.Record(v);
    // Each value goes to exactly one part, so the three together hold what all holds.
    parts[random() % 3].Record(v);
  }
  Histogram merged;
  for (const Histogram& part : parts)
    merged.Add(part);
  EXPECT_EQ(merged, all);
  for (double fraction : {0.5, 0.9, 0.99}) {
    EXPECT_EQ(merged.Percentile(fraction), all.Percentile(fraction)) << fraction;
  }
  // The other way round too: a longer histogram added to a shorter one.
  Histogram backwards = parts[2];
  backwards.Add(parts[1]);
  backwards.Add(parts[0]);
  EXPECT_EQ(backwards, all);
}

TEST(HistogramTest, FromBucketsGivesBackTheHistogram) {
  Histogram h;
  for (std::uint64_t v : {0, 3, 3, 900, 45000})
    h.Record(v);
  // The count is not passed, so it has to come from the buckets. The maximum and the sum are
  // passed because a bucket keeps only a range: 900 is known there only as 896..912.
  EXPECT_EQ(Histogram::FromBuckets(h.buckets(), h.max(), h.sum()), h);

  Histogram zero;
  zero.Record(0);
  // Equality needs one form for each content: a single recorded 0 is one bucket holding 1, and
  // buckets of nothing but zeros are the same as a histogram never recorded to.
  EXPECT_EQ(Histogram::FromBuckets({1, 0, 0}, 0, 0), zero) << "trailing zeros are cut";
  EXPECT_EQ(Histogram::FromBuckets({0, 0}, 0, 0), Histogram{});
}

}  // namespace

}  // namespace fpsclient::swarm
