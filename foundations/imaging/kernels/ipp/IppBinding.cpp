/*
 * Binds the IPP domains to tables of function pointers and answers version questions about them.
 * The first Instance call for a domain creates its object, and Init fills the table if the domain
 * reports a version; the outcome, a pointer or null, goes into one atomic word that later calls
 * read without the lock. Destroying gSingletons leaves that word at zero, while Reset returns it
 * to kNotCreated so that binding can run again. The version functions go through the bound table,
 * so they need a domain whose Init succeeded.
 */
#include "foundations/imaging/kernels/ipp/IppBinding.h"
#include "foundations/imaging/kernels/ipp/BufferToolsIPPTestHooks.h"

#include <cstdint>
#include <mutex>
#include <new>

using namespace velor::imaging;

namespace velor::imaging {

// The extern declarations in the header give these constants external linkage; a namespace-scope
// const without one would be private to this translation unit.
const int32_t kIppRequiredMajor = 6;
const int32_t kIppRequiredMinor = 1;

} // namespace velor::imaging

namespace {

const std::string& StaticLibText()
{
  static const std::string text = "Static Lib";
  return text;
}

// A domain whose library reports no version is missing and is not bound.
bool DomainPresent(const IppLibraryVersion* (*version)())
{
  return version() != nullptr;
}

// Kept apart from zero, which is a settled answer: binding failed or the domain was torn down.
// Only this value makes Instance try to bind.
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

// Inside a domain class the plain name means the pointer field, so the global function needs the
// leading :: to be reached.
#define VX_IPP_BIND(name) this->name = &::name;
namespace {

// Binds a domain's entries when the domain is present.
template <class Bind>
bool BindDomain(bool present, Bind bind)
{
  // The fields keep their null initialisers here, and the false result makes Instance delete the
  // object, so a half-filled table is never handed out.
  if (!present) {
    return false;
  }
  bind();
  return true;
}

} // namespace

bool API_IPPI::Init()
{
  return BindDomain(DomainPresent(&::ippiGetLibVersion), [this] { VX_IPPI_ENTRIES(VX_IPP_BIND) });
}

bool API_IPPJ::Init()
{
  return BindDomain(DomainPresent(&::ippjGetLibVersion), [this] { VX_IPPJ_ENTRIES(VX_IPP_BIND) });
}

bool API_IPPCV::Init()
{
  return BindDomain(DomainPresent(&::ippcvGetLibVersion), [this] { VX_IPPCV_ENTRIES(VX_IPP_BIND) });
}

bool API_IPPCC::Init()
{
  return BindDomain(DomainPresent(&::ippccGetLibVersion), [this] { VX_IPPCC_ENTRIES(VX_IPP_BIND) });
}

bool API_IPPS::Init()
{
  return BindDomain(DomainPresent(&::ippsGetLibVersion), [this] { VX_IPPS_ENTRIES(VX_IPP_BIND) });
}
#undef VX_IPP_BIND

template <class T>
std::atomic<uintptr_t> API_Singleton<T>::instance_{kNotCreated};

namespace {

// Binding a domain runs once for all threads; the lock is taken only until it is bound.
std::mutex& BindingLock()
{
  // One lock serves all domains. Being local to the function, it is ready even when Instance is
  // called from another static initialiser.
  static std::mutex lock;
  return lock;
}

} // namespace

template <class T>
API_Singleton<T>::~API_Singleton()
{
  // Zero rather than kNotCreated, so an Instance call during unload gets null instead of creating
  // a new binding that nobody would delete.
  const uintptr_t bound = instance_.exchange(0);
  if (bound != kNotCreated && bound != 0) {
    delete reinterpret_cast<T*>(bound);
  }
}

template <class T>
T* API_Singleton<T>::Instance()
{
  // The acquire pairs with the release store below: a thread that sees the pointer also sees the
  // table Init filled.
  uintptr_t bound = instance_.load(std::memory_order_acquire);
  if (bound == kNotCreated) {
    std::lock_guard<std::mutex> guard(BindingLock());
    // Another thread may have finished binding while this one waited for the lock, so the word is
    // read again. Relaxed order is enough because the lock already orders the two threads.
    bound = instance_.load(std::memory_order_relaxed);
    if (bound == kNotCreated) {
      T* created = new (std::nothrow) T();
      if (created != nullptr && !created->Init()) {
        delete created;
        created = nullptr;
      }
      // A failed allocation or Init becomes zero here and is stored like a success, which ends
      // further attempts until Reset.
      bound = reinterpret_cast<uintptr_t>(created);
      instance_.store(bound, std::memory_order_release);
    }
  }
  return reinterpret_cast<T*>(bound);
}

template <class T>
void API_Singleton<T>::Reset()
{
  std::lock_guard<std::mutex> guard(BindingLock());
  // Pointers obtained from Instance before this point dangle afterwards, so no caller may still be
  // using the domain.
  const uintptr_t bound = instance_.exchange(kNotCreated);
  if (bound != kNotCreated && bound != 0) {
    delete reinterpret_cast<T*>(bound);
  }
}

// The member definitions are visible only in this source file, so a new domain needs its own line
// here to link.
template class API_Singleton<API_IPPI>;
template class API_Singleton<API_IPPJ>;
template class API_Singleton<API_IPPCV>;
template class API_Singleton<API_IPPCC>;
template class API_Singleton<API_IPPS>;

namespace {
// Members are destroyed in reverse order: signal processing first, image processing last.
API_Singletons gSingletons;
} // namespace

namespace velor::imaging {

void ResetIppBindingsForTest()
{
  API_Singleton<API_IPPS>::Reset();
  API_Singleton<API_IPPCC>::Reset();
  API_Singleton<API_IPPCV>::Reset();
  API_Singleton<API_IPPJ>::Reset();
  API_Singleton<API_IPPI>::Reset();
}

} // namespace velor::imaging

bool IppVersion::IppVersionAtLeast(int32_t major, int32_t minor) const
{
  if (record_ == nullptr) {
    return false;
  }
  // The minor number counts only when the majors are equal. Against 6.1, a record of 7.0 passes on
  // its major, 6.1 passes on equality and 6.0 fails.
  return record_->major > major || (record_->major == major && record_->minor >= minor);
}

std::string IppVersion::IppVersionText() const
{
  if (record_ == nullptr) {
    return std::string();
  }
  const IppLibraryVersion& r = *record_;
  std::string text;
  // A null string adds nothing but its separator stays, so a record with all three strings null
  // gives three spaces before the numbers.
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

namespace velor::imaging {

bool InitIppDispatch()
{
  ippStaticInit();
  return true;
}

} // namespace velor::imaging

namespace {
// Left without a general body, so a type lacking a specialisation below fails to link. The
// specialisations call through the table's pointer, which is null until Init has succeeded.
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

namespace velor::imaging {

template <class T>
bool IppDomainVersionAtLeast(T& domain, int32_t major, int32_t minor)
{
  IppVersion version;
  // Only the pointer is kept, and the local wrapper does not own the record.
  version.Set(VersionRecord(domain));
  return version.IppVersionAtLeast(major, minor);
}

template <class T>
std::string IppDomainVersionText(T& domain)
{
  IppVersion version;
  version.Set(VersionRecord(domain));
  return version.IppVersionText();
}

// Instantiates both templates for one domain, since the header only declares them.
#define VX_IPP_VERSION_FUNCTIONS(T)                                                                \
  template bool IppDomainVersionAtLeast<T>(T&, int32_t, int32_t);                                  \
  template std::string IppDomainVersionText<T>(T&);
VX_IPP_VERSION_FUNCTIONS(API_IPPI)
VX_IPP_VERSION_FUNCTIONS(API_IPPJ)
VX_IPP_VERSION_FUNCTIONS(API_IPPCV)
VX_IPP_VERSION_FUNCTIONS(API_IPPCC)
VX_IPP_VERSION_FUNCTIONS(API_IPPS)
#undef VX_IPP_VERSION_FUNCTIONS

} // namespace velor::imaging
