// Stands in for the running TWAIN manager: the tests load it first, by its path, and then
// expect "TWAIN_32.DLL" to reach this same library.
extern "C" unsigned short DSM_Entry(void*, void*, unsigned, unsigned short, unsigned short, void*);

extern "C" __attribute__((visibility("default"))) unsigned short
DSM_Entry(void*, void*, unsigned, unsigned short, unsigned short, void*)
{
  return 4242;
}
