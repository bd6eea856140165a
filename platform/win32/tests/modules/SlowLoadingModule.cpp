// A library whose loading takes a while: its static initialiser notes the start and the end of
// the load in "notes" under TMPDIR, 300 ms apart (the exit gate tests load it on a thread of
// their own while the process exits).
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

extern "C" int VelorSlowModuleLoaded();

namespace {

void Note(const std::string& text)
{
  const char* folder = std::getenv("TMPDIR");
  std::ofstream(std::string(folder ? folder : "/tmp") + "/notes", std::ios::app) << text << "\n"
                                                                                 << std::flush;
}

const bool theLoad = [] {
  Note("module loading");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Note("module loaded");
  return true;
}();

} // namespace

extern "C" __attribute__((visibility("default"))) int VelorSlowModuleLoaded()
{
  return theLoad ? 1 : 0;
}
