/*
 * Forwards the kernel instance to the single-input base class, adding nothing.
 */
#include "foundations/processing/AlgorithmFilter.h"

AlgorithmFilter::AlgorithmFilter(BufferTools* tools) : AlgorithmSingleInputEx(tools)
{
}

AlgorithmFilter::~AlgorithmFilter() = default;
