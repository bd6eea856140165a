#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "platform/twainabi/TwainDefinitions.h"
#include "platform/twainapp/PngFile.h"

// The command-line TWAIN application: opens the manager, opens the source with the given product
// name, enables it without user interface, takes every image by native or memory transfer and
// saves it as PNG, then disables and closes everything. Every TWAIN failure is reported on
// stderr with its return and condition codes.
class TwainApplication
{
public:
  struct Options
  {
    std::string managerPath = "libtwaindsm.so";
    std::string sourceName = "Velor Twain Driver";
    std::string outputFolder = ".";
    bool memoryTransfer = false;
  };

  // Exit codes of Run.
  static constexpr int kSuccess = 0;
  static constexpr int kFailure = 1;
  static constexpr int kNoImage = 2;
  // No acquisition of the product gives more images; a source that claims more is broken.
  static constexpr int kMaxImages = 1000;
  // How long the application waits for the source's message after enabling it: the plates are
  // scanned meanwhile.
  static constexpr std::chrono::seconds kMessageWait{600};

  explicit TwainApplication(Options options);
  TwainApplication(const TwainApplication&) = delete;
  TwainApplication& operator=(const TwainApplication&) = delete;
  ~TwainApplication();

  int Run();

private:
  static TW_UINT16 Callback(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup,
                            TW_UINT16 dataArgumentType, TW_UINT16 message, TW_MEMREF data);

  bool LoadManager();
  bool OpenManager();
  bool OpenSource();
  bool SetTransferMechanism();
  bool Enable();
  TW_UINT16 NextMessage();
  int TransferAll();
  bool TransferNative(PngImage& image);
  bool TransferMemory(const TW_IMAGEINFO& info, PngImage& image);
  bool Save(const PngImage& image);
  void Shutdown();

  TW_UINT16 CallManager(TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message,
                        TW_MEMREF data);
  TW_UINT16 CallSource(TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message,
                       TW_MEMREF data);
  void ReportFailure(const std::string& what, TW_UINT16 result, bool fromSource);

  TW_HANDLE Allocate(TW_UINT32 size);
  void Free(TW_HANDLE handle);
  TW_MEMREF Lock(TW_HANDLE handle);
  void Unlock(TW_HANDLE handle);

  Options options_;
  void* managerModule_ = nullptr;
  DSMENTRYPROC entry_ = nullptr;
  TW_ENTRYPOINT entryPoint_{};
  TW_IDENTITY application_{};
  TW_IDENTITY source_{};
  bool managerOpen_ = false;
  bool sourceOpen_ = false;
  bool sourceEnabled_ = false;
  int saved_ = 0;
  bool callbackRegistered_ = false;
  // Between MSG_XFERREADY and the last MSG_ENDXFER (states 600 and 700).
  bool transfersPending_ = false;
  // Filled by the callback, which the manager calls on the source's thread.
  std::mutex messageLock_;
  std::condition_variable messageArrived_;
  std::deque<TW_UINT16> messages_;
};
