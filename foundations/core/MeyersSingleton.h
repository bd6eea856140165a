// A class with one instance per module, created on first use and destroyed at module exit.
#pragma once

namespace VemraDental {
template <typename T>
class MeyersSingleton
{
public:
  virtual ~MeyersSingleton() = default;

  static T& Instance()
  {
    static T instance;
    return instance;
  }

protected:
  MeyersSingleton() = default;
  MeyersSingleton(const MeyersSingleton&) = delete;
  MeyersSingleton& operator=(const MeyersSingleton&) = delete;
};
} // namespace VemraDental
