#include "twain/CTwainCR.h"

#include "foundations/core/TraceLog.h"

TW_UINT16 CTwainCR::Acquire(TW_HANDLE /*parent*/)
{
  // No acquisition core is linked into this build yet: nothing new is acquired, and only images
  // still pending from this session can be offered.
  VX_TRACE(TraceLog::WARNING)("CTwainCR::Acquire no data-source core, nothing acquired");
  return GetPendingImages().empty() ? 1 : 0;
}
