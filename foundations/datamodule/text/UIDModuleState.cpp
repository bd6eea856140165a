#include "foundations/datamodule/text/UIDModuleState.h"

#include <pthread.h>
#include <unistd.h>

#include <mutex>
#include <random>

#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/UIDGenerator.h"
#include "foundations/datamodule/text/UIDGeneratorTestHooks.h"

namespace velor::datamodule {
namespace {
using VemraDental::DataModule::date_time;

constexpr size_t kMaximumUIDLength = 64;

date_time (*g_clock)() = nullptr;

// Thread-specific keys are handed out by the C library once per process, whichever module asks,
// and one never deleted is never handed out again: a ticket no other module of the process holds.
uint32_t DrawModuleComponent()
{
  pthread_key_t key;
  if (pthread_key_create(&key, nullptr) == 0)
    return static_cast<uint32_t>(key) + 1;
  // Out of keys: a random draw above their range.
  std::random_device device;
  return 1024 + device() % 8976;
}

// The current local time; when the clock cannot be read, the UTC time, and failing that the
// start of the epoch, so the component always holds a valid date and time.
date_time ReadClock()
{
  date_time now = g_clock != nullptr ? g_clock() : date_time::Now();
  // Whole seconds only: a fraction would add a component with leading zeros.
  now.fraction = 0;
  now.offset = 0;
  if (now.IsValid())
    return now;
  const std::time_t seconds = std::time(nullptr);
  std::tm utc{};
  if (seconds != static_cast<std::time_t>(-1) && gmtime_r(&seconds, &utc) != nullptr) {
    now = utc;
    if (now.IsValid())
      return now;
  }
  return date_time(1970, 1, 1, 0, 0, 0);
}
} // namespace

void SetUIDClockForTest(date_time (*clock)())
{
  g_clock = clock;
}

UIDModuleState::UIDModuleState() : moduleComponent_(DrawModuleComponent())
{
}

uint32_t UIDModuleState::NextCounter()
{
  std::lock_guard<VemraDental::Mutex> lock(mutex_);
  if (counter_ == 0)
    counter_ = 1;
  return counter_++;
}

UIDModuleState& ThisModuleUIDState()
{
  static UIDModuleState state;
  return state;
}

std::string MachineMomentPart(UIDModuleState& state, size_t prefixLength)
{
  VemraDental::DataModule::DateTimeDataType moment(ReadClock());
  std::string rest = moment.Format(VemraDental::DataModule::DateTimeDataType::DateAndTime) + ".";
  const pid_t pid = getpid();
  if (pid != 0)
    rest += std::to_string(pid) + ".";
  rest += std::to_string(state.ModuleComponent()) + ".";
  rest += std::to_string(state.NextCounter());
  const uint32_t serial = VemraDental::DataModule::GetSystemVolumeSerial();
  const std::string serialPart = serial != 0 ? std::to_string(serial) + "." : std::string();
  if (prefixLength + serialPart.size() + rest.size() > kMaximumUIDLength)
    return rest;
  return serialPart + rest;
}

uint32_t VolumeSerialFromMachineId(const std::string& machineId)
{
  // FNV-1a over the id text.
  uint32_t hash = 2166136261u;
  for (char c : machineId) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash != 0 ? hash : 1;
}
} // namespace velor::datamodule
