#pragma once

// DICOM result files that pydicom writes from a JSON description (make_result_dicom.py), and
// reading the host's records at their byte offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridge/dicom/HostConversion.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace velor::bridge::testing {

// A value of the record at its byte offset, read as the host reads it.
template <typename T>
T At(const void* record, size_t offset)
{
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof value);
  return value;
}

inline std::string TextAt(const void* record, size_t offset)
{
  return std::string(static_cast<const char*>(record) + offset);
}

class ResultFileTest : public ::testing::Test
{
protected:
  // Writes the file and gives its path; fails the test when pydicom cannot.
  std::string Make(const std::string& name, const std::string& json)
  {
    const std::string path = root_ / name;
    const auto run = velor::testing::RunPython(VELOR_BRIDGE_DICOM_SCRIPT, {path, json});
    EXPECT_TRUE(run.Succeeded()) << run.output;
    return path;
  }

  // The samples of an image as 16-bit values.
  static std::vector<uint16_t> Samples16(const SImage& image)
  {
    std::vector<uint16_t> samples(static_cast<size_t>(image.width) * image.height *
                                  image.samplesPerPixel);
    std::memcpy(samples.data(), image.pixels, samples.size() * 2);
    return samples;
  }

  void TearDown() override
  {
    for (SImage* image : images_)
      ReleaseImagePixels(*image);
  }

  // An image record whose pixels are freed at the end of the test.
  SImage& NewImage()
  {
    owned_.push_back(std::make_unique<SImage>());
    images_.push_back(owned_.back().get());
    return *owned_.back();
  }

  velor::testing::TempSystemRoot root_;

private:
  std::vector<std::unique_ptr<SImage>> owned_;
  std::vector<SImage*> images_;
};

} // namespace velor::bridge::testing
