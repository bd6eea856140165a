// A small library the loading tests open by its Windows name.
extern "C" int VelorTestModuleAnswer();

extern "C" __attribute__((visibility("default"))) int VelorTestModuleAnswer()
{
  return 42;
}
