// The fuzz targets' seed corpora, replayed through their entry functions in
// the normal build: every seed must pass the checks its target makes (a
// failed check aborts, a sanitizer report ends the program), so the corpora
// and the targets' promises stay true between fuzzing runs, and an input a
// fuzzer once found stays fixed. One test per target: FuzzSeeds.<target>.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

void ReplaySeeds(const char* target, int (*entry)(const uint8_t* data, size_t size)) {
  const std::filesystem::path seeds = testsupport::SourceDir() / "tests/fuzz/seeds" / target;
  int replayed = 0;
  for (const auto& file : std::filesystem::directory_iterator(seeds)) {
    if (!file.is_regular_file()) continue;
    SCOPED_TRACE(file.path().filename().string());
    const std::string bytes = testsupport::ReadFile(file.path());
    EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++replayed;
  }
  // A corpus that went missing must not pass as a corpus that passed.
  EXPECT_GT(replayed, 0) << "no seeds in " << seeds;
}

}  // namespace

// Each target's LLVMFuzzerTestOneInput, renamed FuzzEntry_<target> by
// tests/fuzz/CMakeLists.txt, and its test.
#define CORVO_FUZZ_TARGET(name)                                      \
  extern "C" int FuzzEntry_##name(const uint8_t* data, size_t size); \
  TEST(FuzzSeeds, name) { ReplaySeeds(#name, &FuzzEntry_##name); }
#include "FuzzTargets.inc"
#undef CORVO_FUZZ_TARGET
