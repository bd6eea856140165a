/*
 * Keeps up to three orientation letters for one image axis and turns them into text and back. Each
 * method walks the ranks from 0 to 2, and that order is the order of the letters in the text.
 */
#include "foundations/datamodule/blocks/PatientOrientationSetDataType.h"

namespace VemraDental::DataModule {
namespace {

// The list is indexed by enum, so loop counters are cast; i has to stay below RankCount.
PatientOrientationRank::Enum Rank(uint32_t i)
{
  return static_cast<PatientOrientationRank::Enum>(i);
}

} // namespace

PatientOrientationSetDataType&
PatientOrientationSetDataType::operator=(const PatientOrientationSetDataType& other)
{
  if (this == &other)
    return *this;
  Clear();
  for (uint32_t i = 0; i < RankCount; ++i)
    Directions[Rank(i)] = other.Directions.GetValueAt(Rank(i));
  return *this;
}

void PatientOrientationSetDataType::Clear()
{
  for (uint32_t i = 0; i < RankCount; ++i)
    Directions[Rank(i)].Clear();
}

bool PatientOrientationSetDataType::IsNull() const
{
  for (uint32_t i = 0; i < RankCount; ++i)
    if (!Directions.GetValueAt(Rank(i)).IsNull())
      return false;
  return true;
}

std::string PatientOrientationSetDataType::ToString() const
{
  std::string result;
  for (uint32_t i = 0; i < RankCount; ++i) {
    const auto& element = Directions.GetValueAt(Rank(i));
    // Null ranks leave no gap: letters at ranks 0 and 2 come out side by side, and FromString
    // would read them back as ranks 0 and 1.
    if (!element.IsNull())
      result += element.ToString();
  }
  return result;
}

std::string PatientOrientationSetDataType::ToDescription() const
{
  std::string names;
  for (uint32_t i = 0; i < RankCount; ++i) {
    const auto& element = Directions.GetValueAt(Rank(i));
    if (element.IsNull())
      continue;
    if (!names.empty())
      names += ", ";
    names += element.ToDescription();
  }
  return "'" + ToString() + "' (" + names + ")";
}

void PatientOrientationSetDataType::FromString(const std::string& text)
{
  Clear();
  // "AF" sets rank 0 to A and rank 1 to F and leaves rank 2 null; characters after the third are
  // ignored.
  for (uint32_t i = 0; i < RankCount && i < text.size(); ++i)
    Directions[Rank(i)].FromString(text.substr(i, 1));
}

} // namespace VemraDental::DataModule
