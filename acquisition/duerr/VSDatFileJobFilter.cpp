/*
 * Ties an image description to one job; a description without an identifier counts as VSJob000,
 * not as empty.
 */
#include "acquisition/duerr/VSDatFileJobFilter.h"

#include "acquisition/cr/miscellaneous.h"

namespace velor::acquisition {

bool VSDatFileJobFilter::Accept(const std::string& folder, const std::string& name)
{
  std::string value = "VSJob000";
  ReadIniString("imageinfo", "IdentifierString", value, folder + "\\" + name);
  return value == identifier_;
}

} // namespace velor::acquisition
