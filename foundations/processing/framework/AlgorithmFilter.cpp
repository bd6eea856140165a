/*
 * Hands the tools to the single-input base and adds no state.
 */
#include "foundations/processing/framework/AlgorithmFilter.h"

AlgorithmFilter::AlgorithmFilter(BufferTools* tools) : AlgorithmSingleInputEx(tools)
{
}

AlgorithmFilter::~AlgorithmFilter() = default;
