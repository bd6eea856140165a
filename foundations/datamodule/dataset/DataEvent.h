// Row events: a data set raises one when a row of a given kind is added.
#pragma once

#include <memory>
#include <vector>

namespace VemraDental::DataModule {
class EventArgs
{
public:
  virtual ~EventArgs() = default;
};

template <typename T>
class DataRowEventArgs : public EventArgs
{
public:
  DataRowEventArgs(T* row, int value) : row_(row), value_(value) {}
  T* GetRow() const { return row_; }
  int GetValue() const { return value_; }

private:
  T* row_;
  int value_;
};

template <typename A>
class event
{
public:
  class Handler
  {
  public:
    virtual ~Handler() = default;
    virtual void Invoke(A* args) = 0;
  };

  // The event owns the handler from then on.
  void Subscribe(std::unique_ptr<Handler> handler)
  {
    if (handler)
      handlers_.push_back(std::move(handler));
  }
  void Raise(A* args)
  {
    for (auto& handler : handlers_)
      handler->Invoke(args);
  }

private:
  std::vector<std::unique_ptr<Handler>> handlers_;
};
} // namespace VemraDental::DataModule
