#pragma once

#include <wx/app.h>

namespace velor::setup {

// The settings program: selects the language, shows the settings dialog modally and ends when it
// is closed, without entering a main loop.
class TwainSetupApp : public wxApp
{
public:
  bool OnInit() override;
};

} // namespace velor::setup
