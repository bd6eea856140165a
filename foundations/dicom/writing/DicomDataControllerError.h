// One repair or refusal of a data controller: the attribute it concerns and the offending or
// substituted value as text.
#pragma once

#include "foundations/datamodule/dataset/DataError.h"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
class DicomDataControllerError : public DataError
{
public:
  DicomDataControllerError(int32_t severity, int32_t kind, int32_t attributeId, std::string text)
      : DataError(severity, kind), attributeId_(attributeId), text_(std::move(text))
  {
  }

  // Severity, "(gggg,eeee)", keyword, kind and, when there is one, the text in double quotes,
  // each but the last followed by the separator.
  std::string ToString(const std::string& fieldSeparator) const override;

  int32_t GetAttributeId() const { return attributeId_; }
  const std::string& GetText() const { return text_; }

private:
  int32_t attributeId_;
  std::string text_;
};
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
