/*
 * Holds the behaviour of the error record and the lookup from code to message. The messages come
 * from an included list that is expanded into a table at compile time, and two assertions stop the
 * build if its codes and the lookup's index arithmetic disagree.
 */
#include "foundations/adapterbase/framework/DataAdapterError.h"

#include <array>
#include <string_view>

namespace VemraDental::DataModule::DataAdapterModule {
namespace {
struct ErrorMessage
{
  int32_t code;
  std::string_view text;
};

constexpr ErrorMessage kErrorMessages[] = {
#define DATA_ADAPTER_ERROR(code, message) {code, message},
#include "foundations/adapterbase/framework/DataAdapterErrorTexts.inc"
#undef DATA_ADAPTER_ERROR
};

// The table runs without gaps from 2 to the last code, so a code is its own index.
constexpr bool IsDense()
{
  for (size_t i = 0; i < std::size(kErrorMessages); ++i) {
    if (kErrorMessages[i].code != static_cast<int32_t>(i) + 2)
      return false;
  }
  return true;
}
static_assert(IsDense());
// Codes 2 to 82 make 81 entries, hence the minus one.
static_assert(std::size(kErrorMessages) == DataAdapterErrorCode::LastCode - 1);
} // namespace

void DataAdapterError::Clear()
{
  code_ = DataAdapterErrorCode::NoError;
  // Returns to the default number, which need not be zero.
  nativeCode_ = defaultNativeCode_;
  text_.clear();
}

void DataAdapterError::Set(int32_t code, int32_t nativeCode, const std::string& text)
{
  code_ = code;
  nativeCode_ = nativeCode;
  text_ = text;
}

void DataAdapterError::CopyFrom(const DataAdapterError& other)
{
  // The default is taken over too, so a later Clear restores the other object's default number.
  defaultNativeCode_ = other.defaultNativeCode_;
  code_ = other.code_;
  nativeCode_ = other.nativeCode_;
  text_ = other.text_;
}

std::string DataAdapterErrorText(int32_t code)
{
  if (code < 2 || code > DataAdapterErrorCode::LastCode)
    return std::string();
  // Code 2 reads index 0 and code 82 reads index 80, the last.
  return std::string(kErrorMessages[code - 2].text);
}

} // namespace VemraDental::DataModule::DataAdapterModule
