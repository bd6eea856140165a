/*
 * Drives one filter application through its steps and turns their plain true or false into a
 * status. A step may leave its own reason through Refuse; FailAt then adds only the step's name,
 * because the first reason stays.
 */
#include "foundations/processing/framework/Algorithm.h"

#include "foundations/imaging/BufferTools.h"

using namespace velor::imaging;
using velor::core::Status;
using velor::core::StatusCode;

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
  return ApplyWithReason(input, output).IsOk();
}

Status Algorithm::ApplyWithReason(VXBuffer2D* input, VXBuffer2D* output)
{
  // Cleared first, or a reason from an earlier run would win over the new one.
  failedStep_ = "";
  refusal_ = Status::Ok();
  if (!SupportsInPlace() && input == output) {
    FailAt("Apply", {StatusCode::Unsupported, "the filter does not run in place"});
    return refusal_;
  }
  if (!Prepare(input)) {
    FailAt("Prepare", {StatusCode::Unsupported, "the filter cannot be prepared for the input"});
    return refusal_;
  }
  bool result = SetInput(input);
  if (!result) {
    FailAt("SetInput", {StatusCode::Unsupported, "the filter does not take the input"});
  } else {
    result = Process(output);
    if (!result)
      FailAt("Process", {StatusCode::Internal, "the filter could not write its output"});
  }
  // Reached after a failed SetInput or Process too; its result does not affect the status.
  Finish();
  return result ? Status::Ok() : refusal_;
}

bool Algorithm::Refuse(Status reason)
{
  if (refusal_.IsOk())
    refusal_ = reason;
  return false;
}

bool Algorithm::FailAt(const char* step, Status fallback)
{
  failedStep_ = step;
  return Refuse(fallback);
}
