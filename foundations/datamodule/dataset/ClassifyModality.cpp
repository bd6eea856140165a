/*
 * Maps an image instance to an integer code, by its SOP class first and then by the model name,
 * detector, plate type or processing code found on its rows. ClassifyModality picks a helper per
 * class family; the helpers climb from the instance to its series and equipment through the data
 * set, and where those rows are needed but not linked, a fallback code results. Model names are
 * matched whole against fixed lists. Code 0 is returned for a missing instance, a null SOP class
 * or a class not handled here.
 */
#include "foundations/datamodule/dataset/ClassifyModality.h"

#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace VemraDental::DataModule {
namespace {
using NameSet = std::set<std::string>;
using NameMap = std::map<std::string, int32_t>;

// Built once, on first use.
struct ModelLists
{
  // V610 is listed here, under cephalometricC and under units3D; the SOP class and the series
  // modality decide which list is consulted.
  NameSet panoramicA{"V610", "SolvexPAN+", "Vemra 610 Pano"};
  NameSet panoramicB{"VT500",
                     "VT1000",
                     "VT500-VT1000",
                     "Panoura12-PanouraFW",
                     "Panoura12-PanouraSW",
                     "OP10",
                     "OP100",
                     "Rotograph 230",
                     "Rotograph3",
                     "Orthophos3",
                     "Panoura15",
                     "Panoura 15-16-18",
                     "GendexSD or OEM",
                     "GendexSD",
                     "Xcaliber",
                     "Planmeca 2002",
                     "SolvexPAN",
                     "Vemra 510",
                     "OP100D Pano",
                     "OP200D",
                     "Generic panoramic"};
  NameSet cephalometricC{"V610", "V610-C", "Vemra 610 Ceph"};
  NameSet cephalometricD{"SolvexPAN-CNT", "Vemra 510C", "OP100D Ceph", "OC200D"};
  NameMap lenses{{"Zeiss-Kowa lens", 2}, {"Vemra lens", 3}};
  std::map<int32_t, int32_t> processingCodes{{0, 2}, {1, 2}, {2, 2}, {3, 3}};
  NameMap sensors{{"Zep 3", 9},         {"Zep 4", 10},         {"Zep 5 HS", 11},
                  {"Zep 5 HR", 12},     {"Zep 6", 13},         {"Vemra Zep 450", 13},
                  {"Zep 6 ACCESS", 14}, {"Vemra Zep 350", 14}, {"Vemra Zep 460", 15},
                  {"Zep 7 OEM 1", 15},  {"Vemra Zep 360", 16}, {"Vemra Zep 480", 22},
                  {"Vemra Zep 470", 22}};
  NameSet cameras{"ZMB", "Vemra 210", "ZMB Pro 2 USB", "Frame Grabber"};
  NameMap plates{{"Vemra IO", 30}, {"Vemra PANO", 31}, {"Vemra CEPH", 32}};
  NameSet units3D{"V640", "V610-3D", "SolvexPAN+", "V610"};
};

// The language builds a static local exactly once even when threads meet here, and the lists are
// const afterwards.
const ModelLists& Lists()
{
  static const ModelLists lists;
  return lists;
}

constexpr const char* kPrivateCreator = "SOLVEX";

std::optional<std::string> Text(const StringDataType& value)
{
  if (value.IsNull())
    return std::nullopt;
  return value.GetValue();
}

std::optional<std::string> ModelName(EquipmentDataRow* equipment)
{
  return equipment ? Text(equipment->ManufacturersModelName) : std::nullopt;
}

// The code is read from a DxImageDataRow; for other rows the cast gives null and the result is
// nullopt.
std::optional<std::string> ProcessingCode(InstanceDataRow* instance)
{
  auto* dx = dynamic_cast<DxImageDataRow*>(instance);
  return dx ? Text(dx->AcquisitionDeviceProcessingCode) : std::nullopt;
}

ClassifiedModality DigitalXRay(InstanceDataRow* instance, SOPClass::Enum sopClass)
{
  const ModelLists& lists = Lists();
  if (sopClass == SOPClass::DigitalXRayImageStorage_ForPresentation)
    return 7;
  EquipmentDataRow* equipment = EquipmentOfInstance(instance);
  const auto model = ModelName(equipment);
  if (!model)
    return 1;
  SeriesDataRow* series = SeriesOfInstance(instance);
  // For PX series the panoramic lists decide and the cephalometric ones are not reached: V610
  // gives 6 here, but 4 with another modality or no series.
  if (series && series->Modality.GetValue() == Modality::PX) {
    if (lists.panoramicA.count(*model))
      return 6;
    return lists.panoramicB.count(*model) ? 5 : 1;
  }
  if (lists.cephalometricC.count(*model))
    return 4;
  if (!lists.cephalometricD.count(*model))
    return 1;
  // A detector model known to the lens list wins over the processing code; an unknown or missing
  // one falls through to it.
  auto* dxEquipment = dynamic_cast<DxEquipmentDataRow*>(equipment);
  if (dxEquipment && !dxEquipment->DetectorManufacturersModelName.IsNull()) {
    auto lens = lists.lenses.find(dxEquipment->DetectorManufacturersModelName.GetValue());
    if (lens != lists.lenses.end())
      return lens->second;
  }
  if (const auto code = ProcessingCode(instance)) {
    // Read as strtol does: blanks and a sign, then digits; 0 when no digit comes first.
    const auto number = static_cast<int32_t>(std::strtol(code->c_str(), nullptr, 10));
    // Code "3" gives 3, "0" to "2" give 2, and a number outside the map ends at the 2 below.
    auto mapped = lists.processingCodes.find(number);
    if (mapped != lists.processingCodes.end())
      return mapped->second;
  }
  return 2;
}

ClassifiedModality IntraOral(InstanceDataRow* instance, SOPClass::Enum sopClass)
{
  if (sopClass == SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation)
    return 23;
  const auto model = ModelName(EquipmentOfInstance(instance));
  if (!model)
    return 8;
  const NameMap& sensors = Lists().sensors;
  auto sensor = sensors.find(*model);
  if (sensor == sensors.end())
    return 8;
  // Zep 6 is 13 and becomes 17 with code "2"; Vemra Zep 480 stays 22, being outside 13 to 16. The
  // text is compared whole, so "02" does not count, although DigitalXRay would read it as 2.
  const auto code = ProcessingCode(instance);
  // Processing code "2" selects the next filter generation of the same sensors.
  if (code && *code == "2" && sensor->second >= 13 && sensor->second <= 16)
    return sensor->second + 4;
  return sensor->second;
}

ClassifiedModality VisibleLight(InstanceDataRow* instance)
{
  // The model is consulted only for images marked with the private creator; others get 26 whatever
  // their equipment.
  auto* image = dynamic_cast<ImageDataRow*>(instance);
  if (!image || image->Solvex_PrivateCreatorID.IsNull() ||
      image->Solvex_PrivateCreatorID.GetValue() != kPrivateCreator)
    return 26;
  const auto model = ModelName(EquipmentOfInstance(instance));
  if (!model)
    return 24;
  return Lists().cameras.count(*model) ? 25 : 24;
}

ClassifiedModality ComputedRadiography(InstanceDataRow* instance)
{
  // A missing series and one that is not a CrSeriesDataRow both end as null here and share the
  // fallback with an unknown plate.
  auto* series = dynamic_cast<CrSeriesDataRow*>(SeriesOfInstance(instance));
  if (!series || series->PlateType.IsNull())
    return 33;
  const NameMap& plates = Lists().plates;
  auto plate = plates.find(series->PlateType.GetValue());
  return plate != plates.end() ? plate->second : 33;
}

// The caller passes the code for a listed unit, so V640 yields 35 for the CT classes and 38 for
// the craniofacial class; an unlisted or missing model yields 34 for both.
ClassifiedModality ThreeD(InstanceDataRow* instance, ClassifiedModality knownUnit)
{
  const auto model = ModelName(EquipmentOfInstance(instance));
  if (model && Lists().units3D.count(*model))
    return knownUnit;
  return 34;
}
} // namespace

ClassifiedModality ClassifyModality(InstanceDataRow* instance)
{
  // Checked before the class is read; the helpers count on a non-null instance.
  if (!instance || instance->SOPClass.IsNull())
    return 0;
  const SOPClass::Enum sopClass = instance->SOPClass.GetValue();
  switch (sopClass) {
  case SOPClass::DigitalXRayImageStorage_ForPresentation:
  case SOPClass::DigitalXRayImageStorage_ForProcessing:
    return DigitalXRay(instance, sopClass);
  case SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation:
  case SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing:
    return IntraOral(instance, sopClass);
  case SOPClass::VLPhotographicImageStorage:
  case SOPClass::VLEndoscopicImageStorage:
    return VisibleLight(instance);
  case SOPClass::SecondaryCaptureImageStorage:
    return 27;
  case SOPClass::ComputedRadiographyImageStorage:
    return ComputedRadiography(instance);
  case SOPClass::EnhancedCTImageStorage:
  case SOPClass::CTImageStorage:
    return ThreeD(instance, 35);
  case SOPClass::XRay3DCraniofacialImageStorage:
    return ThreeD(instance, 38);
  default:
    return 0;
  }
}
} // namespace VemraDental::DataModule
