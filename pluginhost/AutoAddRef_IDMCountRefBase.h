#pragma once

#include "pluginhost/IDMCountRefBase.h"

// Holds one reference for the length of a block; the last release deletes the object.
class AutoAddRef_IDMCountRefBase
{
public:
  explicit AutoAddRef_IDMCountRefBase(IDMCountRefBase* object) : object_(object)
  {
    if (object_ != nullptr)
      object_->AddRef();
  }
  virtual ~AutoAddRef_IDMCountRefBase() { velor::pluginhost::ReleaseAndDelete(object_); }
  AutoAddRef_IDMCountRefBase(const AutoAddRef_IDMCountRefBase&) = delete;
  AutoAddRef_IDMCountRefBase& operator=(const AutoAddRef_IDMCountRefBase&) = delete;

private:
  IDMCountRefBase* object_;
};
