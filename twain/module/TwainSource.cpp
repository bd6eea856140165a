// The TwainSource.ds module: its only export, and the one dispatcher it forwards to.
#include "twain/module/TwainSource.h"

#include <new>

#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "platform/twainabi/TwainDefinitions.h"
#include "twain/CTwainCR.h"

namespace {

CTwainCR theTwainCR;

} // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16
DS_Entry(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message,
         TW_MEMREF data)
{
  // The buffer classes load and save image files through the full codec table.
  static const bool codecsInstalled = (velor::vxcodec::InstallImageCodecs(), true);
  (void)codecsInstalled;
  // Nothing may be thrown into the manager: a failed allocation is a failed call.
  try {
    return theTwainCR.Dispatch(origin, dataGroup, dataArgumentType, message, data);
  } catch (...) {
    return TWRC_FAILURE;
  }
}
