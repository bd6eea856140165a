#pragma once

#include "bridge/records/HostRecords.h"

// The bridge's version list: its own entry first, then the sub-module versions of every loaded
// device. Built on first request and cached until freed.
namespace velor::bridge {

VersionNode* GetVersionList();
void FreeVersionList();

} // namespace velor::bridge
