/*
 * Puts the DICOM parser on top of a byte stream and reads the file header that decides how the
 * rest is decoded. All byte access goes through one stream pointer, which aims either at a file
 * stream owned here or at one the caller keeps. An owned file has to be opened before ReadHeader,
 * which checks the prefix, hands the file meta elements to the callback and leaves the stream at
 * the first data set element with the matching transfer mode set.
 */
#include "foundations/dicom/parser/DicomFileDataStream.h"

#include "foundations/core/FileInputDataStream.h"
#include "foundations/core/FileUtils.h"
#include "foundations/datamodule/vocabularies/TransferSyntax.h"
#include "foundations/dicom/dataset/DicomDataSetElement.h"
#include "foundations/dicomwire/wire/DicomTag.h"

#include <cstring>
#include <string>

#include <sys/stat.h>

using namespace velor::core;

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {

namespace tags = velor::dicom::tags;

namespace {

constexpr Status kShorterThanHeader{StatusCode::Truncated,
                                    "the file is shorter than a DICOM header"};
constexpr int32_t kPreambleSize = 128;
constexpr char kMagic[4] = {'D', 'I', 'C', 'M'};
constexpr uint16_t kMetaGroup = tags::TransferSyntaxUID.group;
// A bare data set (no preamble) is accepted when it starts with this group.
constexpr uint16_t kBareDataSetGroup = tags::GroupLength_0008.group;
} // namespace

DicomFileDataStream::DicomFileDataStream(std::string path, bool fileBacked) : path_(std::move(path))
{
  // The file is not opened here, only in Open. Without file backing stream_ stays null, and every
  // read, write and seek returns false.
  if (fileBacked) {
    owned_ = std::make_unique<FileInputDataStream>(path_);
    stream_ = owned_.get();
  }
}

DicomFileDataStream::DicomFileDataStream(IDataStream* stream, DicomTransferMode mode,
                                         bool fragmentMode)
    : stream_(stream)
{
  SetMode(mode);
  SetFragmentMode(fragmentMode);
}

DicomFileDataStream::~DicomFileDataStream()
{
  Close();
}

bool DicomFileDataStream::Open()
{
  if (stream_ == nullptr)
    return false;
  // A borrowed stream is opened by its owner, so its state and position are left as they are.
  if (!owned_)
    return true;
  ForgetSize();
  return owned_->Open();
}

bool DicomFileDataStream::Close()
{
  // Only an owned stream is closed. A borrowed one stays attached and usable, and a second call
  // does nothing.
  if (owned_) {
    owned_->Close();
    owned_.reset();
    // stream_ pointed into the object just released. From here on reads fail, Tell gives -1 and
    // Open returns false, so the object cannot be reopened.
    stream_ = nullptr;
  }
  return true;
}

bool DicomFileDataStream::ReadBytes(void* buffer, int32_t length)
{
  return stream_ != nullptr && stream_->Read(buffer, length);
}

bool DicomFileDataStream::Write(const void* buffer, int32_t length)
{
  return stream_ != nullptr && stream_->Write(buffer, length);
}

bool DicomFileDataStream::SeekRelative(int32_t offset)
{
  return stream_ != nullptr && stream_->SeekRelative(offset);
}

bool DicomFileDataStream::AtEnd()
{
  // Having no stream counts as the end, so a loop that waits for the end stops.
  return stream_ == nullptr || stream_->AtEnd();
}

int32_t DicomFileDataStream::Tell()
{
  return stream_ == nullptr ? -1 : stream_->Tell();
}

bool DicomFileDataStream::Seek(int32_t position)
{
  return stream_ != nullptr && stream_->Seek(position);
}

int64_t DicomFileDataStream::MeasureSize()
{
  if (stream_ == nullptr)
    return 0;
  if (const auto* file = dynamic_cast<const FileInputDataStream*>(stream_)) {
    struct stat info;
    // Only a regular file has a meaningful st_size; anything else falls through to the base class.
    if (::stat(Utf8ToNativePath(file->GetPath()).c_str(), &info) == 0 && S_ISREG(info.st_mode))
      return info.st_size;
  }
  return DicomDataStream::MeasureSize();
}

bool DicomFileDataStream::ReadHeader(DicomDataStreamCallback* callback)
{
  SetMode(DicomTransferModeImplicitLittle);
  if (stream_ == nullptr)
    return Refuse({StatusCode::Io, "the file is not open"});
  uint8_t first[2];
  // These two bytes matter only when the prefix is missing, but they are read first, so that a
  // match on the prefix leaves the position at 128 + 4 = 132, where the meta group starts.
  if (!Seek(0) || !ReadBytes(first, 2))
    return Refuse(kShorterThanHeader);
  const uint16_t firstGroup = velor::core::LoadLittle<uint16_t>(first);
  char magic[sizeof(kMagic)];
  if (!Seek(kPreambleSize) || !ReadBytes(magic, sizeof(magic)))
    return Refuse(kShorterThanHeader);

  if (std::memcmp(magic, kMagic, sizeof(kMagic)) != 0) {
    // Without the prefix only a bare data set that starts with group 0008 is read.
    if (firstGroup != kBareDataSetGroup)
      return Refuse({StatusCode::Unsupported,
                     "neither the DICM prefix nor a data set that starts with group 0008"});
    // The prefix check moved the position to 132, while a bare data set begins at byte 0.
    if (!Seek(0))
      return Refuse({StatusCode::Io, "the file cannot be positioned at its start"});
    SetMode(DicomTransferModeImplicitLittle);
    return true;
  }

  // The meta group is always explicit VR little endian.
  SetMode(DicomTransferModeExplicitLittle);
  // Stays in force when the meta group has no Transfer Syntax UID.
  DicomTransferMode selected = DicomTransferModeExplicitLittle;
  bool deflated = false;
  DicomDataSetElement record;
  while (true) {
    // Peeks at the next group number and steps back, so the first element of the data set is left
    // unread. The end of the meta group is found by this change of group, not by its group length;
    // a file with nothing after the meta group is therefore refused.
    uint8_t group[2];
    if (!ReadBytes(group, 2) || !SeekRelative(-2))
      return Refuse({StatusCode::Truncated, "the file ends inside the file meta information"});
    if (velor::core::LoadLittle<uint16_t>(group) != kMetaGroup)
      break;
    if (ReadElement(false, record) != ElementRead)
      return Refuse({StatusCode::Truncated, "the file ends inside the file meta information"});
    // Has to come before the callback, which may take the value buffer.
    if (record.Tag() == tags::TransferSyntaxUID.Key()) {
      if (record.GetValueSize() == 0)
        return Refuse({StatusCode::Malformed, "the Transfer Syntax UID is empty"});
      // The text ends at its first zero byte; a space pad stays part of it.
      const char* text = reinterpret_cast<const char*>(record.GetValue());
      const std::string uid(text, strnlen(text, record.GetValueSize()));
      const TransferSyntax::Enum syntax = TransferSyntaxFromUID(uid);
      if (syntax == TransferSyntax::Unknown)
        return Refuse(
            {StatusCode::Unsupported, "the transfer syntax is not one this reader knows"});
      // Only noted here, so the remaining meta elements still reach the callback before the
      // refusal.
      deflated = syntax == TransferSyntax::DeflatedExplicitVRLittleEndian;
      if (syntax == TransferSyntax::ImplicitVRLittleEndian)
        selected = DicomTransferModeImplicitLittle;
      else if (syntax == TransferSyntax::ExplicitVRBigEndian)
        selected = DicomTransferModeExplicitBig;
      else
        selected = DicomTransferModeExplicitLittle;
    }
    if (callback == nullptr || !callback->OnElement(record, *this))
      return Refuse({StatusCode::Malformed, "the data set refused a file meta element"});
  }
  // A deflated data set is not inflated; read as it lies it would only fail further on, for a
  // reason that hides the real one.
  if (deflated)
    return Refuse({StatusCode::Unsupported,
                   "the Deflated Explicit VR Little Endian transfer syntax is not read"});
  // Set only after the loop, because meta elements that follow the Transfer Syntax UID are still
  // explicit little endian.
  SetMode(selected);
  return true;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
