// Encode and decode of a 3000 x 1500 16-bit image (lossless JPEG, JPEG 2000) and of an 8-bit one
// (baseline JPEG), ours beside the outside programs doing the same job on the same pixels. Both
// sides go file to file: the programs' times include starting the process, so the printed ratios
// (peer time / our time) favour us slightly on small work and mean little below a few
// milliseconds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/jpeg/VXImageDecoderJpeg.h"
#include "foundations/vxcodec/openjpeg/VXImageDecoderJpeg2000.h"
#include "foundations/vxcodec/jpeg/VXImageEncoderJpeg.h"
#include "foundations/vxcodec/openjpeg/VXImageEncoderJpeg2000.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 1500;

std::filesystem::path g_folder;
VXImage g_image16;
VXImage g_image8;

std::string In(const std::string& name)
{
  return (g_folder / name).string();
}

// A radiograph-like picture: smooth anatomy, edges and a little noise, so the coders see the
// statistics they are used for.
void MakeImages()
{
  g_image16.Allocate(kWidth, kHeight, 1, 16, 0);
  g_image8.Allocate(kWidth, kHeight, 1, 8, 0);
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    uint16_t* row16 = reinterpret_cast<uint16_t*>(g_image16.GetPlanePtr(0) +
                                                  static_cast<int64_t>(y) * g_image16.GetStride());
    uint8_t* row8 = g_image8.GetPlanePtr(0) + static_cast<int64_t>(y) * g_image8.GetStride();
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245u + 12345u;
      const double dx = (x - kWidth / 2) / 700.0;
      const double dy = (y - kHeight / 2) / 450.0;
      double v = 30000.0 - 18000.0 * (dx * dx + dy * dy);
      if (((x / 150) + (y / 300)) % 4 == 0)
        v += 9000.0;
      v += static_cast<double>((noise >> 16) & 0x1FF);
      const int value = v < 0 ? 0 : v > 65535 ? 65535 : static_cast<int>(v);
      row16[x] = static_cast<uint16_t>(value);
      row8[x] = static_cast<uint8_t>(value >> 8);
    }
  }
}

void WritePgm(const std::string& path, const VXImage& image)
{
  std::ofstream out(path, std::ios::binary);
  const bool wide = image.GetBits() > 8;
  out << "P5\n"
      << image.GetWidth() << " " << image.GetHeight() << "\n"
      << (wide ? 65535 : 255) << "\n";
  for (int y = 0; y < image.GetHeight(); ++y) {
    const uint8_t* row = image.GetPlanePtr(0) + static_cast<int64_t>(y) * image.GetStride();
    if (!wide) {
      out.write(reinterpret_cast<const char*>(row), image.GetWidth());
      continue;
    }
    std::vector<char> big(static_cast<size_t>(image.GetWidth()) * 2);
    for (int x = 0; x < image.GetWidth(); ++x) {
      const uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
      big[2 * x] = static_cast<char>(v >> 8);
      big[2 * x + 1] = static_cast<char>(v & 0xFF);
    }
    out.write(big.data(), static_cast<std::streamsize>(big.size()));
  }
}

bool Run(const std::string& command)
{
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void Prepare()
{
  g_folder =
      std::filesystem::temp_directory_path() / ("velor-bench-codecs-" + std::to_string(getpid()));
  std::filesystem::create_directories(g_folder);
  MakeImages();
  WritePgm(In("image16.pgm"), g_image16);
  WritePgm(In("image8.pgm"), g_image8);
  const int lossless = 1;
  SetJpegEncodingMode(&lossless);
  SaveImageFile(&g_image16, In("image16.dcm"), nullptr, nullptr, 0);
  VXImageEncoderJpeg(&g_image16, nullptr).EncodeFile(In("ours16.jpg"));
  VXImageEncoderJpeg2000(&g_image16, nullptr).EncodeFile(In("ours16.j2k"));
  const int quality = 0;
  SetJpegEncodingMode(&quality);
  SetJpegQuality(90);
  VXImageEncoderJpeg(&g_image8, nullptr).EncodeFile(In("ours8.jpg"));
  Run("dcmcjpeg +e1 " + In("image16.dcm") + " " + In("dcmtk16.dcm"));
  Run("opj_compress -i " + In("image16.pgm") + " -o " + In("opj16.j2k"));
  Run("cjpeg -quality 90 -outfile " + In("turbo8.jpg") + " " + In("image8.pgm"));
}

void EncodeOurs(benchmark::State& state, VXImage& image, int mode, const std::string& out,
                bool jpeg2000)
{
  SetJpegEncodingMode(&mode);
  SetJpegQuality(90);
  for (auto _ : state) {
    const bool ok = jpeg2000 ? VXImageEncoderJpeg2000(&image, nullptr).EncodeFile(In(out))
                             : VXImageEncoderJpeg(&image, nullptr).EncodeFile(In(out));
    if (!ok)
      state.SkipWithError("encode failed");
  }
}

template <class Decoder>
void DecodeOurs(benchmark::State& state, const std::string& file)
{
  for (auto _ : state) {
    VXImage image;
    Decoder decoder(nullptr);
    decoder.SetTarget(&image);
    if (!decoder.DecodeFile(In(file), false) || image.GetWidth() != kWidth ||
        image.GetHeight() != kHeight)
      state.SkipWithError("decode failed");
  }
}

void Program(benchmark::State& state, const std::string& command)
{
  for (auto _ : state)
    if (!Run(command))
      state.SkipWithError(command.c_str());
}

template <class Body>
void Add(const char* name, Body body)
{
  benchmark::RegisterBenchmark(name, body)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void Register()
{
  // Lossless JPEG, 16 bits.
  Add("LosslessJpeg16/Encode/ours",
      [](benchmark::State& s) { EncodeOurs(s, g_image16, 1, "enc16.jpg", false); });
  Add("LosslessJpeg16/Encode/dcmcjpeg", [](benchmark::State& s) {
    Program(s, "dcmcjpeg +e1 " + In("image16.dcm") + " " + In("peer16.dcm"));
  });
  Add("LosslessJpeg16/Decode/ours",
      [](benchmark::State& s) { DecodeOurs<VXImageDecoderJpeg>(s, "ours16.jpg"); });
  Add("LosslessJpeg16/Decode/dcmdjpeg", [](benchmark::State& s) {
    Program(s, "dcmdjpeg " + In("dcmtk16.dcm") + " " + In("peer16-plain.dcm"));
  });
  // JPEG 2000, 16 bits, lossless.
  Add("Jpeg2000_16/Encode/ours",
      [](benchmark::State& s) { EncodeOurs(s, g_image16, 1, "enc16.j2k", true); });
  Add("Jpeg2000_16/Encode/opj_compress", [](benchmark::State& s) {
    Program(s, "opj_compress -i " + In("image16.pgm") + " -o " + In("peer16.j2k"));
  });
  Add("Jpeg2000_16/Decode/ours",
      [](benchmark::State& s) { DecodeOurs<VXImageDecoderJpeg2000>(s, "ours16.j2k"); });
  Add("Jpeg2000_16/Decode/opj_decompress", [](benchmark::State& s) {
    Program(s, "opj_decompress -i " + In("opj16.j2k") + " -o " + In("peer16.pgm"));
  });
  // Baseline JPEG, 8 bits, quality 90.
  Add("Baseline8/Encode/ours",
      [](benchmark::State& s) { EncodeOurs(s, g_image8, 0, "enc8.jpg", false); });
  Add("Baseline8/Encode/cjpeg-turbo", [](benchmark::State& s) {
    Program(s, "cjpeg -quality 90 -outfile " + In("peer8.jpg") + " " + In("image8.pgm"));
  });
  Add("Baseline8/Decode/ours",
      [](benchmark::State& s) { DecodeOurs<VXImageDecoderJpeg>(s, "ours8.jpg"); });
  Add("Baseline8/Decode/djpeg-turbo", [](benchmark::State& s) {
    Program(s, "djpeg -outfile " + In("peer8.pgm") + " " + In("turbo8.jpg"));
  });
}

// Keeps every run's time so the ratios can be printed after the console table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred)
        times_[BaseName(run.benchmark_name())] = run.GetAdjustedRealTime();
  }

  void PrintRatios() const
  {
    std::printf("\n%-28s %12s %12s %8s  peer\n", "task", "ours (ms)", "peer (ms)", "ratio");
    for (const auto& [name, time] : times_) {
      const size_t slash = name.rfind('/');
      if (name.compare(slash + 1, std::string::npos, "ours") != 0)
        continue;
      const std::string task = name.substr(0, slash);
      for (const auto& [peerName, peerTime] : times_)
        if (peerName.compare(0, task.size() + 1, task + "/") == 0 && peerName != name)
          std::printf("%-28s %12.1f %12.1f %8.2f  %s\n", task.c_str(), time, peerTime,
                      peerTime / time, peerName.substr(slash + 1).c_str());
    }
  }

private:
  static std::string BaseName(std::string name)
  {
    const std::string suffix = "/real_time";
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      name.resize(name.size() - suffix.size());
    return name;
  }

  std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
  Prepare();
  Register();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
  return 0;
}
