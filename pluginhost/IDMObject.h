#pragma once

#include <cstdint>
#include <vector>

#include "pluginhost/IDMCountRefBase.h"

class IDMObject;

// A host that wants an object's events: it appends itself to the object's listener list (under
// the object's lock) and removes itself the same way. The object never deletes a listener.
class IDMObjectListener
{
public:
  virtual ~IDMObjectListener() = default;
  virtual void Notify(IDMObject* object, int32_t event, intptr_t p1, const void* p2) = 0;
};

// A host-side object standing for one plug-in object: its plug-in object id, the owner through
// which it reaches its plug-in (none for a device) and its listeners.
class IDMObject : public IDMCountRefBase
{
public:
  static constexpr int32_t kNoObjectId = -1;

  IDMObject() = default;
  ~IDMObject() override;

  // Releases the owner (deleting it at 0) and forgets the object id.
  bool OnFinalRelease() override;
  // False when the object already has an owner; otherwise takes a reference on the owner (when
  // there is one) and stores it with the id. With no owner it always succeeds.
  virtual bool Attach(IDMObject* owner, int32_t objectId);
  // Calls every listener of a copy of the list, so a listener may come or go meanwhile.
  virtual void NotifyListeners(int32_t event, intptr_t p1, const void* p2);

  int32_t GetObjectId() const { return objectId_; }
  IDMObject* GetOwner() const { return owner_; }
  // The object without owner at the end of the owner chain (the device).
  IDMObject* GetRoot();
  std::vector<IDMObjectListener*>& GetListeners() { return listeners_; }

protected:
  void DetachFromOwner();

private:
  int32_t objectId_ = kNoObjectId;
  IDMObject* owner_ = nullptr;
  std::vector<IDMObjectListener*> listeners_;
};
