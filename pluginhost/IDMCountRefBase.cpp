/*
 * Keeps the reference count and splits the end of an object in two: Release runs the final hook at
 * 0, and the holder deletes afterwards.
 */
#include "pluginhost/IDMCountRefBase.h"

using namespace velor::pluginhost;

int32_t IDMCountRefBase::Release()
{
  Lock();
  const int32_t count = --count_;
  Unlock();
  if (count == 0)
    OnFinalRelease();
  return count;
}

IDMCountRefBase::~IDMCountRefBase() = default;

int32_t IDMCountRefBase::AddRef()
{
  Lock();
  const int32_t count = ++count_;
  Unlock();
  return count;
}

bool IDMCountRefBase::OnFinalRelease()
{
  return true;
}

IDMCountRefBase* IDMCountRefBase::AddRefThis()
{
  AddRef();
  return this;
}

void IDMCountRefBase::Lock()
{
}

void IDMCountRefBase::Unlock()
{
}

namespace velor::pluginhost {

void ReleaseAndDelete(IDMCountRefBase* object)
{
  if (object == nullptr)
    return;
  object->Release();
  // The count is read again after the hook, so a reference taken and kept there prevents the
  // delete.
  if (object->GetRefCount() == 0)
    delete object;
}

} // namespace velor::pluginhost
