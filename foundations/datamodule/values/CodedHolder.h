// How a coded attribute value reaches its vocabulary's tables: each vocabulary specialises
// CodedHolder for its Enum with
//   static constexpr Enum Default, Unknown;
//   static Enum Parse(const std::string& code);           (string vocabularies)
//   static Enum Parse(int32_t number);                     (numeric vocabularies)
//   static std::string CodeText(Enum value, const std::string& raw);  (or int32_t raw)
//   static std::string Name(Enum value);
#pragma once

namespace VemraDental::DataModule {

template <typename E>
struct CodedHolder;

} // namespace VemraDental::DataModule
