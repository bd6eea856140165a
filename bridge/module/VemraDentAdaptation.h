#pragma once

#include "bridge/module/CPluginAdaptation.h"

// The adaptation of the computed-radiography plug-ins (device family 512).
class VemraDentAdaptation : public CPluginAdaptation
{
public:
  static constexpr uint32_t kSensorType = 512;

  std::string GetModuleName() override { return "zelmbridge.dll"; }
  // Converts a computed-radiography file into the host's records and sends them (0x721); a
  // file that cannot be converted is reported with 0x722 (3). Other sensor types are refused.
  bool HandOverResult(uint32_t sensorType, const std::string& filePath) override;
  int32_t GetDefaultTraceLevel() override { return WARNING; }
  std::string GetTraceFileName() override { return "TraceEmulatorCR.csv"; }
  std::string GetDeviceName() override { return "cr"; }
};
