// The data controllers: what each SOP class completes, repairs and refuses, and the text of the
// errors it records.
#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/dicom/writing/CtImageDicomFileDataController.h"
#include "foundations/dicom/writing/DicomDataControllerErrors.h"
#include "foundations/dicom/writing/DicomFileDataControllerFactory.h"
#include "foundations/dicom/writing/DxImageDicomFileDataController.h"
#include "foundations/dicom/writing/IoImageDicomFileDataController.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;

using ImageTypeValue =
    MultiCodedStringDataType<CodedStringDataType<ImageType::Enum>, ImageTypeCharacteristics::Enum>;

// One error as (kind, attribute id, text).
struct Raised
{
  int32_t kind;
  int32_t attributeId;
  // For a missing attribute, the tests expect the value that was put in its place; for a wrong
  // single value, the one that was found.
  std::string text;
  // Needed by EXPECT_EQ, which compares whole vectors of errors, so the order in which errors were
  // raised counts too.
  bool operator==(const Raised& other) const
  {
    return kind == other.kind && attributeId == other.attributeId && text == other.text;
  }
};

// GoogleTest finds this function by its name and the namespace of Raised. Without it a failed
// comparison would print the struct as raw bytes.
void PrintTo(const Raised& raised, std::ostream* out)
{
  *out << "{" << raised.kind << ", " << raised.attributeId << ", \"" << raised.text << "\"}";
}

// Copies the controller's list in the order of its entries. A controller without a list gives an
// empty vector, just like one that raised nothing; the factory test checks separately that the
// list exists.
std::vector<Raised> ErrorsOf(const DicomFileDataController& controller)
{
  std::vector<Raised> raised;
  const DicomDataControllerErrors* errors = controller.GetErrors();
  for (size_t i = 0; errors != nullptr && i < errors->GetCount(); ++i) {
    const DicomDataControllerError* error = errors->GetErrorAt(i);
    // A severity other than Error fails the running test, but the entry is still returned.
    EXPECT_EQ(error->GetSeverity(), DataError::Error);
    raised.push_back({error->GetKind(), error->GetAttributeId(), error->GetText()});
  }
  return raised;
}

// The rows of one image of a SOP class, complete enough that its controller raises nothing
// except where a test takes a value away.
class ImageRows
{
public:
  // The rows come from the set, so the set must be constructed before them. For a class whose
  // instance row is no image, the constructor stops early and leaves the rows without the values
  // below.
  explicit ImageRows(SOPClass::Enum sopClass)
      : series(set.NewSeriesRow(sopClass)), equipment(set.NewEquipmentRow(sopClass)),
        instance(set.NewInstanceRow(sopClass)), study(set.NewStudyRow()),
        patient(set.NewPatientRow())
  {
    auto* image = dynamic_cast<ImageDataRow*>(instance);
    if (image == nullptr)
      return;
    ImagePixelDataType& pixel = image->ImagePixel;
    pixel.SamplesPerPixel.SetValue(1);
    pixel.PhotometricInterpretation.FromString("MONOCHROME2");
    pixel.Rows.SetValue(2);
    pixel.Columns.SetValue(2);
    pixel.BitsAllocated.SetValue(16);
    pixel.BitsStored.SetValue(12);
    pixel.HighBit.SetValue(11);
    pixel.PixelRepresentation.SetValue(PixelRepresentation::UnsignedInteger);
    // 2 rows of 2 columns at two bytes a sample take exactly 8 bytes.
    pixel.PixelData.AssignBytes(std::string(8, '\x01'));
    // Intercept 0 and slope 1 leave stored values unchanged. The CT branch below sets its own
    // intercept and type.
    pixel.ModalityLUT.Rescale.Intercept.SetValue(0.0);
    pixel.ModalityLUT.Rescale.Slope.SetValue(1.0);
    image->ImageType.FromString("ORIGINAL\\PRIMARY");
    image->LossyImageCompression.SetValue(false);
    image->BurnedInAnnotation.SetValue(false);
    image->PatientOrientation.FromString("A\\R");
    image->PresentationLUTShape.FromString("IDENTITY");
    image->InstanceNumber.SetValue(1);
    instance->SOPClass = CodedStringDataType<SOPClass::Enum>(sopClass);
    instance->SOPInstanceUID.SetValue("1.2.3.4");
    // Built from the instance's class and UID, so it must come after both are set. A difference
    // between them would be raised as an error, as FileMetaFollowsTheDataSet shows.
    instance->FileMetaInformation = DicomFileMetaInformationDataType(
        instance->SOPClass, instance->SOPInstanceUID, TransferSyntax::ExplicitVRLittleEndian);
    if (auto* dx = dynamic_cast<DxImageDataRow*>(instance)) {
      dx->ImageLaterality.FromString("L");
      dx->PixelIntensityRelationship.FromString("LIN");
      dx->PixelIntensityRelationshipSign.SetValue(PixelIntensityRelationshipSign::Normal);
    }
    if (auto* io = dynamic_cast<IoImageDataRow*>(instance)) {
      io->PositionerType.FromString("NONE");
      io->AnatomicRegionSequence.SetFromValue(AnatomicRegion::JawRegion);
      io->PrimaryAnatomicStructureSequence[0].SetFromValue(8);
    }
    if (auto* ct = dynamic_cast<CtImageDataRow*>(instance)) {
      ct->PixelSpacing.FromString("0.5\\0.5");
      ct->ImageOrientationPatient.FromString("1\\0\\0\\0\\1\\0");
      ct->ImagePositionPatient.FromString("0\\0\\0");
      // A CT image needs a third value. With only two, the controller would add AXIAL and raise an
      // error, as the last case of CtImageType shows.
      ct->ImageType.FromString("ORIGINAL\\PRIMARY\\AXIAL");
      ct->ImagePixel.ModalityLUT.Rescale.Intercept.SetValue(-1024.0);
      ct->ImagePixel.ModalityLUT.Rescale.RescaleType.FromString("HU");
    }
    if (auto* dxSeries = dynamic_cast<DxSeriesDataRow*>(series))
      dxSeries->PresentationIntentType.FromString("FOR PRESENTATION");
    if (auto* ctSeries = dynamic_cast<CtSeriesDataRow*>(series))
      ctSeries->FrameOfReferenceUID.SetValue("1.2.3.5");
    if (auto* dxEquipment = dynamic_cast<DxEquipmentDataRow*>(equipment))
      dxEquipment->ImagerPixelSpacing.FromString("0.1\\0.1");
    series->Modality.FromString(ModalityText(sopClass));
    series->SeriesInstanceUID.SetValue("1.2.3.6");
    study->StudyInstanceUID.SetValue("1.2.3.7");
    // A missing sex is raised as an error, so even the complete rows need one.
    patient->PatientsSex.FromString("F");
  }

  static const char* ModalityText(SOPClass::Enum sopClass)
  {
    switch (sopClass) {
    case SOPClass::CTImageStorage:
      return "CT";
    case SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation:
    case SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing:
      return "IO";
    case SOPClass::DigitalXRayImageStorage_ForPresentation:
    case SOPClass::DigitalXRayImageStorage_ForProcessing:
      return "DX";
    // Computed radiography ends up here too and gets OT, which its controller accepts without an
    // error in CompleteRowsRaiseNothing.
    default:
      return "OT";
    }
  }

  // Null for a class whose instance row is no image, so Pixel may be used for image classes only.
  ImageDataRow* Image() { return dynamic_cast<ImageDataRow*>(instance); }
  ImagePixelDataType& Pixel() { return Image()->ImagePixel; }

  // Every completion in the writer's order; false at the first refusal.
  bool CompleteAll(DicomFileDataController& controller)
  {
    // The order shows in the list of errors: those of the instance come before those of the
    // series, and so on down to the patient. After a refusal the remaining rows are left as they
    // were.
    return controller.CompleteInstance(instance) && controller.CompleteSeries(series) &&
           controller.CompleteEquipment(equipment) && controller.CompleteStudy(study) &&
           controller.CompletePatient(patient);
  }

  // Must stay the first member. Members are initialised in the order of their declaration, and all
  // the rows below are requested from this set.
  PatientDataSet set;
  SeriesDataRow* series;
  EquipmentDataRow* equipment;
  InstanceDataRow* instance;
  StudyDataRow* study;
  PatientDataRow* patient;
};

std::unique_ptr<DicomFileDataController> ControllerFor(SOPClass::Enum sopClass)
{
  // The factory is a temporary that ends with this statement. The controller it made is owned by
  // the returned pointer and is used without it.
  return std::unique_ptr<DicomFileDataController>(
      DicomFileDataControllerFactory().Create(sopClass));
}

TEST(DataControllerFactory, ChoosesTheControllerBySopClass)
{
  struct Case
  {
    SOPClass::Enum sopClass;
    // Each flag says whether the controller can be cast to that class. They are not exclusive: an
    // intra-oral controller is also a DX controller and a general image controller.
    bool io, dx, ct, image;
  };
  const Case cases[] = {
      {SOPClass::DigitalXRayImageStorage_ForPresentation, false, true, false, true},
      {SOPClass::DigitalXRayImageStorage_ForProcessing, false, true, false, true},
      {SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation, true, true, false, true},
      {SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing, true, true, false, true},
      {SOPClass::CTImageStorage, false, false, true, true},
      {SOPClass::ComputedRadiographyImageStorage, false, false, false, true},
      {SOPClass::SecondaryCaptureImageStorage, false, false, false, true},
      {SOPClass::BasicTextSRStorage, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sopClass);
    auto controller = ControllerFor(c.sopClass);
    ASSERT_NE(controller, nullptr);
    DicomFileDataController* raw = controller.get();
    EXPECT_EQ(dynamic_cast<IoImageDicomFileDataController*>(raw) != nullptr, c.io);
    EXPECT_EQ(dynamic_cast<DxImageDicomFileDataController*>(raw) != nullptr, c.dx);
    EXPECT_EQ(dynamic_cast<CtImageDicomFileDataController*>(raw) != nullptr, c.ct);
    EXPECT_EQ(dynamic_cast<GeneralImageDicomFileDataController*>(raw) != nullptr, c.image);
    EXPECT_NE(controller->GetErrors(), nullptr);
    // Checked for the class without images as well: null is refused by all of these controllers.
    EXPECT_FALSE(controller->Validate(nullptr));
  }
}

TEST(DataControllers, CompleteRowsRaiseNothing)
{
  for (SOPClass::Enum sopClass :
       {SOPClass::DigitalXRayImageStorage_ForPresentation,
        SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing, SOPClass::CTImageStorage,
        SOPClass::ComputedRadiographyImageStorage}) {
    SCOPED_TRACE(sopClass);
    ImageRows rows(sopClass);
    auto controller = ControllerFor(sopClass);
    // This is the ground the other tests stand on. If complete rows raised something, it would
    // turn up in their expected lists beside the error they are about.
    ASSERT_TRUE(rows.CompleteAll(*controller));
    EXPECT_EQ(ErrorsOf(*controller), std::vector<Raised>{});
  }
}

TEST(DataControllers, IntraOralWithoutLateralityGetsBoth)
{
  ImageRows rows(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation);
  auto* io = dynamic_cast<IoImageDataRow*>(rows.instance);
  // Takes away the "L" that the ImageRows constructor gave.
  io->ImageLaterality.Clear();
  auto controller = ControllerFor(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation);
  ASSERT_TRUE(rows.CompleteAll(*controller));
  EXPECT_EQ(io->ImageLaterality.ToString(), "B");
  EXPECT_EQ(ErrorsOf(*controller), (std::vector<Raised>{{DataError::AttributeMissingDefaultUsed,
                                                         AttributeId::ImageLaterality, "B"}}));
}

TEST(DataControllers, IntraOralDefaultsAnatomyAndPositioner)
{
  ImageRows rows(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation);
  auto* io = dynamic_cast<IoImageDataRow*>(rows.instance);
  // Four values are taken away but only three errors follow: the missing teeth are accepted in
  // silence.
  io->AnatomicRegionSequence.Clear();
  io->PositionerType.Clear();
  io->PrimaryAnatomicStructureSequence.Clear();
  rows.series->Modality.Clear();
  auto controller = ControllerFor(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation);
  ASSERT_TRUE(rows.CompleteAll(*controller));
  EXPECT_EQ(io->AnatomicRegionSequence.CodeValue.ToString(), "T-D1213");
  EXPECT_EQ(io->PositionerType.ToString(), "NONE");
  // No teeth named: the sequence stays out rather than being written without items.
  EXPECT_FALSE(io->PrimaryAnatomicStructureSequence.IsPresent());
  EXPECT_EQ(rows.series->Modality.ToString(), "IO");
  // Positioner and anatomic region are completed with the instance and the modality with the
  // series, so the modality comes last.
  EXPECT_EQ(
      ErrorsOf(*controller),
      (std::vector<Raised>{
          {DataError::AttributeMissingDefaultUsed, AttributeId::PositionerType, "NONE"},
          {DataError::AttributeMissingDefaultUsed, AttributeId::AnatomicRegionSequence, "T-D1213"},
          {DataError::AttributeMissingDefaultUsed, AttributeId::Modality, "IO"}}));
}

TEST(DataControllers, DxBitsStoredAndHighBit)
{
  // Bits stored of 5 and 17 are reported but left as they are, whereas a wrong high bit is
  // replaced by stored - 1: 12 stored bits with high bit 15 become 12 and 11, and the error keeps
  // the 15.
  struct Case
  {
    int stored, high;
    int expectedStored, expectedHigh;
    std::vector<Raised> errors;
  };
  const Case cases[] = {
      {17, 16, 17, 16, {{DataError::WrongValue, AttributeId::BitsStored, "17"}}},
      {12, 11, 12, 11, {}},
      {12, 15, 12, 11, {{DataError::WrongValue, AttributeId::HighBit, "15"}}},
      {5, 4, 5, 4, {{DataError::WrongValue, AttributeId::BitsStored, "5"}}},
  };
  for (const Case& c : cases) {
    // Puts both numbers into one label for failures: stored 12 and high 15 give 1215.
    SCOPED_TRACE(c.stored * 100 + c.high);
    ImageRows rows(SOPClass::DigitalXRayImageStorage_ForPresentation);
    rows.Pixel().BitsStored.SetValue(c.stored);
    rows.Pixel().HighBit.SetValue(c.high);
    auto controller = ControllerFor(SOPClass::DigitalXRayImageStorage_ForPresentation);
    ASSERT_TRUE(controller->CompleteInstance(rows.instance));
    EXPECT_EQ(rows.Pixel().BitsStored.GetValue(), c.expectedStored);
    EXPECT_EQ(rows.Pixel().HighBit.GetValue(), c.expectedHigh);
    EXPECT_EQ(ErrorsOf(*controller), c.errors);
  }
}

TEST(DataControllers, DxImageTypeThirdValue)
{
  // An empty third value is accepted and dropped. A third value that does not belong to DX is
  // emptied, which leaves the separator at the end. A text with only one value is replaced as a
  // whole, so DERIVED becomes ORIGINAL\PRIMARY.
  struct Case
  {
    const char* text;
    std::string written;
    std::vector<Raised> errors;
  };
  const Case cases[] = {
      {"ORIGINAL\\PRIMARY\\", "ORIGINAL\\PRIMARY", {}},
      {"ORIGINAL\\PRIMARY\\AXIAL",
       "ORIGINAL\\PRIMARY\\",
       {{DataError::WrongValue, AttributeId::ImageType, "ORIGINAL\\PRIMARY\\AXIAL"}}},
      {"DERIVED",
       "ORIGINAL\\PRIMARY",
       {{DataError::AttributeMissingDefaultUsed, AttributeId::ImageType, "ORIGINAL\\PRIMARY"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ImageRows rows(SOPClass::DigitalXRayImageStorage_ForPresentation);
    rows.Image()->ImageType.FromString(c.text);
    auto controller = ControllerFor(SOPClass::DigitalXRayImageStorage_ForPresentation);
    ASSERT_TRUE(controller->CompleteInstance(rows.instance));
    // The closing separator is what tells the first two cases apart: an empty code is written as a
    // further value, a null one is not.
    EXPECT_EQ(rows.Image()->ImageType.ToString(DicomValueSeparator), c.written);
    EXPECT_EQ(ErrorsOf(*controller), c.errors);
  }
  // The repaired third value is the empty code, not a gap.
  ImageRows rows(SOPClass::DigitalXRayImageStorage_ForPresentation);
  rows.Image()->ImageType.FromString("ORIGINAL\\PRIMARY\\AXIAL");
  auto controller = ControllerFor(SOPClass::DigitalXRayImageStorage_ForPresentation);
  ASSERT_TRUE(controller->CompleteInstance(rows.instance));
  // The characteristic's enumerator serves as the position in the multi-valued attribute.
  const auto& third =
      rows.Image()->ImageType.GetValueAt(ImageTypeCharacteristics::ModalitySpecificCharacteristics);
  EXPECT_FALSE(third.IsNull());
  EXPECT_EQ(third.GetValue(), ImageType::Empty);
}

TEST(DataControllers, CtImageType)
{
  // A fourth value is cut off and the error holds the full text. In the last case two repairs
  // follow each other: OTHER first becomes PRIMARY, then the missing third value becomes AXIAL,
  // and each error shows the text as it was before its own step.
  struct Case
  {
    const char* text;
    std::string written;
    std::vector<std::string> errorTexts;
  };
  const Case cases[] = {
      {"ORIGINAL\\PRIMARY\\AXIAL\\HELIX",
       "ORIGINAL\\PRIMARY\\AXIAL",
       {"ORIGINAL\\PRIMARY\\AXIAL\\HELIX"}},
      {"DERIVED\\SECONDARY\\LOCALIZER", "DERIVED\\SECONDARY\\LOCALIZER", {}},
      {"ORIGINAL\\OTHER", "ORIGINAL\\PRIMARY\\AXIAL", {"ORIGINAL\\OTHER", "ORIGINAL\\PRIMARY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ImageRows rows(SOPClass::CTImageStorage);
    rows.Image()->ImageType.FromString(c.text);
    auto controller = ControllerFor(SOPClass::CTImageStorage);
    ASSERT_TRUE(controller->CompleteInstance(rows.instance));
    EXPECT_EQ(rows.Image()->ImageType.ToString(DicomValueSeparator), c.written);
    std::vector<Raised> expected;
    // Both kinds of repair count as WrongValue here, even where a value was merely missing.
    for (const std::string& text : c.errorTexts)
      expected.push_back({DataError::WrongValue, AttributeId::ImageType, text});
    EXPECT_EQ(ErrorsOf(*controller), expected);
  }
}

TEST(DataControllers, SeriesModality)
{
  // DX accepts its own modality and PX, but replaces CR. Where nothing is given the class's
  // default goes in, and the error then names that default instead of a wrong value.
  struct Case
  {
    SOPClass::Enum sopClass;
    const char* given;
    std::string written;
    std::vector<Raised> errors;
  };
  const Case cases[] = {
      {SOPClass::DigitalXRayImageStorage_ForPresentation,
       "CR",
       "DX",
       {{DataError::WrongValue, AttributeId::Modality, "CR"}}},
      {SOPClass::DigitalXRayImageStorage_ForPresentation, "PX", "PX", {}},
      {SOPClass::DigitalXRayImageStorage_ForProcessing,
       nullptr,
       "DX",
       {{DataError::AttributeMissingDefaultUsed, AttributeId::Modality, "DX"}}},
      {SOPClass::CTImageStorage,
       "MR",
       "CT",
       {{DataError::WrongValue, AttributeId::Modality, "MR"}}},
      {SOPClass::SecondaryCaptureImageStorage,
       nullptr,
       "OT",
       {{DataError::AttributeMissingDefaultUsed, AttributeId::Modality, "OT"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given == nullptr ? "null" : c.given);
    ImageRows rows(c.sopClass);
    // The constructor has already set a fitting modality, which must go first. A case with null
    // then leaves the attribute missing, which is another error than a wrong one.
    rows.series->Modality.Clear();
    if (c.given != nullptr)
      rows.series->Modality.FromString(c.given);
    auto controller = ControllerFor(c.sopClass);
    ASSERT_TRUE(controller->CompleteSeries(rows.series));
    EXPECT_EQ(rows.series->Modality.ToString(), c.written);
    EXPECT_EQ(ErrorsOf(*controller), c.errors);
  }
}

TEST(DataControllers, RescaleDefaults)
{
  // Intercept and slope count as a pair. In the third case CT is given an intercept of 5 but no
  // slope, so both are replaced by -1024 and 1 and the 5 is lost. If both are present they are
  // kept, and for CT only the type is corrected to HU.
  struct Case
  {
    SOPClass::Enum sopClass;
    bool intercept, slope;
    const char* type;
    double expectedIntercept, expectedSlope;
    std::string expectedType;
    int32_t kind; // 0: no error
  };
  const Case cases[] = {
      {SOPClass::DigitalXRayImageStorage_ForPresentation, false, true, nullptr, 0.0, 1.0, "US",
       DataError::AttributeMissingDefaultUsed},
      {SOPClass::DigitalXRayImageStorage_ForPresentation, true, true, "HU", 5.0, 2.0, "HU", 0},
      {SOPClass::CTImageStorage, true, false, nullptr, -1024.0, 1.0, "HU",
       DataError::AttributeMissingDefaultUsed},
      {SOPClass::CTImageStorage, true, true, "US", 5.0, 2.0, "HU", DataError::WrongValue},
      {SOPClass::CTImageStorage, true, true, nullptr, 5.0, 2.0, "HU", DataError::WrongValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sopClass * 10 + c.kind);
    ImageRows rows(c.sopClass);
    RescaleDataType& rescale = rows.Pixel().ModalityLUT.Rescale;
    // Removes the intercept, slope and type from the constructor, so each case starts with none of
    // the three.
    rescale.Clear();
    if (c.intercept)
      rescale.Intercept.SetValue(5.0);
    if (c.slope)
      rescale.Slope.SetValue(2.0);
    if (c.type != nullptr)
      rescale.RescaleType.FromString(c.type);
    auto controller = ControllerFor(c.sopClass);
    ASSERT_TRUE(controller->CompleteInstance(rows.instance));
    EXPECT_EQ(rescale.Intercept.GetValue(), c.expectedIntercept);
    EXPECT_EQ(rescale.Slope.GetValue(), c.expectedSlope);
    EXPECT_EQ(rescale.RescaleType.ToString(), c.expectedType);
    const std::vector<Raised> errors = ErrorsOf(*controller);
    if (c.kind == 0) {
      EXPECT_TRUE(errors.empty());
      continue;
    }
    // One error stands for the whole group and carries the id of the intercept, even when only the
    // slope or the type was at fault.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, c.kind);
    EXPECT_EQ(errors[0].attributeId, AttributeId::RescaleIntercept);
    // The text joins several parts, so the test looks only for the separator between them.
    EXPECT_NE(errors[0].text.find(" - "), std::string::npos) << errors[0].text;
  }
}

TEST(DataControllers, PixelCheckRefusesTwoSamplesOfMonochrome)
{
  // The same value meets two fates. The general image controller refuses two samples for a
  // monochrome image, while the DX controller first sets the number to 1, reports the 2 and then
  // accepts the image.
  ImageRows general(SOPClass::SecondaryCaptureImageStorage);
  general.Pixel().SamplesPerPixel.SetValue(2);
  auto sc = ControllerFor(SOPClass::SecondaryCaptureImageStorage);
  EXPECT_FALSE(sc->CompleteInstance(general.instance));

  ImageRows dx(SOPClass::DigitalXRayImageStorage_ForPresentation);
  dx.Pixel().SamplesPerPixel.SetValue(2);
  auto controller = ControllerFor(SOPClass::DigitalXRayImageStorage_ForPresentation);
  EXPECT_TRUE(controller->CompleteInstance(dx.instance));
  EXPECT_EQ(dx.Pixel().SamplesPerPixel.GetValue(), 1);
  EXPECT_EQ(ErrorsOf(*controller),
            (std::vector<Raised>{{DataError::WrongValue, AttributeId::SamplesPerPixel, "2"}}));
}

TEST(DataControllers, PixelCheck)
{
  // An image without pixel data cannot be written; the optional icon may be empty.
  ImageRows empty(SOPClass::SecondaryCaptureImageStorage);
  empty.Pixel().PixelData.Reset();
  EXPECT_FALSE(
      ControllerFor(SOPClass::SecondaryCaptureImageStorage)->CompleteInstance(empty.instance));

  // Three samples need a planar configuration. None was given, so the controller fills in the
  // interleaved one, and 8 allocated bits make the pixel data bytes.
  ImageRows rgb(SOPClass::SecondaryCaptureImageStorage);
  rgb.Pixel().SamplesPerPixel.SetValue(3);
  rgb.Pixel().PhotometricInterpretation.FromString("RGB");
  rgb.Pixel().BitsAllocated.SetValue(8);
  ASSERT_TRUE(
      ControllerFor(SOPClass::SecondaryCaptureImageStorage)->CompleteInstance(rgb.instance));
  // Checked apart from the value, so that the answer of a null attribute cannot pass for one that
  // was set.
  EXPECT_FALSE(rgb.Pixel().PlanarConfiguration.IsNull());
  EXPECT_EQ(rgb.Pixel().PlanarConfiguration.GetValue(), PlanarConfiguration::ColorByPixel);
  EXPECT_FALSE(rgb.Pixel().PixelData.IsWordData());

  // The constructor's 16 allocated bits make the pixel data words. The palette is marked by its
  // own BitsAllocated, and its two bytes are one entry of 16 bits.
  ImageRows words(SOPClass::SecondaryCaptureImageStorage);
  LUTDataType& palette = words.Pixel().PaletteColorLUTs[PaletteColor::Enum(0)];
  palette.LUTData.AssignBytes("ab");
  palette.BitsAllocated.SetValue(16);
  ASSERT_TRUE(
      ControllerFor(SOPClass::SecondaryCaptureImageStorage)->CompleteInstance(words.instance));
  EXPECT_TRUE(words.Pixel().PixelData.IsWordData());
  EXPECT_TRUE(palette.LUTData.IsWordData());

  // A row of the wrong class is refused by the class's controller.
  ImageRows cr(SOPClass::ComputedRadiographyImageStorage);
  EXPECT_FALSE(ControllerFor(SOPClass::DigitalXRayImageStorage_ForPresentation)
                   ->CompleteInstance(cr.instance));
  EXPECT_FALSE(ControllerFor(SOPClass::CTImageStorage)->CompleteSeries(cr.series));
  EXPECT_FALSE(ControllerFor(SOPClass::DigitalXRayImageStorage_ForPresentation)
                   ->CompleteEquipment(cr.equipment));
}

TEST(DataControllers, FileMetaFollowsTheDataSet)
{
  ImageRows rows(SOPClass::DigitalXRayImageStorage_ForPresentation);
  DicomFileMetaInformationDataType& meta = rows.instance->FileMetaInformation;
  // The meta information is set against the data set in each of its parts: another class, another
  // UID and no transfer syntax. The instance's own UID is then cleared, so one has to be made.
  meta.MediaStorageSOPClassUID = CodedStringDataType<SOPClass::Enum>(SOPClass::CTImageStorage);
  meta.MediaStorageSOPInstanceUID.SetValue("9.9");
  meta.TransferSyntaxUID.Clear();
  rows.instance->SOPInstanceUID.Clear();
  auto controller = ControllerFor(SOPClass::DigitalXRayImageStorage_ForPresentation);
  ASSERT_TRUE(controller->CompleteInstance(rows.instance));
  EXPECT_EQ(meta.MediaStorageSOPClassUID.ToString(), "1.2.840.10008.5.1.4.1.1.1.1");
  const std::string uid = rows.instance->SOPInstanceUID.GetValue();
  // Searching backwards from position 0 is a test for the beginning of the text. The rest of the
  // UID is made by the controller, so only the prefix is known here.
  EXPECT_EQ(uid.rfind("2.25.4719306.2.", 0), 0u) << uid;
  EXPECT_EQ(meta.MediaStorageSOPInstanceUID.GetValue(), uid);
  EXPECT_EQ(meta.TransferSyntaxUID.ToString(), "1.2.840.10008.1.2.1");
  // The new instance UID has to exist before the meta information can be matched to it, which
  // gives the order of the second and third errors. Both carry the id of SOPInstanceUID, although
  // the 9.9 stood in the meta information.
  EXPECT_EQ(ErrorsOf(*controller),
            (std::vector<Raised>{
                {DataError::WrongValue, AttributeId::MediaStorageSOPClassUID,
                 "1.2.840.10008.5.1.4.1.1.2"},
                {DataError::AttributeMissingDefaultUsed, AttributeId::SOPInstanceUID, uid},
                {DataError::WrongValue, AttributeId::SOPInstanceUID, "9.9"},
                {DataError::AttributeMissingDefaultUsed, AttributeId::TransferSyntaxUID,
                 "1.2.840.10008.1.2.1"}}));
}

TEST(DataControllers, NonImageClassGetsOnlyTheBaseChecks)
{
  PatientDataSet set;
  InstanceDataRow* instance = set.NewInstanceRow(SOPClass::BasicTextSRStorage);
  SeriesDataRow* series = set.NewSeriesRow(SOPClass::BasicTextSRStorage);
  StudyDataRow* study = set.NewStudyRow();
  PatientDataRow* patient = set.NewPatientRow();
  // With the class gone from the instance, both the class and its copy in the meta information are
  // reported.
  instance->SOPClass.Clear();
  auto controller = ControllerFor(SOPClass::BasicTextSRStorage);
  ASSERT_TRUE(controller->CompleteInstance(instance));
  ASSERT_TRUE(controller->CompleteSeries(series));
  ASSERT_TRUE(controller->CompleteStudy(study));
  ASSERT_TRUE(controller->CompletePatient(patient));
  const std::vector<Raised> errors = ErrorsOf(*controller);
  // Only the ids are compared, since some of the texts hold UIDs made during the run.
  std::vector<int32_t> ids;
  for (const Raised& raised : errors)
    ids.push_back(raised.attributeId);
  // Five ids come from the instance, two from the series and one each from the study and the
  // patient. SOPInstanceUID appears twice, for the data set and for the meta information. Name,
  // study id and series number are missing from the list because leaving them empty raises no
  // error.
  EXPECT_EQ(ids,
            (std::vector<int32_t>{AttributeId::SOPClassUID, AttributeId::MediaStorageSOPClassUID,
                                  AttributeId::SOPInstanceUID, AttributeId::SOPInstanceUID,
                                  AttributeId::TransferSyntaxUID, AttributeId::Modality,
                                  AttributeId::SeriesInstanceUID, AttributeId::StudyInstanceUID,
                                  AttributeId::PatientsSex}));
  // An unknown sex is written empty, not as "O" (other).
  EXPECT_TRUE(patient->PatientsSex.IsNull());
  // Null and present are separate states: together they mean that the attribute is written without
  // a value.
  EXPECT_TRUE(patient->PatientsSex.IsPresent());
  // Type-2 values are written empty.
  EXPECT_TRUE(patient->PatientsName.IsPresent());
  EXPECT_TRUE(study->StudyID.IsPresent());
  EXPECT_TRUE(series->SeriesNumber.IsPresent());
  EXPECT_TRUE(instance->SOPClass.IsPresent());
  EXPECT_EQ(study->StudyInstanceUID.GetValue().rfind("2.25.4719306.4.", 0), 0u);
}

TEST(DataControllers, MappingMatrixWithAGapIsDropped)
{
  ImageRows rows(SOPClass::DigitalXRayImageStorage_ForPresentation);
  auto* dx = dynamic_cast<DxImageDataRow*>(rows.instance);
  // Sets 15 of the 16 elements and leaves the last one out. A single gap is enough for the
  // controller to clear the whole matrix.
  for (unsigned i = 0; i < 15; ++i)
    dx->ImageToEquipmentMappingMatrix[i].SetValue(1.0);
  auto controller = ControllerFor(SOPClass::DigitalXRayImageStorage_ForPresentation);
  ASSERT_TRUE(controller->CompleteInstance(rows.instance));
  EXPECT_TRUE(dx->ImageToEquipmentMappingMatrix.IsNull());
  // The error carries a fixed message here and not the values that were found.
  EXPECT_EQ(ErrorsOf(*controller),
            (std::vector<Raised>{{DataError::WrongValue, AttributeId::ImageToEquipmentMappingMatrix,
                                  "Matrix not valid"}}));
}

TEST(DataControllerError, TextForm)
{
  // The parts are severity, tag, name, kind and the quoted text, joined by whatever separator the
  // caller gives.
  DicomDataControllerError sex(DataError::Error, DataError::AttributeMissingDefaultUsed,
                               AttributeId::PatientsSex, "O");
  EXPECT_EQ(sex.ToString("\t"),
            "Error\t(0010,0040)\tPatientsSex\tAttributeMissingDefaultUsed\t\"O\"");
  // An empty text leaves out the quotes but keeps the separator before it, so the number of fields
  // stays the same.
  DicomDataControllerError empty(DataError::Error, DataError::AttributeMissingEmptyUsed,
                                 AttributeId::PresentationIntentType, "");
  EXPECT_EQ(empty.ToString("|"),
            "Error|(0008,0068)|PresentationIntentType|AttributeMissingEmptyUsed|");
  // An id with no entry in the dictionary still gives a full line, with the tag (ffff,ffff) and
  // the name Unknown.
  DicomDataControllerError unknown(DataError::Warning, DataError::WrongValue, 99999, "x");
  EXPECT_EQ(unknown.ToString(","), "Warning,(ffff,ffff),Unknown,WrongValue,\"x\"");
}

TEST(DataControllerError, ControllerWithoutListIgnoresErrors)
{
  // The plain DICOM controller keeps no list.
  DicomDataController plain;
  // Callers of GetErrors must expect null, as ErrorsOf does in its loop condition.
  EXPECT_EQ(plain.GetErrors(), nullptr);
  EXPECT_FALSE(plain.Validate(nullptr));
}
} // namespace
