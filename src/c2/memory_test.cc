// Peak heap of a whole load of one file of very many tiny server blocks, the
// shape that costs the most per byte of the file. This executable counts
// every allocation made through operator new (tw_heap_peak).
#include <gtest/gtest.h>

#include <string>

#include "c2/config_map.h"
#include "testsupport/heap_peak.h"
#include "testsupport/memory_fs.h"

// Under the sanitizers a load of a million blocks takes minutes and its
// peak says nothing more: the test runs in the plain builds.
#if defined(__SANITIZE_ADDRESS__)
#define TW_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_SANITIZED 1
#endif
#endif

namespace c2 {
namespace {

TEST(LoadMemory, AMillionTinyServerBlocksStayWithinSixteenMiBAndEightTimesTheFile) {
#ifdef TW_SANITIZED
  GTEST_SKIP() << "a million blocks under the sanitizers take minutes; the plain builds run this";
#endif
  ASSERT_TRUE(testsupport::heapCounted());
  struct Row {
    const char* prefix;  // of each label: one that is its own key, one that lower-casing changes
    bool collect;        // a load that ends at the first problem, or one that locates every entry
  };
  for (const Row& r : {Row{"s", false}, Row{"SRV-", false}, Row{"s", true}}) {
    testsupport::MemoryFs fs;
    std::string text;
    for (int i = 0; i < 1'000'000; ++i) text += "server \"" + std::string(r.prefix) + std::to_string(i) + "\" {}\n";
    const size_t size = text.size();
    fs.write("/w/servers/big.hcl", std::move(text));
    testsupport::resetHeapPeak();
    const size_t base = testsupport::heapLive();
    size_t servers = 0;
    {
      Load load = loadFolder(fs, testsupport::native("/w/servers"), LoadOptions{r.collect, {}});
      ASSERT_FALSE(load.error) << load.error->text();
      servers = load.connections.size();
    }
    EXPECT_EQ(servers, 1'000'000u);
    const size_t peak = testsupport::heapPeak() - base;
    EXPECT_LE(peak, (size_t{16} << 20) + 8 * size)
        << r.prefix << (r.collect ? " collecting" : "") << ": " << peak / 1e6 << " MB for " << size / 1e6 << " MB";
  }
}

}  // namespace
}  // namespace c2
