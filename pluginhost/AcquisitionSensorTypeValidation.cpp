/*
 * Compares the sensor type first, then the capability's answer; a null acquisition never matches.
 */
#include "pluginhost/AcquisitionSensorTypeValidation.h"

#include "pluginhost/IAcquisition.h"

bool AcquisitionSensorTypeValidation::Validate(IAcquisition* acquisition)
{
  return acquisition != nullptr && acquisition->GetSensorType() == sensorType_ &&
         acquisition->HasCapability10018() == flag_;
}
