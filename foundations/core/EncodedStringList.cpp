/*
 * Walks a list of encoded texts through a handler object and joins them by means of such a
 * handler. Both join functions build a joiner for one call, let ForEach feed it the elements in
 * list order and then take its accumulated text, tagged with the target encoding. The joiner
 * converts the separator once, when it is built, and each element as it arrives.
 */
#include "foundations/core/EncodedStringList.h"

using namespace velor::core;

namespace VemraDental::DataModule {
bool EncodedStringList::ForEach(CallbackHandler& handler) const
{
  bool result = true;
  for (const EncodedString& element : *this) {
    result = handler(element);
    if (!result)
      break;
  }
  return result;
}

void EncodedStringList::Append(const EncodedStringList& other)
{
  insert(end(), other.begin(), other.end());
}

bool EncodedStringList::TryJoin(EncodedString& out, const EncodedString& separator,
                                TextEncoding target) const
{
  CallbackHandlerJoinTo joiner(separator, target);
  if (!ForEach(joiner))
    return false;
  out = joiner.Result();
  return true;
}

bool EncodedStringList::Join(EncodedString& out, const EncodedString& separator,
                             TextEncoding target) const
{
  CallbackHandlerJoinTo joiner(separator, target);
  const bool result = ForEach(joiner);
  out = joiner.Result();
  return result;
}

bool CallbackHandlerAppend::operator()(const EncodedString& element)
{
  target_.push_back(element);
  return true;
}

CallbackHandlerJoinTo::CallbackHandlerJoinTo(const EncodedString& separator, TextEncoding target)
    : target_(target)
{
  EncodedString converted;
  separator.ConvertTo(converted, target);
  separator_ = converted.Text();
}

bool CallbackHandlerJoinTo::operator()(const EncodedString& element)
{
  // The separator depends on text gathered so far, not on a count: with "," the elements "a", "",
  // "b" give "a,,b", but "", "a", "b" give "a,b".
  if (!accumulated_.empty())
    accumulated_ += separator_;
  EncodedString converted;
  const bool result = element.ConvertTo(converted, target_);
  // Appended even when the conversion failed, so whatever ConvertTo left in converted still
  // reaches the result that Join hands out.
  accumulated_ += converted.Text();
  return result;
}

EncodedString CallbackHandlerJoinTo::Result() const
{
  return EncodedString(accumulated_, target_);
}
} // namespace VemraDental::DataModule
