// Once the animation runs, a tick costs no heap allocation in the program's
// handler, the component library or the timer's dispatch. Every global
// operator new of this executable counts; the headless widget set does not
// allocate per tick, so what is counted is the program and the library.
#include <atomic>
#include <cstdlib>
#include <new>

#include "ProgramFixture.h"

namespace {
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

#ifdef _WIN32
// Windows' C library has no aligned_alloc, and its aligned blocks have their own free.
void* AlignedMalloc(std::size_t a, std::size_t size) { return _aligned_malloc(size, a); }
void AlignedFree(void* p) { _aligned_free(p); }
#else
void* AlignedMalloc(std::size_t a, std::size_t size) { return std::aligned_alloc(a, (size + a - 1) / a * a); }
void AlignedFree(void* p) { std::free(p); }
#endif

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  ++allocations;
  if (void* p = AlignedMalloc(static_cast<std::size_t>(align), size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { AlignedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { AlignedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { AlignedFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { AlignedFree(p); }

namespace {

class TickAllocationTest : public ProgramTest {};

TEST_F(TickAllocationTest, WholeCyclesOfTicksAllocateNothing) {
  Click();
  Ticks(400);  // warm-up past one wrap of the counter
  const long before = allocations;
  Ticks(3 * facts::kCycleTicks);
  const long during = allocations - before;
  EXPECT_EQ(during, 0) << "heap allocations over three whole cycles of ticks";
  EXPECT_EQ(Button(), ExpectedAfter(400 + 3 * facts::kCycleTicks)) << "the ticks did not run";
}

}  // namespace
