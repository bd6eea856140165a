#include "pluginhost/AcquisitionStop.h"

#include <mutex>
#include <type_traits>

#include "acquisition/interface/CapabilityIds.h"
#include "pluginhost/DevicePlugin.h"

namespace velor::pluginhost {
namespace {

using velor::acquisition::SetCapabilityFunction;

struct StopState
{
  std::mutex lock;
  bool stopAsked = false;
  // The channel acquiring now and its plug-in's export: set from the channel's report that its
  // acquisition runs until its report that it ended (or until its Acquire returned), so the
  // module is loaded while it is set.
  SetCapabilityFunction setCapability = nullptr;
  int32_t channelId = 0;
};

// Made before any code runs and with nothing to destroy: an application thread may ask a stop
// while the process exits.
constinit StopState theStopState;
static_assert(std::is_trivially_destructible_v<StopState>);

StopState& State()
{
  return theStopState;
}

// With the lock held.
void TellChannel(const StopState& state)
{
  uint32_t disabled = velor::acquisition::SensorState::Disabled;
  state.setCapability(state.channelId, velor::acquisition::Capability::SensorState,
                      velor::acquisition::ValueType::UI4, &disabled, 4, 1);
}

} // namespace

void BeginAcquisitions()
{
  StopState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.stopAsked = false;
  state.setCapability = nullptr;
}

void AcquisitionReturned()
{
  StopState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.setCapability = nullptr;
}

void StopAcquisitions()
{
  StopState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.stopAsked = true;
  if (state.setCapability != nullptr)
    TellChannel(state);
}

bool AcquisitionsStopped()
{
  StopState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.stopAsked;
}

void NoteSensorState(DevicePlugin* device, int32_t channelId, uint32_t state)
{
  StopState& stop = State();
  std::lock_guard<std::mutex> guard(stop.lock);
  if (state != velor::acquisition::SensorState::Enabled) {
    if (stop.channelId == channelId)
      stop.setCapability = nullptr;
    return;
  }
  if (device == nullptr)
    return;
  stop.setCapability = device->SetCapabilityExport();
  stop.channelId = channelId;
  // Asked before the channel began: it hears of it now, from inside its own report.
  if (stop.stopAsked && stop.setCapability != nullptr)
    TellChannel(stop);
}

} // namespace velor::pluginhost
