/*
 * Opens, writes and closes the file in one call.
 */
#include "foundations/processing/framework/WriteTextFile.h"

#include <cstdio>
#include <memory>

using namespace velor::processing;

namespace velor::processing {

bool WriteTextFile(const std::string& path, const std::string& content)
{
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), &std::fclose);
  if (!file) {
    return false;
  }
  const size_t written = std::fwrite(content.data(), 1, content.size(), file.get());
  // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
  // release() keeps the deleter from closing again.
  const bool closed = std::fclose(file.release()) == 0;
  return written == content.size() && closed;
}

} // namespace velor::processing
