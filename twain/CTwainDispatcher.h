#pragma once

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>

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
// that MSG_ENABLEDS starts: it runs on a thread of its own, so that MSG_ENABLEDS returns at once
// (state 500), and its images become pending (state 600, MSG_XFERREADY) when it is over.
// Triplets may arrive on any thread; one lock orders them with the end of the acquisition.
// The acquisition thread keeps the module loaded until it has left the module's code, so that an
// application may close the source (and the manager unload it) from inside the source's message.
class CTwainDispatcher
{
public:
  static constexpr int32_t kStateLoaded = 300;
  static constexpr int32_t kStateOpen = 400;
  static constexpr int32_t kStateEnabled = 500;
  static constexpr int32_t kStateTransferReady = 600;
  static constexpr int32_t kStateTransferring = 700;
  // Dots per inch of the default pixel spacing (0.25 mm), until an image tells better.
  static constexpr float kDefaultResolution = static_cast<float>((10.0 / 0.25) * 2.54);

  CTwainDispatcher();
  CTwainDispatcher(const CTwainDispatcher&) = delete;
  CTwainDispatcher& operator=(const CTwainDispatcher&) = delete;

  // Runs one acquisition with the application's window as parent and appends its images to
  // images: 0 when it holds images afterwards, 1 when it holds none. Called on the acquisition
  // thread, which makes every call of the acquisition (plug-ins included) from start to end.
  virtual TW_UINT16 Acquire(TW_HANDLE parent, PendingImageList& images) = 0;
  // Loads what the acquisition will use (its modules, whose statics are made as they load), on
  // the application's thread inside MSG_ENABLEDS before the acquisition thread starts: a module
  // loaded on that thread could be making its statics while the process exits.
  virtual void PrepareAcquisition() {}
  virtual ~CTwainDispatcher();

  TW_UINT16 Dispatch(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dataArgumentType,
                     TW_UINT16 message, TW_MEMREF data);

  // Waits until every acquisition thread has ended (its message sent); returns at once on the
  // acquisition thread, and as soon as the process has begun to exit (the acquisition then stops
  // where it is and never ends).
  void WaitForAcquisition();

  int32_t GetState() const;
  TW_UINT16 GetConditionCode() const;
  // Only while no acquisition runs and no triplet is being answered.
  PendingImageList& GetPendingImages() { return session_.pendingImages; }
  const TW_IDENTITY& GetSourceIdentity() const { return sourceIdentity_; }
  const TW_IDENTITY& GetApplicationIdentity() const { return applicationIdentity_; }

protected:
  // The messages are queued by the handlers and sent once the lock is released, so that an
  // application's callback may call the source again from any thread.
  void NotifyXferReady();
  void NotifyCloseDSReq();
  // Copies the bitmap into a new global block for the application; false when the block cannot
  // be made. Derived classes may stand in for the allocation.
  virtual bool PackDib(VXBitmap& bitmap, TW_HANDLE& dib);
  // Asks the running acquisition to stop soon (the application disabled or closed the source
  // during it): called on the application's thread without the lock; Acquire then returns
  // early, its images belonging to nobody. Nothing by default.
  virtual void CancelAcquisition() {}
  // Whether the application gave up the running acquisition (any thread).
  bool AcquisitionCancelled() const;

private:
  using Handler = TW_UINT16 (CTwainDispatcher::*)(TwainTriplet& triplet);

  void Register(TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message,
                Handler handler);
  Handler FindHandler(TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message) const;
  bool InState(std::initializer_list<int32_t> states) const;
  TW_UINT16 Fail(TW_UINT16 conditionCode);
  // The message of the manager's entry, taken under the lock and sent without it.
  // The identities are aligned as a manager's own are: it reads their Id as a 32-bit field.
  struct Notice
  {
    TW_UINT16 message = MSG_NULL;
    alignas(8) TW_IDENTITY source{};
    alignas(8) TW_IDENTITY application{};
    DSMENTRYPROC entry = nullptr;
    // A reference to the manager's module, taken with the notice and dropped once it was sent:
    // the application may close the source and unload the manager meanwhile. None when the
    // manager is gone (the message then goes nowhere), or when the entry lies in the program.
    void* entryModule = nullptr;
    bool reachable = false;
  };
  // The entry a TWAIN 2 manager hands over (DAT_ENTRYPOINT) and the file of the module holding
  // it, as loaded; empty for an entry in the program itself, which is never unloaded.
  struct ManagerEntry
  {
    TW_ENTRYPOINT entry{};
    std::string module;
  };
  // What one opening of the source knows and changes. The source is never unloaded, so this
  // outlives the session that the manager ends by unloading it: it is made anew at every
  // MSG_OPENDS, here and nowhere else, and every session reads as the first one of a process.
  struct Session
  {
    TW_UINT16 conditionCode = TWCC_BADPROTOCOL;
    TwainCapabilityCore capabilities;
    PendingImageList pendingImages;
    int32_t planeCounter = 0;
    bool showUI = false;
    // The image now in state 700: its information stays readable after the transfer, and a
    // memory transfer may be part-way through it (next plane and row).
    TW_IMAGEINFO transferInfo{};
    bool partialTransfer = false;
    uint32_t transferRow = 0;
    // What the source knows of its images before an acquisition: those of the last one.
    float lastResolution = kDefaultResolution;
    uint32_t lastPlaneBytes = 0;
    // Images the application still takes in this acquisition (CAP_XFERCOUNT); -1 for all.
    int32_t transfersLeft = -1;
  };
  Notice TakeNotice();
  static void SendToManager(Notice& notice);
  static void ReportSend(TW_UINT16 message, TW_UINT16 result);
  void DiscardPendingImages();
  // Whether the manager of the open session has let it go: a manager began a session of its own
  // since the source was opened (it listed the sources, asking this one's identity directly), and
  // then handed its entry over to open it.
  bool SessionLetGo() const;
  // The end of the session, as MSG_CLOSEDS ends it (a running acquisition given up before).
  void EndSession();
  // Starts the acquisition thread (with the lock held); false when it cannot be started.
  bool StartAcquisitionThread(TW_HANDLE parent);
  // The acquisition thread's body: acquires, then makes the images pending and says so. Nothing
  // thrown on the way leaves it: it becomes a failed acquisition. settled is set (under the lock)
  // once the acquisition's outcome is decided, before its message goes to the application.
  void RunAcquisition(TW_HANDLE parent, bool& settled);
  TW_UINT16 AcquireOrFail(TW_HANDLE parent, PendingImageList& images, TW_UINT16& failure);
  // Waits (with the lock held once) until the counter is 0, unless called on an acquisition
  // thread (an application answering our message from its callback); gives up once the process
  // has begun to exit.
  void AwaitNone(std::unique_lock<std::recursive_mutex>& guard, const int32_t& counter);
  void NoteImagesArrived();
  friend struct AcquisitionThreadAccess;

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
  TW_UINT16 QuerySupportCapability(TwainTriplet& triplet);
  TW_UINT16 ResetAllCapabilities(TwainTriplet& triplet);
  // Image information and transfers.
  TW_UINT16 GetImageInfo(TwainTriplet& triplet);
  TW_UINT16 GetImageLayout(TwainTriplet& triplet);
  // MSG_GETDEFAULT, MSG_RESET and MSG_SET of the one frame the source has.
  TW_UINT16 NegotiateImageLayout(TwainTriplet& triplet);
  TW_UINT16 GetXferGroup(TwainTriplet& triplet);
  TW_UINT16 GetPendingXfer(TwainTriplet& triplet);
  TW_UINT16 EndPendingXfer(TwainTriplet& triplet);
  TW_UINT16 ResetPendingXfer(TwainTriplet& triplet);
  TW_UINT16 SetupMemXferMsg(TwainTriplet& triplet);
  TW_UINT16 GetImageMemXfer(TwainTriplet& triplet);
  TW_UINT16 GetImageNativeXfer(TwainTriplet& triplet);
  TW_HANDLE ScanToDIB();
  // The image as the mechanism delivers it.
  bool FillImageInfo(const PendingImage& entry, TW_UINT16 mechanism, TW_IMAGEINFO& info) const;
  // Resolution and extent of the next image for the capabilities and the frame.
  void DescribeNextImage();
  // Images still offered: the pending ones, as far as CAP_XFERCOUNT lets them through.
  TW_UINT16 OfferedCount() const;

  int32_t state_ = kStateLoaded;
  std::map<TW_UINT32, std::map<TW_UINT16, std::map<TW_UINT16, Handler>>> handlers_;
  Session session_;
  TW_IDENTITY applicationIdentity_{};
  TW_IDENTITY sourceIdentity_{};
  // The manager of the open session, given by a TWAIN 2 manager (DAT_ENTRYPOINT); empty for an
  // older one, which is found by name.
  ManagerEntry managerEntry_;
  // The entry handed over for the next MSG_OPENDS.
  std::optional<ManagerEntry> offeredEntry_;
  // A manager asks a source's identity directly (no application) when it lists the sources at
  // the start of its session, and when it loads the source to open it, right before it hands
  // over its entry. Those asked since the source was opened, the last triplet's being one, and
  // whether the offered entry came right after one.
  int32_t managerLookups_ = 0;
  bool lastWasManagerLookup_ = false;
  bool offeredAfterLookup_ = false;

  // Orders the application's triplets and the end of the acquisition; recursive because the
  // application may answer a message sent from inside one of its own calls.
  mutable std::recursive_mutex lock_;
  std::condition_variable_any acquisitionChanged_;
  // Acquisition threads that have not yet ended: a thread whose application disabled the source
  // from inside its message may still be on its way out when the next one starts.
  int32_t runningAcquisitions_ = 0;
  // Acquisitions whose outcome is not yet decided. Once decided, the thread only tells the
  // application (whose callback may wait for the application's other threads): MSG_DISABLEDS and
  // MSG_CLOSEDS wait for these alone.
  int32_t undecidedAcquisitions_ = 0;
  bool cancelAcquisition_ = false;
  TW_UINT16 queuedMessage_ = MSG_NULL;
};
