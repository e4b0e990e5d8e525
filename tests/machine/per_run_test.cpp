#include "machine/per_run.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

struct Sample {
  int Count = 3;
  std::string Name = "start";
};

PerRun<Sample> sample;
Sample& Samples = *sample;

TEST(PerRun, EachRunStartsFromTheDefaultsAndReferencesStayValid) {
  StartRun();
  Samples.Count = 42;
  Samples.Name = "changed";
  StartRun();
  EXPECT_EQ(Samples.Count, 3);
  EXPECT_EQ(Samples.Name, "start");
  EXPECT_EQ(&Samples, &*sample);
}

}  // namespace
}  // namespace vek
