#pragma once

#include "twain/CTwainDispatcher.h"
#include "twain/core/CRDataSource.h"

// The dispatcher of the computed-radiography data source. Its acquisition appends the images
// of the plug-ins it drives to the pending list.
class CTwainCR : public CTwainDispatcher
{
public:
  CTwainCR() = default;
  ~CTwainCR() override = default;

  // Opens the plug-ins, acquires on each, closes them; 0 when images are pending afterwards.
  TW_UINT16 Acquire(TW_HANDLE parent) override;

  CRDataSource& GetDataSource() { return dataSource_; }

private:
  CRDataSource dataSource_;
};
