#pragma once

#include <cstdint>

#include "foundations/imaging/BufferToolsOperations.h"

// The pixel-kernel interface: every operation works on single planes given by raw sample
// pointers, sizes and byte strides, and reports failure only through its result (false, -1 for
// counts, 0 for means). One process-wide instance serves everybody (GetBufferToolsInstance).
class BufferTools
{
public:
  // buildTables: fill the shared YUV conversion tables now instead of on first use.
  explicit BufferTools(bool buildTables);
  virtual ~BufferTools();

  BufferTools(const BufferTools&) = delete;
  BufferTools& operator=(const BufferTools&) = delete;

  // Identity of the implementation; the texts stay valid while the module is loaded.
  virtual const char* Description() = 0;
  virtual const char* ShortName() = 0;
  virtual int32_t TypeId() = 0; // 0 generic, 1 MMX, 2 IPP
  virtual const char* Linkage() = 0;
  virtual bool IsAvailable() = 0;

#define VX_DECLARE_PURE_OPERATION(result, name, params) virtual result name params = 0;
  VX_BUFFER_TOOLS_OPERATIONS(VX_DECLARE_PURE_OPERATION)
#undef VX_DECLARE_PURE_OPERATION
};

namespace velor::imaging {

// Kinds of implementation as TypeId reports them; any other type asks for the instance that
// exists, else the fastest one.
enum BufferToolsType : int32_t
{
  BUFFERTOOLS_GENERIC = 0,
  BUFFERTOOLS_MMX = 1,
  BUFFERTOOLS_IPP = 2,
  BUFFERTOOLS_ANY = 3,
};

// The process-wide instance: the one that exists when its kind matches (or type is out of
// 0..2), else a new one of that kind, downgraded to MMX and then to generic when it cannot be
// made. Null only when no kind can be made. Callers never delete it.
BufferTools* CreateBufferToolsInstance(int32_t type, bool buildTables);
BufferTools* GetBufferToolsInstance(int32_t type, const bool& buildTables);

// A new instance of exactly that kind when it is available here, else null.
BufferTools* NewBufferToolsByType(int32_t type, const bool& buildTables);

// Processor features, tested once per process.
bool IsMmxPresent();
bool IsSseIntegerPresent();

// Fills the shared YUV conversion tables once per process; safe to call from several threads.
void BuildColourConversionTables();

} // namespace velor::imaging
