#pragma once

// Small helpers of the IPP kind: the bindings and the status rule.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundations/imaging/kernels/ipp/IppBinding.h"

namespace velor::imaging::ippkind {

inline API_IPPI* Ippi()
{
  return API_Singleton<API_IPPI>::Instance();
}
inline API_IPPJ* Ippj()
{
  return API_Singleton<API_IPPJ>::Instance();
}
inline API_IPPCV* Ippcv()
{
  return API_Singleton<API_IPPCV>::Instance();
}
inline API_IPPCC* Ippcc()
{
  return API_Singleton<API_IPPCC>::Instance();
}
inline API_IPPS* Ipps()
{
  return API_Singleton<API_IPPS>::Instance();
}

inline IppiSize Size(int32_t w, int32_t h)
{
  return IppiSize{w, h};
}

// Status 0 is the only success; warnings count as failures too.
inline bool Ok(IppStatus status)
{
  return status == ippStsNoErr;
}

template <class T>
inline T* Offset(T* plane, int32_t stride, int32_t row, int32_t column)
{
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(plane) +
                              static_cast<ptrdiff_t>(stride) * row) +
         column;
}

} // namespace velor::imaging::ippkind
