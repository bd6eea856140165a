#pragma once

// Hooks for tests: make a domain report another version, or be missing, so that the kernel
// factory's downgrade can be exercised; and keep the vector path to SSE2 so that both paths
// can be compared. Not used by the product.

#include <cstdint>

extern "C" {

enum
{
  IPP_TEST_DOMAIN_IPPI = 0,
  IPP_TEST_DOMAIN_IPPJ = 1,
  IPP_TEST_DOMAIN_IPPCV = 2,
  IPP_TEST_DOMAIN_IPPCC = 3,
  IPP_TEST_DOMAIN_IPPS = 4,
  IPP_TEST_DOMAIN_COUNT = 5,
};

void ippTestSetVersion(int32_t domain, int32_t major, int32_t minor);
// A missing domain is one the binding cannot bind (its table is not filled).
void ippTestSetDomainPresent(int32_t domain, int32_t present);
int32_t ippTestIsDomainPresent(int32_t domain);
// Back to version 6.1 with every domain present and the AVX2 path allowed.
void ippTestReset(void);
void ippTestAllowAvx2(int32_t allowed);
int32_t ippTestUsesAvx2(void);

} // extern "C"
