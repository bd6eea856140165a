// The error every adapter, connection and command keeps: a code of the adapters' message table,
// the back end's own number and a text.
#pragma once

#include <cstdint>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule {

// Codes the framework raises itself (with an empty text); the rest of the table is named only by
// its message.
namespace DataAdapterErrorCode {
constexpr int32_t NoError = 1;
constexpr int32_t UpdateConnectionNotInitialized = 3;
constexpr int32_t UpdateNoAffectedRows = 4;
constexpr int32_t UpdateWrongRowState = 5;
constexpr int32_t FillConnectionNotInitialized = 8;
constexpr int32_t LastCode = 82;
} // namespace DataAdapterErrorCode

class DataAdapterError
{
public:
  explicit DataAdapterError(int32_t defaultNativeCode = 0) : defaultNativeCode_(defaultNativeCode)
  {
    DataAdapterError::Clear();
  }
  DataAdapterError(const DataAdapterError& other) = default;
  DataAdapterError& operator=(const DataAdapterError& other) = default;
  virtual ~DataAdapterError() = default;

  // Code 1, the default native code, no text.
  virtual void Clear();

  void Set(int32_t code, int32_t nativeCode, const std::string& text);
  void CopyFrom(const DataAdapterError& other);

  int32_t GetDefaultNativeCode() const { return defaultNativeCode_; }
  int32_t GetCode() const { return code_; }
  int32_t GetNativeCode() const { return nativeCode_; }
  const std::string& GetText() const { return text_; }
  bool IsError() const { return code_ != DataAdapterErrorCode::NoError; }

private:
  int32_t defaultNativeCode_ = 0;
  int32_t code_ = DataAdapterErrorCode::NoError;
  int32_t nativeCode_ = 0;
  std::string text_;
};

// The message of a code; the empty text for 0, 1, negative codes and codes above 82.
std::string DataAdapterErrorText(int32_t code);

} // namespace VemraDental::DataModule::DataAdapterModule
