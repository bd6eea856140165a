#pragma once

#include <cstdio>
#include <memory>

#include "foundations/core/Outputter.h"
#include "foundations/core/UniqueFile.h"

namespace TraceLog {

// A size-limited trace file with one ".old" generation. The size is tested only when the file
// is opened; lines end in CR LF, as Windows text-mode files have them. A drive path ("c:\x")
// names the file below the system root.
class OutputterFile : public Outputter
{
public:
  static constexpr int32_t kDefaultLimit = 0x100000;

  OutputterFile(const std::string& path, int32_t limit, int32_t option);
  ~OutputterFile() override;

  bool Open() override;
  bool Close() override;
  bool IsOpen() override;
  bool WriteLine(const std::string& text) override;

  const std::string& Path() const { return path_; }
  int32_t Limit() const { return limit_; }

private:
  std::string path_;
  int32_t limit_;
  velor::core::UniqueFile file_;
};

} // namespace TraceLog
