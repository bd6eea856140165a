#pragma once

#include "twain/core/CDSCore.h"

// The data source of the computed-radiography device family.
class CRDataSource : public CDSCore
{
public:
  // Loads the plug-ins of family 512 ahead of the acquisition; true when at least one is loaded.
  bool Load();
  // Opens them (loading any that Load did not); true when at least one device is open.
  bool Open(void* parent);
};
