#pragma once

#include "twain/CTwainDispatcher.h"
#include "twain/core/CRDataSource.h"

// The dispatcher of the computed-radiography data source. Its acquisition appends the images
// of the plug-ins it drives to the pending list.
class CTwainCR : public CTwainDispatcher
{
public:
  CTwainCR() = default;
  // The acquisition uses the data source below: it must be over before that goes.
  ~CTwainCR() override { WaitForAcquisition(); }

  // Loads the plug-in modules (and, through them, the DICOM access library).
  void PrepareAcquisition() override;
  // Opens the plug-ins loaded by PrepareAcquisition, acquires on each, closes and unloads them;
  // 0 when images were acquired.
  TW_UINT16 Acquire(TW_HANDLE parent, PendingImageList& images) override;
  // Both on the calling thread, into the pending list itself: only while no triplet runs.
  TW_UINT16 Acquire(TW_HANDLE parent)
  {
    PrepareAcquisition();
    return Acquire(parent, GetPendingImages());
  }

  CRDataSource& GetDataSource() { return dataSource_; }

protected:
  void CancelAcquisition() override;

private:
  CRDataSource dataSource_;
};
