/*
 * Defines the virtual destructor through which derived records are destroyed.
 */
#include "foundations/processing/framework/InfosBase.h"

InfosBase::~InfosBase() = default;
