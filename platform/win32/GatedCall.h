#pragma once

#include <utility>

#include "platform/win32/ExitGate.h"

namespace win32 {

// An entry point of a module (an export, a callback that a host or a plug-in calls): a Stint of
// the module's gate. Once the exit has begun it is answered `refused` at once, touching nothing of
// the module (platform/win32/ExitGate.h, rule 3); `refused` is the failure answer that the
// entry's interface gives it. Each module keeps the answers of its entries in one table.
template <typename Result, typename Body>
Result GatedCall(Result refused, Body&& body)
{
  ExitGate::Stint call;
  if (call.Refused())
    return refused;
  return std::forward<Body>(body)();
}

// The same for an entry that answers nothing.
template <typename Body>
void GatedCall(Body&& body)
{
  ExitGate::Stint call;
  if (!call.Refused())
    std::forward<Body>(body)();
}

} // namespace win32
