#pragma once

#include <atomic>
// The binding of the image-primitive library's domains: one class per domain holding a table of
// its entry points, created on first use and torn down at unload, plus the version check and
// version text of each domain.

#include <cstdint>
#include <string>

#include "platform/ipp/Ipp.h"

class API_Base
{
public:
  virtual ~API_Base();
  virtual const std::string& Name();
  virtual const std::string& Linkage();
  // Fills the entry table; false when the domain cannot be bound.
  virtual bool Init() = 0;
};

class API_Static : public API_Base
{
public:
  const std::string& Name() override;
  const std::string& Linkage() override;
};

// clang-format off
#define VX_IPPI_ENTRIES(X) \
  X(ippiGetLibVersion) X(ippiSet_8u_C1R) X(ippiSet_16u_C1R) X(ippiCopy_8u_C1R) X(ippiCopy_16u_C1R) \
  X(ippiCopy_32f_C1R) X(ippiConvert_8u16u_C1R) X(ippiConvert_16u8u_C1R) X(ippiConvert_8u32f_C1R) \
  X(ippiConvert_32f8u_C1R) X(ippiConvert_16u32f_C1R) X(ippiConvert_32f16u_C1R) \
  X(ippiConvert_8u32s_C1R) X(ippiConvert_16u32s_C1R) X(ippiConvert_16s32f_C1R) \
  X(ippiConvert_32f16s_C1R) X(ippiAdd_32f_C1R) X(ippiAdd_32f_C1IR) X(ippiAddC_8u_C1RSfs) \
  X(ippiAddC_8u_C1IRSfs) X(ippiAddC_16u_C1RSfs) X(ippiAddC_16u_C1IRSfs) X(ippiAddC_32f_C1R) \
  X(ippiAddC_32f_C1IR) X(ippiSub_8u_C1IRSfs) X(ippiSub_16u_C1IRSfs) X(ippiSubC_8u_C1RSfs) \
  X(ippiSubC_8u_C1IRSfs) X(ippiSubC_16u_C1RSfs) X(ippiSubC_16u_C1IRSfs) X(ippiMulC_8u_C1RSfs) \
  X(ippiMulC_8u_C1IRSfs) X(ippiMulC_16u_C1RSfs) X(ippiMulC_16u_C1IRSfs) X(ippiMulC_32f_C1R) \
  X(ippiMulC_32f_C1IR) X(ippiMul_8u_C1RSfs) X(ippiMul_8u_C1IRSfs) X(ippiMul_16s_C1RSfs) \
  X(ippiMul_16s_C1IRSfs) X(ippiMul_16u_C1RSfs) X(ippiMul_16u_C1IRSfs) X(ippiMul_32f_C1R) \
  X(ippiMul_32f_C1IR) X(ippiXorC_8u_C1R) X(ippiXorC_8u_C1IR) X(ippiXorC_16u_C1R) \
  X(ippiXorC_16u_C1IR) X(ippiLUT_8u_C1R) X(ippiLUT_8u_C1IR) X(ippiLUT_16u_C1R) X(ippiLUT_16u_C1IR) \
  X(ippiLUTPalette_8u_C1R) X(ippiLUTPalette_16u_C1R) X(ippiThreshold_LTValGTVal_8u_C1R) \
  X(ippiThreshold_LTValGTVal_8u_C1IR) X(ippiThreshold_LTValGTVal_16u_C1R) \
  X(ippiThreshold_LTValGTVal_16u_C1IR) X(ippiThreshold_LTValGTVal_32f_C1R) \
  X(ippiThreshold_LTValGTVal_32f_C1IR) X(ippiFilter_8u_C1R) X(ippiFilter_16s_C1R) \
  X(ippiFilter_16u_C1R) X(ippiFilter_32f_C1R) X(ippiFilterMin_8u_C1R) X(ippiFilterMin_16u_C1R) \
  X(ippiFilterMax_8u_C1R) X(ippiFilterMax_16u_C1R) X(ippiFilterBox_8u_C1R) X(ippiFilterBox_16u_C1R) \
  X(ippiFilterMedian_8u_C1R) X(ippiFilterMedian_16u_C1R) X(ippiCountInRange_8u_C1R) \
  X(ippiMean_8u_C1R) X(ippiMean_16u_C1R) X(ippiMin_8u_C1R) X(ippiMin_16u_C1R) X(ippiMin_32f_C1R) \
  X(ippiMax_8u_C1R) X(ippiMax_16u_C1R) X(ippiMax_32f_C1R) X(ippiMinMax_8u_C1R) \
  X(ippiMinMax_16u_C1R) X(ippiMinMax_32f_C1R) X(ippiMinEvery_8u_C1IR) X(ippiMaxEvery_8u_C1IR) \
  X(ippiMinEvery_16u_C1IR) X(ippiMaxEvery_16u_C1IR) X(ippiHistogramRange_8u_C1R) \
  X(ippiHistogramRange_16u_C1R) X(ippiResizeGetBufSize) X(ippiResizeSqrPixel_8u_C1R) \
  X(ippiResizeSqrPixel_16u_C1R) X(ippiMirror_8u_C1R) X(ippiMirror_8u_C1IR) X(ippiMirror_16u_C1R) \
  X(ippiMirror_16u_C1IR) X(ippiRotate_8u_C1R) X(ippiRotate_16u_C1R) X(ippiGetRotateShift) \
  X(ippiGetRotateBound)
#define VX_IPPJ_ENTRIES(X) X(ippjGetLibVersion) X(ippiRGBToY_JPEG_8u_P3C1R)
#define VX_IPPCV_ENTRIES(X) \
  X(ippcvGetLibVersion) X(ippiAbsDiff_8u_C1R) X(ippiAbsDiff_16u_C1R) X(ippiMean_StdDev_8u_C1R) \
  X(ippiMean_StdDev_16u_C1R)
#define VX_IPPCC_ENTRIES(X) \
  X(ippccGetLibVersion) X(ippiRGBToYUV_8u_P3R) X(ippiYUVToRGB_8u_P3R) X(ippiBGRToHLS_8u_P3R) \
  X(ippiHLSToBGR_8u_P3R)
#define VX_IPPS_ENTRIES(X) X(ippsGetLibVersion) X(ippsMalloc_8u) X(ippsFree)
// clang-format on

#define VX_IPP_ENTRY_FIELD(name) decltype(&::name) name = nullptr;
#define VX_IPP_DOMAIN(Class, LIST)                                                                 \
  class Class : public API_Static                                                                  \
  {                                                                                                \
  public:                                                                                          \
    bool Init() override;                                                                          \
    LIST(VX_IPP_ENTRY_FIELD)                                                                       \
  };
namespace velor::imaging {
VX_IPP_DOMAIN(API_IPPI, VX_IPPI_ENTRIES)
VX_IPP_DOMAIN(API_IPPJ, VX_IPPJ_ENTRIES)
VX_IPP_DOMAIN(API_IPPCV, VX_IPPCV_ENTRIES)
VX_IPP_DOMAIN(API_IPPCC, VX_IPPCC_ENTRIES)
VX_IPP_DOMAIN(API_IPPS, VX_IPPS_ENTRIES)
} // namespace velor::imaging
#undef VX_IPP_DOMAIN
#undef VX_IPP_ENTRY_FIELD

namespace velor::imaging {
void ResetIppBindingsForTest();
} // namespace velor::imaging

// Lazily created binding of domain T; null when it could not be bound (not retried).
template <class T>
class API_Singleton
{
public:
  virtual ~API_Singleton();
  static T* Instance();

private:
  friend void velor::imaging::ResetIppBindingsForTest();
  // Forgets the binding so that the next Instance binds the domain again.
  static void Reset();
  // All bits set until the first request (constant-initialised, so safe before any constructor).
  // Bound once under a lock; read without one.
  static std::atomic<uintptr_t> instance_;
};

// Holds the five bindings; its destruction at unload deletes them, signal processing first.
class API_Singletons
{
public:
  ~API_Singletons() = default;

private:
  API_Singleton<velor::imaging::API_IPPI> ippi_;
  API_Singleton<velor::imaging::API_IPPJ> ippj_;
  API_Singleton<velor::imaging::API_IPPCV> ippcv_;
  API_Singleton<velor::imaging::API_IPPCC> ippcc_;
  API_Singleton<velor::imaging::API_IPPS> ipps_;
};

// One domain's version record.
class IppVersion
{
public:
  void Set(const IppLibraryVersion* record) { record_ = record; }
  // False without a record; else the record's major.minor compared with major.minor.
  bool IppVersionAtLeast(int32_t major, int32_t minor) const;
  // "<Name> <Version> <BuildDate> <major>.<minor>.<majorBuild>.<build>", empty without a record.
  std::string IppVersionText() const;

private:
  const IppLibraryVersion* record_ = nullptr;
};

namespace velor::imaging {

// Selects the library's processor-specific code; always true.
bool InitIppDispatch();

// The version every bound domain must reach for the IPP kind to be used.
extern const int32_t kIppRequiredMajor;
extern const int32_t kIppRequiredMinor;

// Version check and text of a bound domain (entry 1 of its table).
template <class T>
bool IppDomainVersionAtLeast(T& domain, int32_t major, int32_t minor);
template <class T>
std::string IppDomainVersionText(T& domain);

} // namespace velor::imaging
