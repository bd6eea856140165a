/*
 * Maps SOP classes to controllers in two steps: the constructor registers a creating function for
 * each class with rules of its own, and Create falls back to a shared controller for the rest. A
 * class that needs its own checks must be registered here, or it gets only the shared ones.
 */
#include "foundations/dicom/writing/DicomFileDataControllerFactory.h"

#include "foundations/dicom/writing/CrImageDicomFileDataController.h"
#include "foundations/dicom/writing/CtImageDicomFileDataController.h"
#include "foundations/dicom/writing/DxImageDicomFileDataController.h"
#include "foundations/dicom/writing/IoImageDicomFileDataController.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
namespace {
// Gives every controller class a creating function of the same signature, which the factory's
// table can store.
template <typename C>
DicomFileDataController* Make()
{
  return new C(); // the caller owns it
}
} // namespace

DicomFileDataControllerFactory::DicomFileDataControllerFactory()
{
  // The presentation and processing forms of a class share one controller.
  factory_.Register(SOPClass::DigitalXRayImageStorage_ForPresentation,
                    &Make<DxImageDicomFileDataController>);
  factory_.Register(SOPClass::DigitalXRayImageStorage_ForProcessing,
                    &Make<DxImageDicomFileDataController>);
  factory_.Register(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation,
                    &Make<IoImageDicomFileDataController>);
  factory_.Register(SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing,
                    &Make<IoImageDicomFileDataController>);
  factory_.Register(SOPClass::CTImageStorage, &Make<CtImageDicomFileDataController>);
  factory_.Register(SOPClass::ComputedRadiographyImageStorage,
                    &Make<CrImageDicomFileDataController>);
}

DicomFileDataController* DicomFileDataControllerFactory::Create(SOPClass::Enum sopClass) const
{
  // A registered class wins before the image test is made.
  if (DicomFileDataController* registered = factory_.Create(sopClass))
    return registered;
  if (IsNonImageSOPClass(sopClass))
    return new DicomFileDataController();
  // A class that is neither registered nor known as non-image is treated as an image.
  return new GeneralImageDicomFileDataController();
}
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
