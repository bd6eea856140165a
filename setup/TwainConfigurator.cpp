// The settings program of the TWAIN data source.
#include "setup/ui/TwainSetupApp.h"

wxIMPLEMENT_APP(velor::setup::TwainSetupApp);
