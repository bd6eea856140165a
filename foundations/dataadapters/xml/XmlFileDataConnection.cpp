/*
 * Checks the path of an XML file connection before a read or a write and reports the first failed
 * check through the connection's error.
 */
#include "foundations/dataadapters/xml/XmlFileDataConnection.h"

#include "foundations/adapterbase/framework/DataAdapterError.h"
#include "foundations/core/FileUtils.h"

using namespace velor::core;

namespace velor::dataadapters {

using namespace VemraDental::DataModule::DataAdapterModule;

XmlFileDataConnection::XmlFileDataConnection(int32_t adapterType, const XmlFileErrorCodes& codes)
    : DataConnection(adapterType), codes_(codes)
{
}

void XmlFileDataConnection::Clear(bool flag)
{
  filePath_.clear();
  if (flag)
    DataConnection::Clear(true);
}

bool XmlFileDataConnection::DoOpen(bool mode)
{
  // 0 means no failure, so the codes in codes_ have to be non-zero; a zero one would make its
  // failed check return true.
  int32_t code = 0;
  if (!IsInitialized()) {
    code = codes_.notInitialized;
  } else if (mode) {
    if (!FileExists(filePath_))
      code = codes_.fileMissing;
  } else {
    // The file itself may be missing here.
    const std::string folder = GetParentPath(filePath_);
    if (!DirectoryExists(folder))
      code = codes_.folderMissing;
    else if (!IsFileWritable(folder))
      code = codes_.folderReadOnly;
  }
  if (code == 0)
    return true;
  GetError().Set(code, 0, DataAdapterErrorText(code));
  return false;
}

} // namespace velor::dataadapters
