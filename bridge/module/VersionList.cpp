#include "bridge/module/VersionList.h"

#include <memory>
#include <string>
#include <vector>

#include "bridge/module/CPluginAdaptation.h"
#include "foundations/core/TraceLog.h"
#include "pluginhost/AutoAddRef_IDMCountRefBase.h"
#include "pluginhost/AutoLockDeviceManager.h"
#include "pluginhost/CAutoLockList.h"
#include "pluginhost/DeviceManager.h"

using namespace velor::pluginhost;

namespace velor::bridge {
namespace {

// Owns the nodes and their texts; the host sees the nodes linked in order.
struct VersionStore
{
  std::vector<std::unique_ptr<char[]>> texts;
  std::vector<std::unique_ptr<VersionNode>> nodes;

  char* Copy(const std::string& text)
  {
    texts.push_back(std::make_unique<char[]>(text.size() + 1));
    text.copy(texts.back().get(), text.size());
    return texts.back().get();
  }
  void Append(const std::string& name, const std::string& version, const std::string& date)
  {
    auto node =
        std::make_unique<VersionNode>(VersionNode{Copy(name), Copy(version), Copy(date), nullptr});
    if (!nodes.empty())
      nodes.back()->next = node.get();
    nodes.push_back(std::move(node));
  }
};

std::unique_ptr<VersionStore>& Cached()
{
  static std::unique_ptr<VersionStore> store;
  return store;
}

} // namespace

VersionNode* GetVersionList()
{
  std::unique_ptr<VersionStore>& cached = Cached();
  if (!cached) {
    VX_TRACE(TraceLog::INFORMATION)("CreateVersionInfo() call by IS ");
    auto store = std::make_unique<VersionStore>();
    store->Append("zelmbridge.dll", "1.0.3.9", "20/11/09");
    AutoLockDeviceManager lock;
    const DeviceList devices = GetDevices();
    for (DevicePlugin* device : devices) {
      AutoAddRef_IDMCountRefBase hold(device);
      CAutoLockList deviceLock(device);
      SubModuleVersionList versions;
      const bool listed = device->GetSubModuleVersions(versions);
      if (CPluginAdaptation::Exiting())
        return nullptr;
      if (!listed)
        continue;
      for (const SubModuleVersion& entry : versions)
        store->Append(entry.name, entry.version, entry.date);
    }
    cached = std::move(store);
  }
  return cached->nodes.front().get();
}

void FreeVersionList()
{
  Cached().reset();
}

} // namespace velor::bridge
