#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>

#include "platform/twainabi/TwainDefinitions.h"
#include "twain/PendingImage.h"
#include "twain/TwainCapabilityCore.h"

class VXBitmap;

// One call of the source's entry as the handlers see it.
struct TwainTriplet
{
  TW_IDENTITY* origin = nullptr;
  TW_UINT32 dataGroup = 0;
  TW_UINT16 dataArgumentType = 0;
  TW_UINT16 message = 0;
  TW_MEMREF data = nullptr;
};

// The source's triplet dispatch and TWAIN state machine. The state is kept as the TWAIN state
// number times 100 (300 loaded ... 700 transferring). Derived classes supply the acquisition
// that MSG_ENABLEDS runs: it appends what it acquires to the pending image list.
class CTwainDispatcher
{
public:
  static constexpr int32_t kStateLoaded = 300;
  static constexpr int32_t kStateOpen = 400;
  static constexpr int32_t kStateEnabled = 500;
  static constexpr int32_t kStateTransferReady = 600;
  static constexpr int32_t kStateTransferring = 700;

  CTwainDispatcher();
  CTwainDispatcher(const CTwainDispatcher&) = delete;
  CTwainDispatcher& operator=(const CTwainDispatcher&) = delete;

  // Runs one acquisition with the application's window as parent: 0 when images are pending
  // afterwards, 1 when none are.
  virtual TW_UINT16 Acquire(TW_HANDLE parent) = 0;
  virtual ~CTwainDispatcher();

  TW_UINT16 Dispatch(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dataArgumentType,
                     TW_UINT16 message, TW_MEMREF data);

  int32_t GetState() const { return state_; }
  TW_UINT16 GetConditionCode() const { return conditionCode_; }
  PendingImageList& GetPendingImages() { return pendingImages_; }
  const TW_IDENTITY& GetSourceIdentity() const { return sourceIdentity_; }
  const TW_IDENTITY& GetApplicationIdentity() const { return applicationIdentity_; }

protected:
  void NotifyXferReady();
  void NotifyCloseDSReq();
  // Copies the bitmap into a new global block for the application; false when the block cannot
  // be made. Derived classes may stand in for the allocation.
  virtual bool PackDib(VXBitmap& bitmap, TW_HANDLE& dib);

private:
  using Handler = TW_UINT16 (CTwainDispatcher::*)(TwainTriplet& triplet);

  void Register(TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message,
                Handler handler);
  Handler FindHandler(TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message) const;
  bool InState(std::initializer_list<int32_t> states) const;
  void SendToManager(TW_UINT16 message);
  static void ReportSend(TW_UINT16 message, TW_UINT16 result);
  void DiscardPendingImages();

  // Identity, open and close.
  TW_UINT16 GetIdentity(TwainTriplet& triplet);
  TW_UINT16 OpenDataSource(TwainTriplet& triplet);
  TW_UINT16 CloseDataSource(TwainTriplet& triplet);
  // Enable, disable and status.
  TW_UINT16 EnableDataSource(TwainTriplet& triplet);
  TW_UINT16 DisableDataSource(TwainTriplet& triplet);
  TW_UINT16 GetStatus(TwainTriplet& triplet);
  // Events and the manager's entry point.
  TW_UINT16 ProcessEvent(TwainTriplet& triplet);
  TW_UINT16 SetEntryPoint(TwainTriplet& triplet);
  // Capabilities.
  TW_UINT16 CapabilityResult(TW_UINT16 status);
  TW_UINT16 GetCapability(TwainTriplet& triplet);
  TW_UINT16 GetCurrentCapability(TwainTriplet& triplet);
  TW_UINT16 GetDefaultCapability(TwainTriplet& triplet);
  TW_UINT16 SetCapability(TwainTriplet& triplet);
  TW_UINT16 ResetCapability(TwainTriplet& triplet);
  // Image information and transfers.
  TW_UINT16 GetImageInfo(TwainTriplet& triplet);
  TW_UINT16 GetImageLayout(TwainTriplet& triplet);
  TW_UINT16 GetPendingXfer(TwainTriplet& triplet);
  TW_UINT16 EndPendingXfer(TwainTriplet& triplet);
  TW_UINT16 ResetPendingXfer(TwainTriplet& triplet);
  TW_UINT16 SetupMemXferMsg(TwainTriplet& triplet);
  TW_UINT16 GetImageMemXfer(TwainTriplet& triplet);
  TW_UINT16 GetImageNativeXfer(TwainTriplet& triplet);
  TW_HANDLE ScanToDIB();

  int32_t state_ = kStateLoaded;
  TW_UINT16 conditionCode_ = TWCC_BADPROTOCOL;
  std::map<TW_UINT32, std::map<TW_UINT16, std::map<TW_UINT16, Handler>>> handlers_;
  int32_t planeCounter_ = 0;
  TwainCapabilityCore capabilityCore_;
  TW_IDENTITY applicationIdentity_{};
  TW_IDENTITY sourceIdentity_{};
  // Given by a TWAIN 2 manager (DAT_ENTRYPOINT); empty for an older one.
  TW_ENTRYPOINT managerEntry_{};
  PendingImageList pendingImages_;
};
