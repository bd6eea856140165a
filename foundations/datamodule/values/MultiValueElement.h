// How the multi-valued containers describe, write and parse one element. Numbers use their
// flag-taking text forms with the scientific flag; every other element its own operations.
// An element type without ToString/FromString (a composite item) may still be held by the
// containers that do not convert to text. Other element types add overloads in this namespace.
#pragma once

#include "foundations/datamodule/values/NumberDataType.h"

#include <ios>
#include <string>

namespace VemraDental::DataModule {

template <typename T>
std::string MultiValueElementDescription(const T& element)
{
  return element.ToDescription();
}

template <typename N>
std::string MultiValueElementDescription(const NumberDataType<N>& element)
{
  return element.ToDescription(std::ios_base::scientific);
}

template <typename T>
std::string MultiValueElementText(const T& element)
{
  return element.ToString();
}

template <typename N>
std::string MultiValueElementText(const NumberDataType<N>& element)
{
  return element.ToString(std::ios_base::scientific);
}

template <typename T>
void ParseMultiValueElement(T& element, const std::string& piece)
{
  element.FromString(piece);
}

template <typename N>
void ParseMultiValueElement(NumberDataType<N>& element, const std::string& piece)
{
  element.SetFromText(piece);
}

} // namespace VemraDental::DataModule
