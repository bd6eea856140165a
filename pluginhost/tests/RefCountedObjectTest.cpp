/*
 * Exercises the reference count, owner chain and listener list of IDMObject, and the scoped holder
 * AutoAddRef_IDMCountRefBase. Node pushes its name into a shared vector from its destructor, so a
 * test can read which objects were deleted and in what order. A new object starts at count zero,
 * and attaching it to an owner takes a reference on that owner. The vector must therefore outlive
 * every Node that points to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pluginhost/AutoAddRef_IDMCountRefBase.h"
#include "pluginhost/IDMObject.h"

using namespace velor::pluginhost;

namespace {

// An object that records its own deletion.
class Node : public IDMObject
{
public:
  explicit Node(std::vector<const char*>* deleted, const char* name)
      : deleted_(deleted), name_(name)
  {
  }
  // Stack nodes report here too, at the end of their scope, so the vector has to be declared
  // before them.
  ~Node() override { deleted_->push_back(name_); }

private:
  std::vector<const char*>* deleted_;
  const char* name_;
};

TEST(RefCountedObjectTest, LastReleaseWalksUpTheOwnerChain)
{
  std::vector<const char*> deleted;
  auto* device = new Node(&deleted, "device");
  device->AddRef();
  ASSERT_TRUE(device->Attach(nullptr, 0x10000000));
  auto* acquisition = new Node(&deleted, "acquisition");
  // Attaching raises the device's count from 1 to 2; the image below does the same to the
  // acquisition.
  ASSERT_TRUE(acquisition->Attach(device, 0x10810000));
  acquisition->AddRef();
  auto* image = new Node(&deleted, "image");
  ASSERT_TRUE(image->Attach(acquisition, 0x11010001));
  image->AddRef();
  EXPECT_EQ(device->GetRefCount(), 2);
  EXPECT_EQ(acquisition->GetRefCount(), 2);
  EXPECT_EQ(image->GetRoot(), device);

  // The device's creator and the acquisition's creator let go: both live on through the image.
  ReleaseAndDelete(device);
  ReleaseAndDelete(acquisition);
  EXPECT_TRUE(deleted.empty());

  // The image drops to 0 and lets go of the acquisition (1 to 0), which lets go of the device (1
  // to 0). The owner's deletion completes before the object's own, hence the outermost name comes
  // first.
  ReleaseAndDelete(image);
  EXPECT_EQ(deleted, (std::vector<const char*>{"device", "acquisition", "image"}));
}

TEST(RefCountedObjectTest, AttachOnceAndIdAfterFinalRelease)
{
  std::vector<const char*> deleted;
  Node owner(&deleted, "owner");
  // This reference keeps the owner above zero when the patient lets go of it (2 to 1); an owner
  // that reaches zero in the chain is deleted, which a stack object must not be.
  owner.AddRef();
  Node other(&deleted, "other");
  other.AddRef();
  Node patient(&deleted, "patient");
  ASSERT_TRUE(patient.Attach(&owner, 0x11800000));
  // A refused second attach must change nothing: owner and id stay, and the count of the rejected
  // owner stays at 1.
  EXPECT_FALSE(patient.Attach(&other, 0x21800000));
  EXPECT_EQ(patient.GetOwner(), &owner);
  EXPECT_EQ(patient.GetObjectId(), 0x11800000);
  EXPECT_EQ(other.GetRefCount(), 1);

  patient.AddRef();
  // The final Release clears id and owner but does not delete, so the object can still be queried.
  patient.Release();
  EXPECT_EQ(patient.GetObjectId(), -1);
  EXPECT_EQ(patient.GetOwner(), nullptr);
  EXPECT_EQ(owner.GetRefCount(), 1);

  // A device is attached with no owner, as often as it is bound.
  EXPECT_TRUE(owner.Attach(nullptr, 5));
  EXPECT_TRUE(owner.Attach(nullptr, 6));
  EXPECT_EQ(owner.GetObjectId(), 6);
}

class RecordingListener : public IDMObjectListener
{
public:
  RecordingListener(std::vector<int>* calls, int name, bool removeSelf)
      : calls_(calls), name_(name), removeSelf_(removeSelf)
  {
  }
  void Notify(IDMObject* object, int32_t event, intptr_t, const void*) override
  {
    // Packs listener and event into one number: listener 2 receiving event 4 records 24.
    calls_->push_back(name_ * 10 + event);
    if (removeSelf_) {
      // Alters the object's live list while NotifyListeners is still going through the listeners.
      auto& listeners = object->GetListeners();
      listeners.erase(std::find(listeners.begin(), listeners.end(), this));
    }
  }

private:
  std::vector<int>* calls_;
  int name_;
  bool removeSelf_;
};

TEST(RefCountedObjectTest, ListenerRemovingItselfDoesNotDisturbTheOthers)
{
  std::vector<const char*> deleted;
  Node object(&deleted, "object");
  std::vector<int> calls;
  RecordingListener first(&calls, 1, false);
  RecordingListener leaving(&calls, 2, true);
  RecordingListener last(&calls, 3, false);
  object.GetListeners() = {&first, &leaving, &last};

  object.NotifyListeners(4, 0, nullptr);
  object.NotifyListeners(5, 0, nullptr);
  // Event 4 reaches all three, including the one after the leaver (34); event 5 finds only
  // listeners 1 and 3.
  EXPECT_EQ(calls, (std::vector<int>{14, 24, 34, 15, 35}));
}

TEST(RefCountedObjectTest, ScopedReferenceDeletesAtZero)
{
  std::vector<const char*> deleted;
  auto* object = new Node(&deleted, "object");
  {
    AutoAddRef_IDMCountRefBase hold(object);
    EXPECT_EQ(object->GetRefCount(), 1);
  }
  EXPECT_EQ(deleted, (std::vector<const char*>{"object"}));
  // A null object must be accepted by both constructor and destructor.
  AutoAddRef_IDMCountRefBase none(nullptr);
}

} // namespace
