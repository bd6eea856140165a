// A library that exists only beside the load probe, so only the probe's own folder finds it.
extern "C" int VelorCoreTestAnswer();

extern "C" __attribute__((visibility("default"))) int VelorCoreTestAnswer()
{
  return 7;
}
