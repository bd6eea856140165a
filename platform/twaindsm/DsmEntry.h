// The manager's one export, found by name by the applications and the data sources.
#pragma once

#include "platform/twainabi/TwainDefinitions.h"

extern "C" __attribute__((visibility("default"))) TW_UINT16
DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dataGroup,
          TW_UINT16 dataArgumentType, TW_UINT16 message, TW_MEMREF data);
