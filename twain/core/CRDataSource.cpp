/*
 * Lists the computed-radiography plug-in modules and hands the list to CDSCore, first to load them
 * and later to open them. When the listing fails, both calls return false without reaching the
 * core.
 */
#include "twain/core/CRDataSource.h"

#include "acquisition/interface/PluginInterface.h"
#include "foundations/core/TraceLog.h"

using namespace velor::twain;
using namespace velor::pluginhost;

bool CRDataSource::Load()
{
  VX_TRACE(TraceLog::INFORMATION)("CRDataSource::Load entry");
  ModuleNameList names;
  if (!ListPluginModules(velor::acquisition::DeviceFamily::ComputedRadiography, names))
    return false;
  const bool result = CDSCore::Load(names);
  VX_TRACE(TraceLog::INFORMATION)("CRDataSource::Load ended status %x", result);
  return result;
}

bool CRDataSource::Open(void* parent)
{
  VX_TRACE(TraceLog::INFORMATION)("CRDataSource::Open entry");
  // Listed afresh, so the core can also load a module that Load did not.
  ModuleNameList names;
  if (!ListPluginModules(velor::acquisition::DeviceFamily::ComputedRadiography, names))
    return false;
  const bool result = CDSCore::Open(parent, names);
  VX_TRACE(TraceLog::INFORMATION)("CRDataSource::Open ended status %x", result);
  return result;
}
