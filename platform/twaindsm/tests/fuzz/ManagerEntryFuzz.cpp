// The manager's entry as applications and sources call it: sequences of triplets whose origin,
// destination, codes and data come from the input, over a source folder holding a loadable
// source, a file that only looks like one, a link and a subfolder (the scan reads them all at
// every MSG_OPENDSM). Each input ends by closing whatever it left open, so inputs stay apart.
#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/twaindsm/DataSourceManager.h"
#include "testing/FuzzTarget.h"

namespace {

constexpr size_t kRecordSize = 8 + 64;

const TW_UINT16 kTypes[] = {DAT_NULL,         DAT_CAPABILITY, DAT_EVENT,         DAT_IDENTITY,
                            DAT_PARENT,       DAT_STATUS,     DAT_USERINTERFACE, DAT_CALLBACK,
                            DAT_PENDINGXFERS, DAT_ENTRYPOINT, DAT_IMAGEINFO,     DAT_CALLBACK2};
const TW_UINT16 kMessages[] = {
    MSG_GET,          MSG_GETFIRST,          MSG_GETNEXT,    MSG_GETDEFAULT,
    MSG_OPENDSM,      MSG_CLOSEDSM,          MSG_OPENDS,     MSG_CLOSEDS,
    MSG_ENABLEDS,     MSG_DISABLEDS,         MSG_XFERREADY,  MSG_CLOSEDSREQ,
    MSG_PROCESSEVENT, MSG_REGISTER_CALLBACK, MSG_USERSELECT, MSG_SET};

TW_UINT16 Callback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF)
{
  return TWRC_SUCCESS;
}

TW_UINT16 Call(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 type,
               TW_UINT16 message, TW_MEMREF data)
{
  return DataSourceManager::Instance().Entry(origin, destination, group, type, message, data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool prepared = [] {
    setenv("VELOR_TWAIN_DS_DIR", VELOR_FUZZ_SOURCE_DIR, 1);
    setenv("VELOR_SYSTEM_ROOT", VELOR_FUZZ_SOURCE_DIR "/root", 1);
    unsetenv("VELOR_TEST_ACQUIRE_DIR");
    // The manager unloads a source when nobody holds it; a module unloaded under the fuzzer
    // takes its coverage counters with it. Held here, it stays mapped.
    dlopen(VELOR_FUZZ_SOURCE_DIR "/Staged.ds", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    return true;
  }();
  (void)prepared;
  TW_IDENTITY applications[2] = {};
  TW_IDENTITY sources[2] = {};
  for (size_t offset = 0; offset + kRecordSize <= size; offset += kRecordSize) {
    const uint8_t* record = data + offset;
    const uint8_t* payload = record + 8;
    TW_IDENTITY* origin = (record[0] & 3) == 3 ? nullptr : &applications[record[0] & 1];
    TW_IDENTITY* destination = (record[1] & 3) == 0   ? nullptr
                               : (record[1] & 3) == 3 ? &applications[(record[1] >> 2) & 1]
                                                      : &sources[record[1] & 1];
    const TW_UINT32 group = record[2] % 3;
    const TW_UINT16 type = kTypes[record[3] % std::size(kTypes)];
    const TW_UINT16 message = kMessages[record[4] % std::size(kMessages)];
    const uint8_t flags = record[5];

    alignas(8) uint8_t buffer[256] = {};
    std::memcpy(buffer, payload, 64);
    std::vector<uint8_t> container(payload + 8, payload + 64);
    if (type == DAT_IDENTITY && (flags & 8) != 0) {
      // A source's own identity, as the list gave it.
      std::memcpy(buffer, &sources[flags & 1], sizeof(TW_IDENTITY));
    } else if (type == DAT_CALLBACK || type == DAT_CALLBACK2) {
      TW_CALLBACK2 callback{};
      callback.CallBackProc = (flags & 8) != 0 ? nullptr : reinterpret_cast<TW_MEMREF>(&Callback);
      std::memcpy(buffer, &callback, sizeof callback);
    } else if (type == DAT_CAPABILITY) {
      TW_CAPABILITY capability;
      std::memcpy(&capability, buffer, sizeof capability);
      capability.hContainer = (flags & 8) != 0 ? nullptr : container.data();
      std::memcpy(buffer, &capability, sizeof capability);
    } else if (type == DAT_PARENT || type == DAT_ENTRYPOINT || type == DAT_USERINTERFACE) {
      // Pointers inside are the caller's to get right.
      std::memset(buffer, 0, sizeof buffer);
    }
    TW_MEMREF argument = (flags & 1) != 0 ? nullptr : buffer;
    const TW_UINT16 result = Call(origin, destination, group, type, message, argument);
    if (result == TWRC_SUCCESS && type == DAT_IDENTITY && argument != nullptr &&
        (message == MSG_GETFIRST || message == MSG_GETNEXT || message == MSG_OPENDS)) {
      std::memcpy(&sources[flags & 1], buffer, sizeof(TW_IDENTITY));
    }
    if (result == TWRC_SUCCESS && type == DAT_CAPABILITY && argument != nullptr &&
        message != MSG_SET) {
      TW_CAPABILITY capability;
      std::memcpy(&capability, buffer, sizeof capability);
      if (capability.hContainer != container.data()) {
        std::free(capability.hContainer);
      }
    }
  }
  for (TW_IDENTITY& application : applications) {
    TW_USERINTERFACE userInterface{};
    for (TW_IDENTITY& source : sources) {
      Call(&application, &source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &userInterface);
      Call(&application, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
    }
    TW_HANDLE parent = nullptr;
    Call(&application, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
  }
  return 0;
}
