#pragma once

#include <cstdint>

#include "pluginhost/AcquisitionParametersValidation.h"

// Accepts an acquisition whose channel reports the wanted device family and whose plug-in
// answers capability 0x10018 exactly when flag is set.
class AcquisitionSensorTypeValidation : public AcquisitionParametersValidation
{
public:
  AcquisitionSensorTypeValidation(uint32_t sensorType, bool flag)
      : sensorType_(sensorType), flag_(flag)
  {
  }

  bool Validate(IAcquisition* acquisition) override;

private:
  uint32_t sensorType_;
  bool flag_;
};
