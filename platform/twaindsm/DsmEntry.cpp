// The manager's export, with the calling convention and argument types of the public manager.
#include "platform/twaindsm/DsmEntry.h"

#include "platform/twaindsm/DataSourceManager.h"

extern "C" __attribute__((visibility("default"))) TW_UINT16
DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup,
          TW_UINT16 dataArgumentType, TW_UINT16 message, TW_MEMREF data)
{
  try {
    return DataSourceManager::Instance().Entry(origin, destination, dataGroup, dataArgumentType,
                                               message, data);
  } catch (...) {
    return TWRC_FAILURE;
  }
}
