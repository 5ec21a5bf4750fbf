// Peak heap of a whole load of one file of very many tiny server blocks, the
// shape that costs the most per byte of the file. This executable counts
// every allocation made through operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "c2/config_map.h"
#include "testsupport/memory_fs.h"

namespace {

std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};

// Each block carries its size in front of it, so no system call is needed
// to know what a delete gives back.
constexpr size_t kHeader = alignof(std::max_align_t);

}  // namespace

// The replaced operator new takes its memory from malloc, a header's
// width before the pointer it hands out; the compiler cannot see that pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
void* operator new(size_t n) {
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (p == nullptr) throw std::bad_alloc();
  *reinterpret_cast<size_t*>(p) = n;
  const size_t live = gLive += n;
  size_t peak = gPeak.load();
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return p + kHeader;
}
void operator delete(void* q) noexcept {
  if (q == nullptr) return;
  unsigned char* p = static_cast<unsigned char*>(q) - kHeader;
  gLive -= *reinterpret_cast<size_t*>(p);
  std::free(p);
}
void operator delete(void* q, size_t) noexcept { operator delete(q); }

namespace c2 {
namespace {

TEST(LoadMemory, AMillionTinyServerBlocksStayWithinSixteenMiBAndEightTimesTheFile) {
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
    const size_t base = gLive;
    gPeak = base;
    size_t servers = 0;
    {
      Load load = loadFolder(fs, testsupport::native("/w/servers"), LoadOptions{r.collect, {}});
      ASSERT_FALSE(load.error) << load.error->text();
      servers = load.connections.size();
    }
    EXPECT_EQ(servers, 1'000'000u);
    const size_t peak = gPeak - base;
    EXPECT_LE(peak, (size_t{16} << 20) + 8 * size)
        << r.prefix << (r.collect ? " collecting" : "") << ": " << peak / 1e6 << " MB for " << size / 1e6 << " MB";
  }
}

}  // namespace
}  // namespace c2
