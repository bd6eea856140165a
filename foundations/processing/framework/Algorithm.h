#pragma once

#include <cstdint>

#include "foundations/core/Status.h"

class BufferTools;
class VXBuffer2D;

// Base of every image filter. One application runs Prepare, SetInput, Process and Finish
// through Apply; a filter is applied once or several times and deleted by its creator.
class Algorithm
{
public:
  // Null tools: the process-wide kernel instance.
  explicit Algorithm(BufferTools* tools);
  virtual ~Algorithm();

  Algorithm(const Algorithm&) = delete;
  Algorithm& operator=(const Algorithm&) = delete;

  // Reads the input and sets up whatever depends on it.
  virtual bool Prepare(VXBuffer2D* input) = 0;
  // Checks and stores the input.
  virtual bool SetInput(VXBuffer2D* input) = 0;
  // Writes the result into the output.
  virtual bool Process(VXBuffer2D* output) = 0;
  virtual bool Finish();
  // True when input and output may be the same buffer object.
  virtual bool SupportsInPlace();

  // Runs the filter from input into output. Finish follows every successful Prepare.
  bool Apply(VXBuffer2D* input, VXBuffer2D* output);
  // Apply, answering why it failed: the reason the failing step gave, else one for the step.
  velor::core::Status ApplyWithReason(VXBuffer2D* input, VXBuffer2D* output);
  // The step the last Apply stopped at ("Prepare", "SetInput", "Process"; "Apply" when the
  // buffers were refused before any step), empty after one that succeeded.
  const char* GetFailedStep() const { return failedStep_; }

  BufferTools* GetTools() const { return tools_; }

protected:
  // A step records why it refuses (the first reason of an Apply is kept) and answers false.
  bool Refuse(velor::core::Status reason);

  BufferTools* tools_ = nullptr;

private:
  bool FailAt(const char* step, velor::core::Status fallback);

  const char* failedStep_ = "";
  velor::core::Status refusal_;
};
