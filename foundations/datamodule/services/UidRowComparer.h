// Takes two rows for the same entity when their identities match: the patient ID for patients,
// the instance UIDs for studies, series and instances, the identity of a destination's value.
// Rows of different kinds, and rows whose identity is null, never match.
#pragma once

#include "foundations/datamodule/dataset/DataSet.h"

namespace velor::datamodule {
class UidRowComparer : public VemraDental::DataModule::DataRowComparer
{
public:
  bool Equals(VemraDental::DataModule::DataRow* given,
              VemraDental::DataModule::DataRow* candidate) override;
};
} // namespace velor::datamodule
