// twainapp: acquires every image of a TWAIN source and saves each as a PNG file.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/twainapp/TwainApplication.h"

namespace {

// The defaults named in this text repeat those in TwainApplication::Options, so the two have to be
// changed together.
void PrintUsage()
{
  std::fprintf(stderr,
               "usage: twainapp [--transfer native|memory] [--output FOLDER] [--source NAME]\n"
               "                [--manager LIBRARY]\n"
               "  --transfer  native (a bitmap per image, the default) or memory (raw samples)\n"
               "  --output    folder for image_001.png, image_002.png ... (default: .)\n"
               "  --source    product name of the source (default: Velor Twain Driver)\n"
               "  --manager   the TWAIN manager library (default: libtwaindsm.so)\n");
}

} // namespace

// Turns the command line into Options and returns the exit code of Run.
int main(int argc, char** argv)
{
  TwainApplication::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // An option given last without its value matches no branch below and ends in the usage text.
    const bool hasValue = i + 1 < argc;
    if (argument == "--transfer" && hasValue) {
      // Advancing i consumes the value, so the loop does not take it for an option.
      const std::string mode = argv[++i];
      if (mode != "native" && mode != "memory") {
        PrintUsage();
        return TwainApplication::kFailure;
      }
      options.memoryTransfer = mode == "memory";
    } else if (argument == "--output" && hasValue) {
      options.outputFolder = argv[++i];
    } else if (argument == "--source" && hasValue) {
      options.sourceName = argv[++i];
    } else if (argument == "--manager" && hasValue) {
      options.managerPath = argv[++i];
    } else {
      PrintUsage();
      // Help that was asked for counts as success, anything unknown as failure.
      return argument == "--help" ? 0 : TwainApplication::kFailure;
    }
  }
  // The images' folder is made when it does not exist yet.
  std::error_code error;
  // An empty name is left alone: Save then forms a bare file name in the current folder. Passing
  // error keeps a failure from throwing.
  if (!options.outputFolder.empty())
    std::filesystem::create_directories(options.outputFolder, error);
  TwainApplication application(options);
  return application.Run();
}
