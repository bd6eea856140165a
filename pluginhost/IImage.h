#pragma once

#include <list>
#include <string>

#include "pluginhost/IDMObject.h"

// The host's interface to one image a plug-in channel has stored; its owner is the acquisition.
class IImage : public IDMObject
{
public:
  virtual bool Reset() = 0;
  virtual bool GetFilePath(std::string& out) = 0;
};

using ImageList = std::list<IImage*>;
