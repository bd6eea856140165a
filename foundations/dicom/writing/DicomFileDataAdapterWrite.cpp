// The write path of the DICOM file adapter: WriteInstance, WriteInstanceWithParents and
// WriteInstances over any back end that can create elements.
#include "foundations/adapterbase/transformers/DataTransformerFactory.h"
#include "foundations/datamodule/dataset/EquipmentDataRow.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/SeriesDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/dicom/reading/DicomFileDataAdapter.h"
#include "foundations/dicom/writing/DicomDataControllerErrors.h"
#include "foundations/dicom/writing/DicomFileDataControllerFactory.h"
#include "foundations/dicom/writing/DicomFileWriter.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
inline namespace VELOR_DICOM_FORM {
namespace {

// The rows of one instance's chain, copied into a work set.
struct RowCopies
{
  InstanceDataRow* instance = nullptr;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  StudyDataRow* study = nullptr;
  PatientDataRow* patient = nullptr;
};

// The single parent rows of the instance in the data set that owns it, copied into the work set;
// the instance itself is copied already. The controller, when given, completes each copy.
bool CopyParents(CorePatientDataSet& owner, InstanceDataRow* instance, PatientDataSet& work,
                 RowCopies& copies, DicomFileDataController* controller)
{
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  StudyDataRow* study = nullptr;
  PatientDataRow* patient = nullptr;
  if (!owner.GetSeriesOfInstance(instance, series) ||
      (copies.series = work.CloneSeriesRow(series)) == nullptr ||
      (controller != nullptr && !controller->CompleteSeries(copies.series)))
    return false;
  if (!owner.GetEquipmentOfSeries(series, equipment) ||
      (copies.equipment = work.CloneEquipmentRow(equipment)) == nullptr ||
      (controller != nullptr && !controller->CompleteEquipment(copies.equipment)))
    return false;
  if (!owner.GetStudyOfSeries(series, study) ||
      (copies.study = work.CloneStudyRow(study)) == nullptr ||
      (controller != nullptr && !controller->CompleteStudy(copies.study)))
    return false;
  return owner.GetPatientOfStudy(study, patient) &&
         (copies.patient = work.ClonePatientRow(patient)) != nullptr &&
         (controller == nullptr || controller->CompletePatient(copies.patient));
}
// The instance copied into the work set with new meta information of its own.
InstanceDataRow* CopyInstance(PatientDataSet& work, InstanceDataRow* instance,
                              TransferSyntax::Enum syntax)
{
  InstanceDataRow* copy = work.CloneInstanceRow(instance);
  if (copy != nullptr)
    copy->FileMetaInformation =
        DicomFileMetaInformationDataType(copy->SOPClass, copy->SOPInstanceUID, syntax);
  return copy;
}

// The syntax the file names: the one of the process the encoder's streams follow, which the
// image's depth may choose over the code asked for (a 12-bit image asked for as baseline is
// written with the extended process, a 16-bit one losslessly).
TransferSyntax::Enum SyntaxOfWrite(const DataTransformerModule::DataTransformerEncoder* encoder,
                                   InstanceDataRow* instance, TransferSyntax::Enum asked)
{
  if (encoder == nullptr || !instance->IsKind(DataRowKindImage))
    return asked;
  return static_cast<TransferSyntax::Enum>(DataTransformerModule::WrittenTransferSyntax(
      encoder, static_cast<ImageDataRow*>(instance), asked));
}
} // namespace

bool DicomFileDataAdapter::PrepareWrite(InstanceDataRow* instance,
                                        TransferSyntax::Enum* transferSyntax)
{
  // Only the write state goes: an update keeps the file it has opened.
  SetDataController(nullptr);
  SetEncoder(nullptr);
  if (instance == nullptr)
    return false;
  const bool image = instance->IsKind(DataRowKindImage);
  if (!image && !instance->IsKind(DataRowKindPresentationState))
    return false;
  SetDataController(std::shared_ptr<DicomFileDataController>(
      DicomFileDataControllerFactory().Create(instance->SOPClass.GetValue())));
  if (!image)
    return GetDataController() != nullptr;
  // The flat encoder hands native frames over in machine order; the back ends swap the words
  // themselves when they save big endian.
  const int32_t syntax =
      transferSyntax != nullptr ? *transferSyntax : TransferSyntax::ExplicitVRLittleEndian;
  SetEncoder(DataTransformerModule::CreateDataTransformerEncoder(
      static_cast<ImageDataRow*>(instance), syntax));
  return GetDataController() != nullptr && GetEncoder() != nullptr;
}

bool DicomFileDataAdapter::WriteInstance(InstanceDataRow* instance,
                                         const std::string& /*destination*/,
                                         const TransferSyntax::Enum* transferSyntax)
{
  // The file written is always the adapter's own.
  TransferSyntax::Enum syntax =
      transferSyntax != nullptr ? *transferSyntax : TransferSyntax::ExplicitVRLittleEndian;
  PatientDataSet work;
  if (!PrepareWrite(instance, &syntax) || GetDataController() == nullptr)
    return false;
  syntax = SyntaxOfWrite(GetEncoder(), instance, syntax);
  DicomFileDataController* controller = GetDataController();
  CorePatientDataSet* owner = PatientDataSetOfRow(instance);
  if (owner == nullptr)
    return false;

  RowCopies copies;
  copies.instance = CopyInstance(work, instance, syntax);
  if (copies.instance == nullptr)
    return false;
  if (!controller->CompleteInstance(copies.instance) ||
      !CopyParents(*owner, instance, work, copies, controller))
    return false;

  // The log of the repairs beside the file, only when the environment asks for it.
  if (const DicomDataControllerErrors* errors = controller->GetErrors()) {
    errors->SaveLog(GetPath() + ".log", "\n", "\t");
    if (errors->GetCount() != 0)
      errors->Trace(GetPath(), "\t");
  }

  if (!Open(WriteMode, std::string()))
    return false;
  if (instance->SpecificCharacterSet.IsNull())
    GetCharacterSet() = MultiCharSetDataType(CharSet::Default);
  else
    GetCharacterSet() = instance->SpecificCharacterSet;
  velor::dicom::writing::DicomFileWriter writer(*this);
  if (!writer.WriteModules(*copies.patient, *copies.study, *copies.series, *copies.equipment,
                           *copies.instance))
    return false;
  // A text the declared set cannot hold would be saved with replacement characters: the data set
  // is encoded again under Unicode, which holds every text, before anything reaches the file.
  if (writer.TextLost() && GetCharacterSet().First() != CharSet::IsoIr192) {
    copies.instance->SpecificCharacterSet = MultiCharSetDataType(CharSet::IsoIr192);
    copies.instance->SpecificCharacterSet.SetPresent(true);
    if (!Open(WriteMode, std::string()))
      return false;
    GetCharacterSet() = copies.instance->SpecificCharacterSet;
    if (!writer.WriteModules(*copies.patient, *copies.study, *copies.series, *copies.equipment,
                             *copies.instance))
      return false;
  }
  return Close();
}

bool DicomFileDataAdapter::WriteInstanceWithParents(InstanceDataRow* instance,
                                                    const std::string& sourcePath,
                                                    const TransferSyntax::Enum* transferSyntax,
                                                    const std::vector<int32_t>* removedAttributes)
{
  PatientDataSet work;
  if (instance == nullptr || !Open(WriteMode, sourcePath))
    return false;
  CodedStringDataType<TransferSyntax::Enum> fileSyntax;
  GetValue(AttributeId::TransferSyntaxUID, fileSyntax);
  TransferSyntax::Enum syntax =
      fileSyntax.IsNull() ? TransferSyntax::ImplicitVRLittleEndian : fileSyntax.GetValue();
  if (transferSyntax != nullptr && *transferSyntax != TransferSyntax::Unknown &&
      *transferSyntax != syntax)
    return false;
  if (!PrepareWrite(instance, &syntax))
    return false;
  syntax = SyntaxOfWrite(GetEncoder(), instance, syntax);
  CorePatientDataSet* owner = PatientDataSetOfRow(instance);
  if (owner == nullptr)
    return false;

  RowCopies copies;
  copies.instance = CopyInstance(work, instance, syntax);
  if (copies.instance == nullptr)
    return false;
  // The file keeps its own Specific Character Set.
  copies.instance->SpecificCharacterSet.Clear();
  copies.instance->SpecificCharacterSet.SetPresent(false);
  if (!CopyParents(*owner, instance, work, copies, nullptr))
    return false;

  if (copies.instance->IsKind(DataRowKindImage) &&
      !static_cast<ImageDataRow*>(copies.instance)->ImagePixel.Frames.IsNull() &&
      !RemoveElement(AttributeId::PixelData))
    return false;
  if (removedAttributes != nullptr)
    for (int32_t attributeId : *removedAttributes)
      RemoveElement(attributeId);

  velor::dicom::writing::DicomFileWriter writer(*this);
  if (!writer.WriteModules(*copies.patient, *copies.study, *copies.series, *copies.equipment,
                           *copies.instance))
    return false;
  return Close();
}

bool DicomFileDataAdapter::WriteInstances(DataCollection<InstanceDataRow*>& instances)
{
  const TransferSyntax::Enum explicitLittle = TransferSyntax::ExplicitVRLittleEndian;
  for (InstanceDataRow* instance = instances.GetFirst(); instance != nullptr;
       instance = instances.GetNext()) {
    if (instance->IsKind(DataRowKindImage) && !WriteInstance(instance, GetPath(), &explicitLittle))
      return false;
  }
  return true;
}

} // namespace VELOR_DICOM_FORM
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
