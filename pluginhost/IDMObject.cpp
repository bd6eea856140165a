/*
 * Links objects into an owner chain by counted references, walks that chain to its root and passes
 * events to listeners.
 */
#include "pluginhost/IDMObject.h"

using namespace velor::pluginhost;

IDMObject::~IDMObject() = default;

bool IDMObject::OnFinalRelease()
{
  DetachFromOwner();
  return true;
}

void IDMObject::DetachFromOwner()
{
  // The link is cleared before the release, because that release may delete the owner and, through
  // its own final release, owners further up.
  IDMObject* owner = owner_;
  owner_ = nullptr;
  objectId_ = kNoObjectId;
  ReleaseAndDelete(owner);
}

bool IDMObject::Attach(IDMObject* owner, int32_t objectId)
{
  if (owner_ != nullptr)
    return false;
  owner_ = owner;
  if (owner_ != nullptr)
    owner_->AddRef();
  objectId_ = objectId;
  return true;
}

void IDMObject::NotifyListeners(int32_t event, intptr_t p1, const void* p2)
{
  Lock();
  const std::vector<IDMObjectListener*> listeners = listeners_;
  for (IDMObjectListener* listener : listeners)
    listener->Notify(this, event, p1, p2);
  Unlock();
}

IDMObject* IDMObject::GetRoot()
{
  IDMObject* object = this;
  while (object->owner_ != nullptr)
    object = object->owner_;
  return object;
}
