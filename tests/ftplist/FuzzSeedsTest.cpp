// The fuzzer's seed corpus, replayed through its entry function in the normal
// build: every seed must pass the checks the fuzzer makes (a failed check
// aborts, a sanitizer report ends the program), so the corpus and the
// fuzzer's promises stay true between fuzzing runs.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "tests/support/TestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(ListingFuzzSeeds, EverySeedPassesTheFuzzersChecks) {
  const std::filesystem::path seeds = testsupport::SourceDir() / "tests/ftplist/fuzz/seeds";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = testsupport::ReadFile(entry.path());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++replayed;
  }
  // A corpus that went missing must not pass as a corpus that passed.
  EXPECT_GT(replayed, 0) << "no seeds in " << seeds;
}
