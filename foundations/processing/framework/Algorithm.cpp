#include "foundations/processing/framework/Algorithm.h"

#include "foundations/imaging/BufferTools.h"

using namespace velor::imaging;

namespace {

BufferTools* ProcessTools()
{
  const bool buildTables = false;
  return GetBufferToolsInstance(BUFFERTOOLS_ANY, buildTables);
}

} // namespace

Algorithm::Algorithm(BufferTools* tools) : tools_(tools != nullptr ? tools : ProcessTools())
{
}

Algorithm::~Algorithm() = default;

bool Algorithm::Finish()
{
  return true;
}

bool Algorithm::SupportsInPlace()
{
  return false;
}

bool Algorithm::Apply(VXBuffer2D* input, VXBuffer2D* output)
{
  if (!SupportsInPlace() && input == output) {
    return false;
  }
  if (!Prepare(input)) {
    return false;
  }
  bool result = SetInput(input);
  if (result) {
    result = Process(output);
  }
  Finish();
  return result;
}
