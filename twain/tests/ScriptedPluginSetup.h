#pragma once

// Test setup shared by the host and core tests: copies of the scripted plug-in installed under
// product names in the plug-in folder of a temporary system root, their scripts and call logs.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/TempSystemRoot.h"

namespace velor::twain::testing {

class ScriptedPluginSetup
{
public:
  // <root>/Program Files/Common Files/Solvex/Acquisition
  std::filesystem::path PluginFolder() const
  {
    return root_.Path() / "Program Files" / "Common Files" / "Solvex" / "Acquisition";
  }
  const velor::testing::TempSystemRoot& Root() const { return root_; }

  // A copy (its own file, so its own module instance) of the scripted plug-in as <name>.so.
  void Install(const std::string& name, const std::string& script,
               const std::filesystem::path& folder, bool partial = false) const
  {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(partial ? VELOR_SCRIPTED_PLUGIN_PARTIAL : VELOR_SCRIPTED_PLUGIN,
                               folder / (name + ".so"),
                               std::filesystem::copy_options::overwrite_existing);
    WriteScript(name, script, folder);
  }
  void Install(const std::string& name, const std::string& script, bool partial = false) const
  {
    Install(name, script, PluginFolder(), partial);
  }

  void WriteScript(const std::string& name, const std::string& script,
                   const std::filesystem::path& folder) const
  {
    std::ofstream(folder / (name + ".script")) << script;
  }
  void WriteScript(const std::string& name, const std::string& script) const
  {
    WriteScript(name, script, PluginFolder());
  }

  // The calls the plug-in logged, one line each.
  std::vector<std::string> Log(const std::string& name, const std::filesystem::path& folder) const
  {
    std::vector<std::string> lines;
    std::ifstream in(folder / (name + ".log"));
    std::string line;
    while (std::getline(in, line))
      lines.push_back(line);
    return lines;
  }
  std::vector<std::string> Log(const std::string& name) const { return Log(name, PluginFolder()); }
  void ClearLog(const std::string& name) const
  {
    std::filesystem::remove(PluginFolder() / (name + ".log"));
  }

private:
  velor::testing::TempSystemRoot root_;
};

} // namespace velor::twain::testing
