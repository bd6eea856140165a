#pragma once

#include "pluginhost/IPatient.h"

// The plug-in's patient object; every call goes through the device with the patient's id.
class PatientPlugin : public IPatient
{
};
