#pragma once

#include "twain/core/CDSCore.h"

// The data source of the computed-radiography device family.
class CRDataSource : public CDSCore
{
public:
  // Loads the plug-ins of family 512; true when at least one is loaded.
  bool Load();
};
