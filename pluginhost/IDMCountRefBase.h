#pragma once

#include <cstdint>

// The reference count of every host-side plug-in object. Release never deletes: the holder that
// released deletes the object when the count is 0 right afterwards (ReleaseAndDelete does so).
// Lock and Unlock are hooks, empty here: every host and plug-in call runs on one thread, and a
// plug-in's callback comes back on it from inside the export being called. A real lock put into
// them must be re-entrant for one thread.
class IDMCountRefBase
{
public:
  IDMCountRefBase() = default;
  IDMCountRefBase(const IDMCountRefBase&) = delete;
  IDMCountRefBase& operator=(const IDMCountRefBase&) = delete;

  // Count - 1 under the lock; at 0 OnFinalRelease runs. Gives the new count.
  virtual int32_t Release();
  virtual ~IDMCountRefBase();
  virtual int32_t AddRef();
  virtual bool OnFinalRelease();
  virtual IDMCountRefBase* AddRefThis();
  virtual void Lock();
  virtual void Unlock();

  int32_t GetRefCount() const { return count_; }

protected:
  int32_t count_ = 0;
};

namespace velor::pluginhost {

// What every holder does when it lets go of an object: Release, and delete it at 0.
void ReleaseAndDelete(IDMCountRefBase* object);

} // namespace velor::pluginhost
