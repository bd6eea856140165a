#include "foundations/processing/framework/AlgorithmSingleInput.h"

#include "foundations/imaging/VXBuffer2D.h"

AlgorithmSingleInput::AlgorithmSingleInput(BufferTools* tools)
    : Algorithm(tools), expectedInput_(0, 0, 1, 8, true)
{
}

AlgorithmSingleInput::~AlgorithmSingleInput() = default;

bool AlgorithmSingleInput::Prepare(VXBuffer2D* input)
{
  if (input == nullptr) {
    return false;
  }
  expectedInput_ = *input;
  return true;
}

bool AlgorithmSingleInput::SetInput(VXBuffer2D* input)
{
  if (input == nullptr) {
    return false;
  }
  // The fit test of the buffer classes, on the expected description.
  const VXBuffer2D expected(expectedInput_.GetWidth(), expectedInput_.GetHeight(),
                            expectedInput_.GetChannels(), expectedInput_.GetBits(), 0,
                            expectedInput_.IsUnsigned());
  if (!expected.FitsInto(*input)) {
    return false;
  }
  input_ = input;
  return true;
}
