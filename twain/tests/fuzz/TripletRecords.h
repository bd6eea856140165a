#pragma once

// Sequences of triplets whose codes, flags and data come from a fuzz input, the way a careless
// or hostile application could send them to a source. Pointers inside the data records are
// pointed at buffers of the sizes their length fields claim, since those are the application's
// to get right; everything else is taken as it comes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/twainabi/TwainDefinitions.h"
#include "platform/win32/MemoryHandle.h"

namespace velor::twainfuzz {

constexpr size_t kRecordSize = 8 + 64;

const TW_UINT16 kTypes[] = {
    DAT_NULL,         DAT_CAPABILITY,      DAT_EVENT,         DAT_IDENTITY,  DAT_PENDINGXFERS,
    DAT_SETUPMEMXFER, DAT_STATUS,          DAT_USERINTERFACE, DAT_IMAGEINFO, DAT_IMAGELAYOUT,
    DAT_IMAGEMEMXFER, DAT_IMAGENATIVEXFER, DAT_SETUPFILEXFER, DAT_ENTRYPOINT};
const TW_UINT16 kMessages[] = {MSG_GET,      MSG_GETCURRENT, MSG_GETDEFAULT,  MSG_SET,
                               MSG_RESET,    MSG_OPENDS,     MSG_CLOSEDS,     MSG_DISABLEDS,
                               MSG_ENABLEDS, MSG_ENDXFER,    MSG_QUERYSUPPORT};
const TW_UINT16 kCaps[] = {CAP_SUPPORTEDCAPS,  ICAP_PIXELFLAVOR, ICAP_XFERMECH, ICAP_COMPRESSION,
                           ICAP_PHYSICALWIDTH, ICAP_UNITS,       0x9001,        ICAP_PIXELTYPE,
                           CAP_XFERCOUNT,      ICAP_BITORDER,    0x9002,        0x4242};

// The manager's entry as the source sees it: messages to the application go nowhere.
inline TW_UINT16 ManagerEntry(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16,
                              TW_MEMREF)
{
  return TWRC_SUCCESS;
}

// Sends every 72-byte record of the input as one triplet from application (or from another
// application, or from nobody): send(origin, group, type, message, data) returns the result.
// beforeEach sees each record's payload first. What the source allocates is freed.
template <class Send, class BeforeEach>
void SendTripletRecords(const uint8_t* data, size_t size, TW_IDENTITY& application, Send send,
                        BeforeEach beforeEach)
{
  TW_IDENTITY other{};
  other.Id = application.Id + 1;
  for (size_t offset = 0; offset + kRecordSize <= size; offset += kRecordSize) {
    const uint8_t* record = data + offset;
    const uint8_t* payload = record + 8;
    const TW_UINT32 group = record[0] % 4;
    const TW_UINT16 type = record[1] < 200 ? kTypes[record[1] % std::size(kTypes)]
                                           : static_cast<TW_UINT16>(record[1] | record[2] << 8);
    const TW_UINT16 message = record[3] < 200 ? kMessages[record[3] % std::size(kMessages)]
                                              : static_cast<TW_UINT16>(record[3] | record[4] << 8);
    const uint8_t flags = record[5];
    beforeEach(payload);

    alignas(8) uint8_t buffer[256] = {};
    std::memcpy(buffer, payload, 64);
    std::vector<uint8_t> container(payload + 8, payload + 64);
    std::vector<uint8_t> memory(4096, 0);
    if (type == DAT_CAPABILITY) {
      TW_CAPABILITY capability;
      std::memcpy(&capability, buffer, sizeof capability);
      capability.Cap = kCaps[payload[0] % std::size(kCaps)];
      capability.hContainer = (flags & 8) != 0 ? nullptr : container.data();
      std::memcpy(buffer, &capability, sizeof capability);
    } else if (type == DAT_ENTRYPOINT) {
      // The functions are the manager's to get right; only whether they are given varies.
      TW_ENTRYPOINT entryPoint{};
      entryPoint.Size = sizeof entryPoint;
      entryPoint.DSM_Entry = (flags & 8) != 0 ? nullptr : &ManagerEntry;
      std::memcpy(buffer, &entryPoint, sizeof entryPoint);
    } else if (type == DAT_IMAGEMEMXFER) {
      TW_IMAGEMEMXFER transfer;
      std::memcpy(&transfer, buffer, sizeof transfer);
      const TW_UINT32 length = transfer.Memory.Length;
      transfer.Memory.Length = std::min<TW_UINT32>(length, 4096);
      transfer.Memory.TheMem = (flags & 8) != 0 ? nullptr : memory.data();
      std::memcpy(buffer, &transfer, sizeof transfer);
    }

    TW_IDENTITY* origin = (flags & 2) != 0 ? nullptr : (flags & 4) != 0 ? &other : &application;
    TW_MEMREF argument = (flags & 1) != 0 ? nullptr : buffer;
    const TW_UINT16 result = send(origin, group, type, message, argument);

    // Hand back what the source allocated for the application, as an application frees it.
    if (argument != nullptr && type == DAT_CAPABILITY && result == TWRC_SUCCESS) {
      TW_CAPABILITY capability;
      std::memcpy(&capability, buffer, sizeof capability);
      if (capability.hContainer != container.data()) {
        win32::FreeMemory(capability.hContainer);
      }
    }
    if (argument != nullptr && type == DAT_IMAGENATIVEXFER && result == TWRC_XFERDONE) {
      TW_HANDLE dib = nullptr;
      std::memcpy(&dib, buffer, sizeof dib);
      win32::FreeMemory(dib);
    }
  }
}

} // namespace velor::twainfuzz
