// Lists of character-set tagged texts, walked by callbacks and joined into one text.
#pragma once

#include <list>
#include <string>

#include "foundations/core/EncodedString.h"

namespace VemraDental::DataModule {
class EncodedStringList : public std::list<EncodedString>
{
public:
  class CallbackHandler
  {
  public:
    virtual ~CallbackHandler() = default;
    // Called with each element in order; false stops the walk.
    virtual bool operator()(const EncodedString& element) = 0;
  };

  EncodedStringList() = default;
  EncodedStringList(const EncodedStringList& other) : std::list<EncodedString>() { Append(other); }
  EncodedStringList& operator=(const EncodedStringList& other) = default;

  // The last answer of the handler; true for an empty list.
  bool ForEach(CallbackHandler& handler) const;
  void Append(const EncodedStringList& other);
  // Every element converted to target and joined with separator; out is untouched and the
  // answer false when an element does not convert.
  bool TryJoin(EncodedString& out, const EncodedString& separator,
               velor::core::TextEncoding target) const;
  // The same, but out always receives what was joined, up to the element that failed.
  bool Join(EncodedString& out, const EncodedString& separator,
            velor::core::TextEncoding target) const;
};

class CallbackHandlerAppend : public EncodedStringList::CallbackHandler
{
public:
  explicit CallbackHandlerAppend(EncodedStringList& target) : target_(target) {}
  bool operator()(const EncodedString& element) override;

private:
  EncodedStringList& target_;
};

template <typename S, typename R>
class CallbackHandlerJoinTemplate : public EncodedStringList::CallbackHandler
{
public:
  ~CallbackHandlerJoinTemplate() override = default;
  virtual R Result() const = 0;

protected:
  S accumulated_;
  S separator_;
};

// Joins into one text of the target character set.
class CallbackHandlerJoinTo : public CallbackHandlerJoinTemplate<std::string, EncodedString>
{
public:
  CallbackHandlerJoinTo(const EncodedString& separator, velor::core::TextEncoding target);
  bool operator()(const EncodedString& element) override;
  EncodedString Result() const override;

private:
  velor::core::TextEncoding target_;
};
} // namespace VemraDental::DataModule
