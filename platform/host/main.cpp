// ImagingHost: the older imaging host, as far as the bridge sees it. It opens the bridge with its
// window, prepares acquisitions for one patient and saves what the bridge sends.
//
//   ImagingHost --bridge <ZelmBridge.so> --output <folder> [--given <text>] [--family <text>]
//               [--id <text>] [--acquisitions <n>] [--versions] [--no-close]
//
// Names are given in UTF-8 and handed to the bridge in the system's ANSI code page, as the host
// keeps them. It prints "open <result>", "prepare <result>" per acquisition, "version <name>
// <version> <date>" per version entry and "close <result>". Exit code 0, or 2 when the bridge
// cannot be loaded, 1 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundations/core/EncodedString.h"
#include "platform/host/HostBridge.h"
#include "platform/host/HostWindow.h"

using namespace velor::core;

namespace {

void CopyHostText(char (&field)[64], const std::string& utf8)
{
  std::string ansi;
  if (!ConvertEncoding(utf8, "UTF-8", ansi, GetSystemCharsetName()))
    ansi = utf8;
  std::strncpy(field, ansi.c_str(), sizeof field - 1);
}

} // namespace

int main(int argc, char** argv)
{
  std::string bridgePath;
  std::string output = ".";
  std::string given;
  std::string family;
  std::string id;
  int acquisitions = 1;
  bool versions = false;
  bool close = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--bridge" && hasValue)
      bridgePath = argv[++i];
    else if (arg == "--output" && hasValue)
      output = argv[++i];
    else if (arg == "--given" && hasValue)
      given = argv[++i];
    else if (arg == "--family" && hasValue)
      family = argv[++i];
    else if (arg == "--id" && hasValue)
      id = argv[++i];
    else if (arg == "--acquisitions" && hasValue)
      acquisitions = std::atoi(argv[++i]);
    else if (arg == "--versions")
      versions = true;
    else if (arg == "--no-close")
      close = false;
    else {
      std::fprintf(stderr, "ImagingHost: unknown argument %s\n", arg.c_str());
      return 1;
    }
  }
  if (bridgePath.empty()) {
    std::fprintf(stderr, "ImagingHost: --bridge is required\n");
    return 1;
  }
  velor::host::HostBridge bridge;
  if (!bridge.Load(bridgePath)) {
    std::fprintf(stderr, "ImagingHost: %s\n", bridge.Error().c_str());
    return 2;
  }
  velor::host::HostWindow window(output);
  const int32_t opened = bridge.Open(window.Handle(), "", 0);
  std::printf("open %d\n", opened);
  if (opened == 1) {
    SHOST_PATIENT_PARAM patient{};
    CopyHostText(patient.givenName, given);
    CopyHostText(patient.familyName, family);
    CopyHostText(patient.patientId, id);
    for (int i = 0; i < acquisitions; ++i)
      std::printf("prepare %d\n", bridge.PrepareAcquisition(&patient));
  }
  if (versions) {
    for (const auto* node = bridge.GetVersion(); node != nullptr; node = node->next)
      std::printf("version %s %s %s\n", node->name, node->version, node->date);
    bridge.FreeVersion();
  }
  if (close)
    std::printf("close %d\n", bridge.Close());
  std::fflush(stdout);
  return 0;
}
