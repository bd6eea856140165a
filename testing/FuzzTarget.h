// The entry point every fuzz target defines: libFuzzer calls it in the fuzz build, and the corpus
// replay (cmake/FuzzReplayMain.cpp) in every other build.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
