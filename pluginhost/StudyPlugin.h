#pragma once

#include "pluginhost/IStudy.h"

// The plug-in's study object; every call goes through the device with the study's id.
class StudyPlugin : public IStudy
{
};
