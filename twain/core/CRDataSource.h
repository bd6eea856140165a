#pragma once

#include "twain/core/CDSCore.h"

// The data source of the computed-radiography device family.
class CRDataSource : public CDSCore
{
public:
  // Opens the plug-ins of family 512; true when at least one device is open.
  bool Open(void* parent);
};
