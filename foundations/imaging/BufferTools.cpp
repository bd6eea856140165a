#include "foundations/imaging/BufferTools.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include "foundations/core/VXDebuggerMessageBox.h"
#include "foundations/core/VXDebuggerString.h"
#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/ipp/BufferToolsIPP.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMX.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMXTestHooks.h"

using namespace velor::imaging;

BufferTools::BufferTools(bool buildTables)
{
  if (buildTables) {
    BuildColourConversionTables();
  }
}

BufferTools::~BufferTools() = default;

namespace {

// Owns the process-wide instance; its destruction at unload deletes it.
class BufferToolsSingleton
{
public:
  ~BufferToolsSingleton() { instance.reset(); }
  std::unique_ptr<BufferTools> instance;
  std::mutex lock;
};

BufferToolsSingleton& Singleton()
{
  static BufferToolsSingleton singleton;
  return singleton;
}

// -1 untested, then 1 present or 0 absent.
std::atomic<int32_t> mmxPresent{-1};
std::atomic<int32_t> sseIntegerPresent{-1};

// The factory's messages carry the location of the unit that first wrote them.
constexpr const char* kFactoryUnit = ".\\Implementation_Instance";
constexpr const char* kFactoryName = "BufferTools";

} // namespace

namespace velor::imaging {

BufferTools* NewBufferToolsByType(int32_t type, const bool& buildTables)
{
  std::unique_ptr<BufferTools> tools;
  switch (type) {
  case BUFFERTOOLS_GENERIC:
    tools.reset(new (std::nothrow) BufferToolsGeneric(buildTables));
    break;
  case BUFFERTOOLS_MMX:
    tools.reset(new (std::nothrow) BufferToolsMMX(buildTables));
    break;
  case BUFFERTOOLS_IPP:
    // The IPP kind never builds the colour tables at construction.
    tools.reset(new (std::nothrow) BufferToolsIPP(buildTables));
    break;
  default:
    return nullptr;
  }
  if (!tools || !tools->IsAvailable()) {
    return nullptr;
  }
  return tools.release();
}

BufferTools* CreateBufferToolsInstance(int32_t type, bool buildTables)
{
  BufferToolsSingleton& singleton = Singleton();
  std::lock_guard<std::mutex> guard(singleton.lock);
  std::unique_ptr<BufferTools>& current = singleton.instance;
  if (type > BUFFERTOOLS_IPP || type < BUFFERTOOLS_GENERIC) {
    if (current) {
      return current.get();
    }
    type = BUFFERTOOLS_IPP;
  }
  if (current) {
    if (current->TypeId() == type) {
      return current.get();
    }
    current.reset();
  }
  current.reset(NewBufferToolsByType(type, buildTables));
  if (current) {
    return current.get();
  }
  if (IsMmxPresent()) {
    current.reset(NewBufferToolsByType(BUFFERTOOLS_MMX, buildTables));
    if (current) {
      // A plain debugger string: the downgrade is noted but shows nothing.
      VXDebuggerString(kFactoryUnit, 84, kFactoryName)("Downgrade to MMX BufferTools instance");
      return current.get();
    }
  }
  current.reset(NewBufferToolsByType(BUFFERTOOLS_GENERIC, buildTables));
  if (current) {
    VXDebuggerString(kFactoryUnit, 94, kFactoryName)("Downgrade to default BufferTools instance");
    return current.get();
  }
  VXDebuggerMessageBox(kFactoryUnit, 102, kFactoryName)("Cannot create BufferTools instance");
  return nullptr;
}

BufferTools* GetBufferToolsInstance(int32_t type, const bool& buildTables)
{
  return CreateBufferToolsInstance(type, buildTables);
}

// The processor is asked for its features instead of trying the instructions and catching the
// fault; the answer is the same.
bool IsMmxPresent()
{
  int32_t cached = mmxPresent.load();
  if (cached == -1) {
    cached = __builtin_cpu_supports("mmx") ? 1 : 0;
    mmxPresent.store(cached);
  }
  return cached == 1;
}

bool IsSseIntegerPresent()
{
  int32_t cached = sseIntegerPresent.load();
  if (cached == -1) {
    // The packed byte minimum and maximum on MMX registers came with SSE.
    cached = __builtin_cpu_supports("sse") ? 1 : 0;
    sseIntegerPresent.store(cached);
  }
  return cached == 1;
}

void SetProcessorFeaturesForTest(int32_t mmx, int32_t sseInteger)
{
  mmxPresent.store(mmx < 0 ? -1 : (mmx != 0 ? 1 : 0));
  sseIntegerPresent.store(sseInteger < 0 ? -1 : (sseInteger != 0 ? 1 : 0));
}

} // namespace velor::imaging
