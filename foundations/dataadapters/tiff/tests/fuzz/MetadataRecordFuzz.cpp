// The metadata record parser on arbitrary bytes: the first byte is the file name's letter, the
// second the image's bits per sample, the rest the ImageDescription field. Any input must parse
// or fail without a read outside the record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/dataadapters/tiff/MetadataTiffZelm6.h"
#include "testing/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using VemraDental::DataModule::DataAdapterModule::TiffCodecModule::MetadataTiffZelm6;
  if (size < 2)
    return 0;
  const std::string path = std::string("C:\\images\\") + static_cast<char>(data[0]) + "0001.tif";
  const std::string record(reinterpret_cast<const char*>(data + 2), size - 2);
  // The image size picks the default spacings of old sensor records.
  const int32_t width = 190 + (data[1] & 0x03) * 190;
  MetadataTiffZelm6 metadata;
  if (metadata.Parse(path, record, width, 240, data[1])) {
    volatile size_t sink = metadata.GetSensorModel().size() + metadata.GetDateText().size() +
                           metadata.GetCommentText().size();
    for (size_t i = 0; i < MetadataTiffZelm6::kToothCount; ++i)
      sink = sink + metadata.GetToothText(i).size();
    (void)sink;
  }
  return 0;
}
