/*
 * Gives each outputter its own lock; every Lock needs an Unlock on the same thread.
 */
#include "foundations/core/Outputter.h"

namespace TraceLog {

Outputter::Outputter(const std::string&, int32_t, int32_t)
{
}

Outputter::~Outputter() = default;

bool Outputter::Lock()
{
  lock_.Enter();
  return true;
}

bool Outputter::Unlock()
{
  lock_.Leave();
  return true;
}

} // namespace TraceLog
