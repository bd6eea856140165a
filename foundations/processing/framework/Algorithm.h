#pragma once

#include <cstdint>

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

  BufferTools* GetTools() const { return tools_; }

protected:
  BufferTools* tools_ = nullptr;
};
