/*
 * Gives a UID value a freshly generated UID as both default and content, marked null until a text
 * is given.
 */
#include "foundations/datamodule/text/UIDDataType.h"

#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
UIDDataType::UIDDataType()
{
  Generate(UIDKind::Generic, "");
}

UIDDataType::UIDDataType(const int& kind, const std::string& suffix)
{
  Generate(kind, suffix);
}

UIDDataType::UIDDataType(const std::string& text) : UIDDataType()
{
  // The generated UID remains the default; only the value becomes the text.
  value_ = text;
  null_ = false;
}

void UIDDataType::Generate(const int& kind, const std::string& suffix)
{
  default_ = GenerateUID(kind, suffix);
  value_ = default_;
  null_ = true;
}
} // namespace VemraDental::DataModule
