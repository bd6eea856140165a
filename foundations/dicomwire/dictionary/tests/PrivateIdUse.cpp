// Compiled by ctest in each form: naming an attribute of the full form's private block must not
// compile in the plug-in form.
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"

using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;

int CustomDataSequenceId()
{
  return AttributeId::Solvex_CustomDataSequence;
}
