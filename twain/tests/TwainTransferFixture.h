#pragma once

// The fixture of the transfer tests: an application that opened the staged source through the
// manager, with the calls each transfer test makes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "testing/TwainHarness.h"

class TwainTransfer : public ::testing::Test
{
protected:
  TwainTransfer() : harness_(VELOR_TWAIN_STAGED_SOURCE), application_(harness_.OpenedApplication())
  {
  }

  TW_UINT16 SetMechanism(TW_UINT16 mechanism)
  {
    return harness_.SetTransferMechanism(application_, mechanism);
  }

  TW_IMAGEINFO ImageInfo()
  {
    TW_IMAGEINFO info{};
    EXPECT_EQ(harness_.Call(application_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    return info;
  }

  // The packed bitmap of the next image, copied out of its block; the block is freed with the
  // manager's memory functions as an application does.
  std::vector<uint8_t> NativeTransfer()
  {
    TW_HANDLE dib = nullptr;
    EXPECT_EQ(harness_.Call(application_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib),
              TWRC_XFERDONE);
    if (dib == nullptr) {
      return {};
    }
    const auto* block = static_cast<const uint8_t*>(harness_.LockHandle(dib));
    uint16_t bitCount = 0;
    uint32_t sizeImage = 0;
    std::memcpy(&bitCount, block + 14, 2);
    std::memcpy(&sizeImage, block + 20, 4);
    const size_t size = 40 + (bitCount <= 8 ? 4u << bitCount : 0u) + sizeImage;
    std::vector<uint8_t> bytes(block, block + size);
    harness_.FreeHandle(dib);
    return bytes;
  }

  TW_UINT16 EndTransfer(int& count)
  {
    TW_PENDINGXFERS pending{};
    pending.Count = 0xffff;
    const TW_UINT16 result =
        harness_.Call(application_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    count = pending.Count;
    return result;
  }

  TW_UINT16 MemoryTransfer(std::vector<uint8_t>& buffer, TW_IMAGEMEMXFER& transfer,
                           TW_UINT32 flags = TWMF_APPOWNS | TWMF_POINTER)
  {
    transfer = TW_IMAGEMEMXFER{};
    transfer.Memory.Flags = flags;
    transfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
    transfer.Memory.TheMem = buffer.data();
    return harness_.Call(application_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &transfer);
  }

  TwainHarness harness_;
  TwainHarness::Application& application_;
};
