/*
 * Tells one system's job files from others; a file without a job name counts as empty.
 */
#include "acquisition/duerr/VSJobNameFileFilter.h"

#include "acquisition/cr/miscellaneous.h"

namespace velor::acquisition {

bool VSJobNameFileFilter::Accept(const std::string& folder, const std::string& name)
{
  std::string value;
  ReadIniString("Parameter", "JobName", value, folder + "\\" + name);
  return value == jobName_;
}

} // namespace velor::acquisition
