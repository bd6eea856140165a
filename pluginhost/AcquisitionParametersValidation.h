#pragma once

class IAcquisition;

// A test that an acquisition object is the one a host wants to acquire with.
class AcquisitionParametersValidation
{
public:
  virtual bool Validate(IAcquisition* acquisition) = 0;
  virtual ~AcquisitionParametersValidation() = default;
};
