// An input stream over a file given by its UTF-8 path.
#pragma once

#include <fstream>
#include <string>

#include "foundations/core/IDataStream.h"

namespace VemraDental::DataModule {
class FileInputDataStream : public IDataStream
{
public:
  // The file stays closed until Open.
  explicit FileInputDataStream(std::string path);
  ~FileInputDataStream() override;

  bool Open() override;
  void Close() override;
  bool Skip(const int32_t& offset) override;
  int32_t Tell() override;
  bool Seek(const int32_t& position) override;
  // When the end is reached the stream rewinds to its first byte.
  bool AtEnd() override;
  bool Read(void* buffer, const int32_t& length) override;

  const std::string& GetPath() const { return path_; }

private:
  bool Good() const { return !file_.fail() && !file_.bad(); }

  std::ifstream file_;
  std::string path_;
};
} // namespace VemraDental::DataModule
