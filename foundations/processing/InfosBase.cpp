/*
 * Defines the destructor of the parameter record base out of line.
 */
#include "foundations/processing/InfosBase.h"

InfosBase::~InfosBase() = default;
