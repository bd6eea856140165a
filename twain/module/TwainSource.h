// The TwainSource.ds module's one export, which the manager finds by name.
#pragma once

#include "platform/twainabi/TwainDefinitions.h"

extern "C" __attribute__((visibility("default"))) TW_UINT16
DS_Entry(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dataArgumentType, TW_UINT16 message,
         TW_MEMREF data);
