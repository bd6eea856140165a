#pragma once

#include "twain/CTwainDispatcher.h"

// The dispatcher of the computed-radiography data source. Its acquisition appends the images
// of the plug-ins it drives to the pending list.
class CTwainCR : public CTwainDispatcher
{
public:
  CTwainCR() = default;
  ~CTwainCR() override = default;

  TW_UINT16 Acquire(TW_HANDLE parent) override;
};
