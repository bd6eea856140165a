/*
 * Gathers jobs for an external Python script and hands its answers back as typed arrays, so that
 * tests can hold kernels against an independent reference. Input writes samples to a file and
 * returns a JSON description, Add builds a job from such descriptions, Run has the script compute
 * the whole list, and Result reads one output. A job's number ties Add to Result through the name
 * of the output file. The files live in a folder that the Oracle removes when destroyed, so
 * results must be read while it exists.
 */
#pragma once

// Runs kernel_oracle.py (OpenCV, numpy, scipy) over a batch of jobs in a private temporary
// folder: inputs are written as raw arrays, one Python run computes every job, results are read
// back raw.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundations/imaging/tests/KernelTestPlanes.h"

namespace kerneltest {

// Has no general definition, so a sample type without a specialization does not build. The strings
// are numpy type codes: little-endian, kind, bytes per sample. Samples are written in host byte
// order, which must therefore be little-endian.
template <class T>
constexpr const char* DType();
template <>
constexpr const char* DType<uint8_t>()
{
  return "<u1";
}
template <>
constexpr const char* DType<int8_t>()
{
  return "<i1";
}
template <>
constexpr const char* DType<uint16_t>()
{
  return "<u2";
}
template <>
constexpr const char* DType<int16_t>()
{
  return "<i2";
}
template <>
constexpr const char* DType<int32_t>()
{
  return "<i4";
}
template <>
constexpr const char* DType<float>()
{
  return "<f4";
}
template <>
constexpr const char* DType<double>()
{
  return "<f8";
}

class Oracle
{
public:
  Oracle()
  {
    std::random_device device;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      folder_ = base / ("kernel-oracle-" + std::to_string(device()));
      // False means the name is taken, and another number is drawn. Other errors throw, so an
      // unwritable folder does not loop forever.
      if (std::filesystem::create_directory(folder_)) {
        break;
      }
    }
  }
  ~Oracle()
  {
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing.
    std::filesystem::remove_all(folder_, ignored);
  }
  Oracle(const Oracle&) = delete;
  Oracle& operator=(const Oracle&) = delete;

  // An input plane (its samples without padding); returns its description for Add.
  template <class T>
  std::string Input(const TestPlane<T>& plane)
  {
    // Rows come first, as numpy expects: 5 wide and 3 high gives "[3, 5]".
    return Write(plane.Packed(),
                 "[" + std::to_string(plane.Height()) + ", " + std::to_string(plane.Width()) + "]");
  }
  template <class T>
  std::string Input(const std::vector<T>& values)
  {
    return Write(values, "[" + std::to_string(values.size()) + "]");
  }

  // A job; params is a JSON object. Returns the job's number for Result.
  template <class Out>
  size_t Add(const std::string& op, const std::vector<std::string>& inputs,
             const std::string& params)
  {
    const size_t id = jobs_.size();
    const auto output = folder_ / ("out" + std::to_string(id));
    std::string job = "{\"op\": \"" + op + "\", \"inputs\": [";
    for (size_t i = 0; i < inputs.size(); ++i) {
      job += (i ? ", " : "") + inputs[i];
    }
    // Texts are pasted in without escaping, so params must already be valid JSON and the paths
    // free of quotes and backslashes.
    job += "], \"params\": " + params + ", \"output\": \"" + output.string() +
           "\", \"out_dtype\": \"" + DType<Out>() + "\"}";
    jobs_.push_back(job);
    return id;
  }

  // Runs every job added; false (with the script's output in log) when Python fails.
  bool Run(std::string& log)
  {
    const auto list = folder_ / "jobs.json";
    {
      // The enclosing block closes the stream, so the list is complete on disk before Python opens
      // it.
      std::ofstream out(list);
      out << "[\n";
      for (size_t i = 0; i < jobs_.size(); ++i) {
        out << (i ? ",\n" : "") << jobs_[i];
      }
      out << "\n]\n";
    }
    const std::string script = std::string(VELOR_TEST_DIR) + "/oracle/kernel_oracle.py";
    const std::string command =
        std::string(VELOR_PYTHON) + " '" + script + "' '" + list.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
      log = "cannot start " + command;
      return false;
    }
    char chunk[4096];
    size_t got = 0;
    // Reading to the end before pclose keeps the script from blocking on a full pipe.
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) {
      log.append(chunk, got);
    }
    return pclose(pipe) == 0;
  }

  // Call after a successful Run: file_size throws when the output is absent. T must be the Out
  // given to Add, since the count is file size over sizeof(T): 24 bytes are 6 floats.
  template <class T>
  std::vector<T> Result(size_t id) const
  {
    const auto path = folder_ / ("out" + std::to_string(id));
    std::ifstream in(path, std::ios::binary);
    const auto size = std::filesystem::file_size(path);
    std::vector<T> values(size / sizeof(T));
    in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(size));
    return values;
  }

private:
  template <class T>
  std::string Write(const std::vector<T>& values, const std::string& shape)
  {
    const auto path = folder_ / ("in" + std::to_string(inputs_++));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()),
              static_cast<std::streamsize>(values.size() * sizeof(T)));
    return "{\"path\": \"" + path.string() + "\", \"dtype\": \"" + DType<T>() +
           "\", \"shape\": " + shape + "}";
  }

  std::filesystem::path folder_;
  std::vector<std::string> jobs_;
  size_t inputs_ = 0;
};

} // namespace kerneltest
