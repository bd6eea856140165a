#pragma once

#include "twain/TwainDefinitions.h"

// A scoped reference to the TWAIN manager's library, loaded by its Windows name "TWAIN_32.DLL"
// through the platform loader; the reference is dropped when the link goes out of scope.
class TwainManagerLink
{
public:
  TwainManagerLink() = default;
  TwainManagerLink(const TwainManagerLink&) = delete;
  TwainManagerLink& operator=(const TwainManagerLink&) = delete;
  ~TwainManagerLink();

  // The manager's "DSM_Entry", or null when the library or the entry cannot be found.
  DSMENTRYPROC Load();

private:
  void* module_ = nullptr;
};
