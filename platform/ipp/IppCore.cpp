// Library identity, processor dispatch, aligned memory and the test hooks.

#include <atomic>
#include <cstdlib>

#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppSupport.h"
#include "platform/ipp/IppTestHooks.h"

namespace {

struct DomainState
{
  IppLibraryVersion version;
  std::atomic<bool> present{true};
};

// The numbers and texts each domain reports; the hooks may lower a version or hide a domain.
DomainState gDomains[IPP_TEST_DOMAIN_COUNT] = {
    {{6, 1, 137, 809, {'p', 'x', ' ', ' '}, "ippi", "6.1 build 137.20", "Apr 17 2009"}, {true}},
    {{6, 1, 137, 809, {'p', 'x', ' ', ' '}, "ippj", "6.1 build 137.20", "Apr 17 2009"}, {true}},
    {{6, 1, 137, 809, {'p', 'x', ' ', ' '}, "ippcv", "6.1 build 137.20", "Apr 17 2009"}, {true}},
    {{6, 1, 137, 809, {'p', 'x', ' ', ' '}, "ippcc", "6.1 build 137.20", "Apr 17 2009"}, {true}},
    {{6, 1, 137, 809, {'p', 'x', ' ', ' '}, "ipps", "6.1 build 137.20", "Apr 17 2009"}, {true}},
};

std::atomic<int32_t> gAvx2{-1}; // -1 not chosen yet
std::atomic<int32_t> gAvx2Allowed{1};

// A domain whose library is absent reports no version, as the lookup of a missing library's
// function yields nothing.
const IppLibraryVersion* Version(int32_t domain)
{
  return gDomains[domain].present.load() ? &gDomains[domain].version : nullptr;
}

bool DetectAvx2()
{
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

} // namespace

namespace ipp {

bool UseAvx2()
{
  int32_t v = gAvx2.load(std::memory_order_relaxed);
  if (v < 0) {
    v = DetectAvx2() ? 1 : 0;
    gAvx2.store(v, std::memory_order_relaxed);
  }
  return v == 1 && gAvx2Allowed.load(std::memory_order_relaxed) == 1;
}

} // namespace ipp

extern "C" {

IppStatus ippStaticInit(void)
{
  ipp::UseAvx2();
  return ippStsNoErr;
}

const IppLibraryVersion* ippiGetLibVersion(void)
{
  return Version(IPP_TEST_DOMAIN_IPPI);
}
const IppLibraryVersion* ippjGetLibVersion(void)
{
  return Version(IPP_TEST_DOMAIN_IPPJ);
}
const IppLibraryVersion* ippcvGetLibVersion(void)
{
  return Version(IPP_TEST_DOMAIN_IPPCV);
}
const IppLibraryVersion* ippccGetLibVersion(void)
{
  return Version(IPP_TEST_DOMAIN_IPPCC);
}
const IppLibraryVersion* ippsGetLibVersion(void)
{
  return Version(IPP_TEST_DOMAIN_IPPS);
}

Ipp8u* ippsMalloc_8u(int32_t len)
{
  if (len <= 0) {
    return nullptr;
  }
  // Rounded up to the alignment, as aligned_alloc requires.
  const size_t size = (static_cast<size_t>(len) + 63u) & ~size_t(63u);
  return static_cast<Ipp8u*>(std::aligned_alloc(64, size));
}

void ippsFree(void* ptr)
{
  std::free(ptr);
}

void ippTestSetVersion(int32_t domain, int32_t major, int32_t minor)
{
  if (domain < 0 || domain >= IPP_TEST_DOMAIN_COUNT) {
    return;
  }
  gDomains[domain].version.major = major;
  gDomains[domain].version.minor = minor;
}

void ippTestSetDomainPresent(int32_t domain, int32_t present)
{
  if (domain < 0 || domain >= IPP_TEST_DOMAIN_COUNT) {
    return;
  }
  gDomains[domain].present.store(present != 0);
}

int32_t ippTestIsDomainPresent(int32_t domain)
{
  if (domain < 0 || domain >= IPP_TEST_DOMAIN_COUNT) {
    return 0;
  }
  return gDomains[domain].present.load() ? 1 : 0;
}

void ippTestReset(void)
{
  for (int32_t d = 0; d < IPP_TEST_DOMAIN_COUNT; ++d) {
    ippTestSetVersion(d, 6, 1);
    ippTestSetDomainPresent(d, 1);
  }
  gAvx2Allowed.store(1);
}

void ippTestAllowAvx2(int32_t allowed)
{
  gAvx2Allowed.store(allowed != 0 ? 1 : 0);
}

int32_t ippTestUsesAvx2(void)
{
  return ipp::UseAvx2() ? 1 : 0;
}

} // extern "C"
