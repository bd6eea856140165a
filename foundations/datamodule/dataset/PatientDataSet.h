// The patient data set every reader and writer exchanges.
#pragma once

#include "foundations/datamodule/dataset/CorePatientDataSet.h"

namespace VemraDental::DataModule {
// Layer between CorePatientDataSet and PatientDataSet that adds no data; it passes the kind and
// the Dispose call down.
class PresentationStatePatientDataSet : public CorePatientDataSet
{
public:
  PresentationStatePatientDataSet() = default;
  void Dispose(bool flag) override
  {
    // With false the call ends here and the base is not reached.
    if (flag)
      CorePatientDataSet::Dispose(true);
  }

protected:
  // Protected, so a kind other than the default can be chosen by derived classes alone.
  explicit PresentationStatePatientDataSet(int32_t kind) : CorePatientDataSet(kind) {}
};

class PatientDataSet : public PresentationStatePatientDataSet
{
public:
  PatientDataSet() = default;
  void Dispose(bool flag) override
  {
    // Dispose(true) travels through PresentationStatePatientDataSet to CorePatientDataSet, one
    // level at a time.
    if (flag)
      PresentationStatePatientDataSet::Dispose(true);
  }

protected:
  explicit PatientDataSet(int32_t kind) : PresentationStatePatientDataSet(kind) {}
};
} // namespace VemraDental::DataModule
