/*
 * Constructs the portable kernel set and answers the queries that identify it; it reports itself
 * available without testing the processor, and the table-building flag goes straight to the base
 * class.
 */
#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"

using namespace velor::imaging;

BufferToolsGeneric::BufferToolsGeneric(bool buildTables) : BufferTools(buildTables)
{
}

BufferToolsGeneric::~BufferToolsGeneric() = default;

const char* BufferToolsGeneric::Description()
{
  return "Generic C BufferTools library 0.1";
}

const char* BufferToolsGeneric::ShortName()
{
  return "Generic C";
}

int32_t BufferToolsGeneric::TypeId()
{
  return BUFFERTOOLS_GENERIC;
}

const char* BufferToolsGeneric::Linkage()
{
  return "Static Lib";
}

bool BufferToolsGeneric::IsAvailable()
{
  return true;
}
