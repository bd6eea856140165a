/*
 * Virtual, so a derived buffer can be deleted through a base pointer.
 */
#include "foundations/imaging/VXBufferInfo.h"

VXBufferInfo::~VXBufferInfo() = default;
