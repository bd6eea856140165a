/*
 * Remembers what the input looked like at Prepare and lets SetInput take only a buffer that passes
 * the fit test against it. Both steps record why they refuse, so Apply can report that reason
 * instead of its general one.
 */
#include "foundations/processing/framework/AlgorithmSingleInput.h"

#include "foundations/imaging/VXBuffer2D.h"

namespace {

constexpr velor::core::Status kNoInput{velor::core::StatusCode::Internal, "no input image"};

} // namespace

AlgorithmSingleInput::AlgorithmSingleInput(BufferTools* tools)
    : Algorithm(tools), expectedInput_(0, 0, 1, 8, true)
{
}

AlgorithmSingleInput::~AlgorithmSingleInput() = default;

bool AlgorithmSingleInput::Prepare(VXBuffer2D* input)
{
  if (input == nullptr) {
    return Refuse(kNoInput);
  }
  // Only the description is kept, not the samples.
  expectedInput_ = *input;
  return true;
}

bool AlgorithmSingleInput::SetInput(VXBuffer2D* input)
{
  if (input == nullptr) {
    return Refuse(kNoInput);
  }
  // The fit test of the buffer classes, on the expected description.
  const VXBuffer2D expected(expectedInput_.GetWidth(), expectedInput_.GetHeight(),
                            expectedInput_.GetChannels(), expectedInput_.GetBits(), 0,
                            expectedInput_.IsUnsigned());
  if (!expected.FitsInto(*input)) {
    return Refuse({velor::core::StatusCode::Unsupported,
                   "the input does not match the one the filter was prepared for"});
  }
  // The pointer is borrowed, so the buffer must live until the last Process or Reprocess. A
  // refused input leaves the former one in place.
  input_ = input;
  return true;
}
