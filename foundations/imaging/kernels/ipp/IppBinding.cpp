#include "foundations/imaging/kernels/ipp/IppBinding.h"

#include <cstdint>
#include <new>

#include "platform/ipp/IppTestHooks.h"

const int32_t kIppRequiredMajor = 6;
const int32_t kIppRequiredMinor = 1;

namespace {

const std::string& StaticLibText()
{
  static const std::string text = "Static Lib";
  return text;
}

// The library can report a domain as missing (a test hook); such a domain is not bound.
bool DomainPresent(int32_t domain)
{
  return ippTestIsDomainPresent(domain) != 0;
}

constexpr uintptr_t kNotCreated = ~uintptr_t(0);

} // namespace

API_Base::~API_Base() = default;

const std::string& API_Base::Name()
{
  return StaticLibText();
}

const std::string& API_Base::Linkage()
{
  return StaticLibText();
}

const std::string& API_Static::Name()
{
  return StaticLibText();
}

const std::string& API_Static::Linkage()
{
  return StaticLibText();
}

#define VX_IPP_BIND(name) this->name = &::name;
#define VX_IPP_INIT(Class, LIST, domain)                                                           \
  bool Class::Init()                                                                               \
  {                                                                                                \
    if (!DomainPresent(domain)) {                                                                  \
      return false;                                                                                \
    }                                                                                              \
    LIST(VX_IPP_BIND)                                                                              \
    return true;                                                                                   \
  }
VX_IPP_INIT(API_IPPI, VX_IPPI_ENTRIES, IPP_TEST_DOMAIN_IPPI)
VX_IPP_INIT(API_IPPJ, VX_IPPJ_ENTRIES, IPP_TEST_DOMAIN_IPPJ)
VX_IPP_INIT(API_IPPCV, VX_IPPCV_ENTRIES, IPP_TEST_DOMAIN_IPPCV)
VX_IPP_INIT(API_IPPCC, VX_IPPCC_ENTRIES, IPP_TEST_DOMAIN_IPPCC)
VX_IPP_INIT(API_IPPS, VX_IPPS_ENTRIES, IPP_TEST_DOMAIN_IPPS)
#undef VX_IPP_INIT
#undef VX_IPP_BIND

template <class T>
uintptr_t API_Singleton<T>::instance_ = kNotCreated;

template <class T>
API_Singleton<T>::~API_Singleton()
{
  if (instance_ != kNotCreated && instance_ != 0) {
    delete reinterpret_cast<T*>(instance_);
  }
  instance_ = 0;
}

template <class T>
T* API_Singleton<T>::Instance()
{
  if (instance_ == kNotCreated) {
    T* created = new (std::nothrow) T();
    if (created != nullptr && !created->Init()) {
      delete created;
      created = nullptr;
    }
    instance_ = reinterpret_cast<uintptr_t>(created);
  }
  return reinterpret_cast<T*>(instance_);
}

template <class T>
void API_Singleton<T>::Reset()
{
  if (instance_ != kNotCreated && instance_ != 0) {
    delete reinterpret_cast<T*>(instance_);
  }
  instance_ = kNotCreated;
}

template class API_Singleton<API_IPPI>;
template class API_Singleton<API_IPPJ>;
template class API_Singleton<API_IPPCV>;
template class API_Singleton<API_IPPCC>;
template class API_Singleton<API_IPPS>;

namespace {
// Members are destroyed in reverse order: signal processing first, image processing last.
API_Singletons gSingletons;
} // namespace

void API_Singletons::ResetAll()
{
  API_Singleton<API_IPPS>::Reset();
  API_Singleton<API_IPPCC>::Reset();
  API_Singleton<API_IPPCV>::Reset();
  API_Singleton<API_IPPJ>::Reset();
  API_Singleton<API_IPPI>::Reset();
}

bool IppVersion::AtLeast(int32_t major, int32_t minor) const
{
  if (record_ == nullptr) {
    return false;
  }
  return record_->major > major || (record_->major == major && record_->minor >= minor);
}

std::string IppVersion::Text() const
{
  if (record_ == nullptr) {
    return std::string();
  }
  const IppLibraryVersion& r = *record_;
  std::string text;
  text += r.Name != nullptr ? r.Name : "";
  text += " ";
  text += r.Version != nullptr ? r.Version : "";
  text += " ";
  text += r.BuildDate != nullptr ? r.BuildDate : "";
  text += " ";
  text += std::to_string(r.major) + "." + std::to_string(r.minor) + "." +
          std::to_string(r.majorBuild) + "." + std::to_string(r.build);
  return text;
}

bool InitIppDispatch()
{
  ippStaticInit();
  return true;
}

namespace {
template <class T>
const IppLibraryVersion* VersionRecord(T& domain);
template <>
const IppLibraryVersion* VersionRecord(API_IPPI& d)
{
  return d.ippiGetLibVersion();
}
template <>
const IppLibraryVersion* VersionRecord(API_IPPJ& d)
{
  return d.ippjGetLibVersion();
}
template <>
const IppLibraryVersion* VersionRecord(API_IPPCV& d)
{
  return d.ippcvGetLibVersion();
}
template <>
const IppLibraryVersion* VersionRecord(API_IPPCC& d)
{
  return d.ippccGetLibVersion();
}
template <>
const IppLibraryVersion* VersionRecord(API_IPPS& d)
{
  return d.ippsGetLibVersion();
}
} // namespace

template <class T>
bool IppDomainVersionAtLeast(T& domain, int32_t major, int32_t minor)
{
  IppVersion version;
  version.Set(VersionRecord(domain));
  return version.AtLeast(major, minor);
}

template <class T>
std::string IppDomainVersionText(T& domain)
{
  IppVersion version;
  version.Set(VersionRecord(domain));
  return version.Text();
}

#define VX_IPP_VERSION_FUNCTIONS(T)                                                                \
  template bool IppDomainVersionAtLeast<T>(T&, int32_t, int32_t);                                  \
  template std::string IppDomainVersionText<T>(T&);
VX_IPP_VERSION_FUNCTIONS(API_IPPI)
VX_IPP_VERSION_FUNCTIONS(API_IPPJ)
VX_IPP_VERSION_FUNCTIONS(API_IPPCV)
VX_IPP_VERSION_FUNCTIONS(API_IPPCC)
VX_IPP_VERSION_FUNCTIONS(API_IPPS)
#undef VX_IPP_VERSION_FUNCTIONS
