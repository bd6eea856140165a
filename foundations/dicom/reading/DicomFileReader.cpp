/*
 * Reads one DICOM file into patient, study, series, equipment and instance rows and merges that
 * chain into the caller's data set. Fill stores the options and calls Run, which opens the
 * adapter, picks the SOP class, makes the rows, fills them from patient down to instance, decodes,
 * closes the file and merges last. Row tables drive the plain attributes, while code below handles
 * sequences, pixel-typed numbers, frames and lookup tables. The steps share the adapter, the flags
 * and the frame options, and a failing check leaves its reason in refusal_. ReadInstance must run
 * before the pixel code, because it sets nativePixels_, and Decode needs the frames that
 * ReadImagePixel stored.
 */
#include "foundations/dicom/reading/DicomFileReader.h"

#include "foundations/adapterbase/framework/MergeRowChainIntoDataSet.h"
#include "foundations/adapterbase/transformers/DataTransformerFactory.h"
#include "foundations/adapterbase/transformers/StoredBits.h"
#include "foundations/datamodule/blocks/BlockAttributes.inc"
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxImageDataRow.h"
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"
#include "foundations/datamodule/dataset/PresentationStateDataRow.h"
#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/ScEquipmentDataRow.h"
#include "foundations/datamodule/dataset/ScImageDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/datamodule/dataset/VlImageDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialImageDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialSeriesDataRow.h"
#include "foundations/datamodule/vocabularies/ImageEnumerations.h"
#include "foundations/dicom/reading/RowAttributeTables.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"
#include "foundations/dicomwire/dictionary/ValueRepresentation.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace velor::dicom::reading {

using velor::core::Status;
using velor::core::StatusCode;

namespace {

namespace Id = VemraDental::DataModule::DataAdapterModule::DicomCodecModule::AttributeId;
namespace ValueRepresentation =
    VemraDental::DataModule::DataAdapterModule::DicomCodecModule::ValueRepresentation;
using namespace VemraDental::DataModule;
using AnatomicRegionItem = AnatomicElementDataType<AnatomicRegion>;
using ToothItem = AnatomicElementDataType<ToothNumber>;
using ModifierItem = CodeSequenceEnumeratedDataType<AnatomicModifier>;

// Both the block route and the frame route of ReadImagePixel give this reason. The block route
// also gives it when the Photometric Interpretation is null, since its size depends on the values
// per pixel.
constexpr Status kNoImageSize{StatusCode::Malformed,
                              "the Rows, Columns or Bits Allocated is missing"};
// Frame sizes are handed to the adapter as uint32_t, so a larger product must be refused before
// the cast cuts it down.
constexpr Status kFrameTooLarge{StatusCode::TooLarge, "a frame is larger than 4 GiB"};

// The attributes of a row class that its table reads plainly, each through the get of its kind.
template <typename Row>
void ReadAttributes(Adapter& adapter, Row& row, Element* parent = nullptr)
{
  using namespace velor::dicom::tables::attributekind;
  // The table is picked by the static type of the row, so a call with a base reference reads the
  // base class's table. A derived row therefore needs a second call after a cast to its own type.
  // A null parent means the top level of the data set; otherwise the attributes come from that
  // sequence item.
  velor::dicom::tables::RowTable<Row>::ForEach(
      row, [&]<typename Kind, typename V>(Kind, V& value, int32_t attribute, int32_t time) {
        // The kind is a compile-time tag, so just one branch is built for each attribute. The date
        // kinds pass both a date and a time attribute to a single get, and write-only attributes
        // are skipped without touching the value.
        if constexpr (std::is_same_v<Kind, DateTime> || std::is_same_v<Kind, DateTimeWriteDate> ||
                      std::is_same_v<Kind, Date>)
          adapter.GetDateTime(attribute, time, value, parent);
        else if constexpr (!std::is_same_v<Kind, WriteOnly>)
          adapter.GetValue(attribute, value, parent);
      });
}

// A value of the pixels' own type (US or SS), read as a 16-bit number: the file's SS reads
// signed and its US unsigned; an implicit-VR file names no VR, and the value then reads signed
// when Pixel Representation says the pixels are.
void ReadPixelTypedValue(Adapter& adapter, NumberDataType<int>& value, int32_t attribute,
                         bool implicitVr, bool signedPixels, Element* parent = nullptr)
{
  // The number must have been read already: this function only reinterprets it, and a null value
  // stays null.
  if (value.IsNull())
    return;
  DicomDataElementPtr element = adapter.GetElement(attribute, parent, 0);
  if (!element)
    return;
  // The element is fetched again only for its VR. With any VR other than SS, US or XS the number
  // is left exactly as the first get delivered it.
  const int32_t vr = element->vr;
  if (vr != ValueRepresentation::SS && vr != ValueRepresentation::US &&
      vr != ValueRepresentation::XS)
    return;
  // XS marks a value that may be US or SS, so like an implicit-VR value it takes its sign from the
  // pixels. An explicit SS or US decides for itself, whatever Pixel Representation says.
  const bool isSigned =
      (implicitVr || vr == ValueRepresentation::XS) ? signedPixels : vr == ValueRepresentation::SS;
  // Masking to 16 bits first makes the result independent of how the get extended the number. Raw
  // 0xF830 gives -2000 when signed and 63536 when unsigned, and both -2000 and 63536 coming in end
  // up the same way.
  const int32_t raw = value.GetValue() & 0xFFFF;
  value.SetValue(isSigned ? int32_t{static_cast<int16_t>(raw)} : raw);
}

// The four texts of a code sequence item.
bool ReadCode(Adapter& adapter, Element* item, CodeSequenceDataType& code)
{
  // The results of the gets are not looked at, so a missing text does not fail the item. The
  // function returns true because GetSequence takes it as an item reader and would take false as a
  // failure.
  adapter.GetValue(Id::CodeValue, code.CodeValue, item);
  adapter.GetValue(Id::CodingSchemeDesignator, code.CodingSchemeDesignator, item);
  adapter.GetValue(Id::CodingSchemeVersion, code.CodingSchemeVersion, item);
  adapter.GetValue(Id::CodeMeaning, code.CodeMeaning, item);
  return true;
}

// A code with its modifier codes.
template <typename T>
bool ReadAnatomicElement(Adapter& adapter, Element* item, AnatomicElementDataType<T>& element)
{
  ReadCode(adapter, item, element);
  // The modifiers sit in a sequence nested in the same item, so the item is passed on as the
  // parent. Only this nested read can make the element fail.
  return adapter.GetSequence(Id::AnatomicRegionModifierSequence, element.Modifiers, item,
                             [](Adapter& a, Element* modifier, ModifierItem& code) {
                               return ReadCode(a, modifier, code);
                             });
}

// Anatomic Region Sequence: the code of its first item and that item's modifiers.
bool ReadAnatomicRegion(Adapter& adapter, AnatomicRegionItem& region, Element* parent)
{
  // The region is reset first, so a file without the sequence leaves it not present rather than
  // holding an earlier value. Absence counts as success, and only an item whose modifiers cannot
  // be read returns false, with the half-read region cleared again.
  region.Clear(true);
  region.SetPresent(false);
  DicomDataElementPtr item = adapter.GetItem(Id::AnatomicRegionSequence, parent, 0);
  if (!item)
    return true;
  if (!ReadAnatomicElement(adapter, item.get(), region)) {
    region.Clear(true);
    return false;
  }
  region.SetPresent(true);
  return true;
}

// Unlike the anatomic region, which takes the first item alone, this goes through GetSequence to
// fill a list of teeth. Every tooth is read as a code with its own modifiers.
bool ReadPrimaryAnatomicStructures(Adapter& adapter,
                                   CoreMultiCodedStringDataType<ToothItem, unsigned>& list,
                                   Element* parent)
{
  return adapter.GetSequence(Id::PrimaryAnatomicStructureSequence, list, parent,
                             [](Adapter& a, Element* item, ToothItem& tooth) {
                               return ReadAnatomicElement(a, item, tooth);
                             });
}

// Shaped as an item reader for GetSequence: the gets are relative to the item, and true is
// returned even when one of the three attributes is absent.
bool ReadReferencedImage(Adapter& adapter, Element* item, InstanceReferenceDataType& reference)
{
  adapter.GetValue(Id::ReferencedSOPClassUID, reference.ReferencedSOPClassUID, item);
  adapter.GetValue(Id::ReferencedSOPInstanceUID, reference.ReferencedSOPInstanceUID, item);
  adapter.GetValue(Id::ReferencedFrameNumber, reference.ReferencedFrameNumber, item);
  return true;
}

// The sequence id is a parameter because the same item layout serves two places: the source images
// of an image, read at the top level, and the referenced images inside a presentation state's
// series item.
bool ReadReferencedImages(Adapter& adapter, int32_t sequenceId,
                          CoreMultiDataType<InstanceReferenceDataType, unsigned>& list,
                          Element* parent)
{
  return adapter.GetSequence(sequenceId, list, parent, ReadReferencedImage);
}

// When the tube current in uA is null, X-Ray Tube Current (mA) stands in for it.
void ReadTubeCurrentFallback(Adapter& adapter, NumberDataType<double>& microAmperes)
{
  // Call this after the row's table has been read. Before that the value would still be null, and
  // the coarser mA figure would be taken even where the file gives uA.
  if (!microAmperes.IsNull())
    return;
  adapter.GetValue(Id::XRayTubeCurrent, microAmperes);
  // The value now holds mA and is scaled in place, so 7 mA becomes 7000 uA. If the file has
  // neither attribute, the value stays null.
  if (!microAmperes.IsNull())
    microAmperes.SetValue(microAmperes.GetValue() * 1000.0);
}

// Fills the map from key, length and value items when the full form is built; otherwise it just
// empties the map. Neither form returns false, so custom data cannot fail the presentation state
// that holds it.
bool ReadCustomData(Adapter& adapter, CustomDataMap& map)
{
#if defined(VELOR_DICOM_FULL_FORM)
  map.Clear();
  DicomDataElementPtr sequence = adapter.GetElement(Id::Solvex_CustomDataSequence, nullptr, 0);
  if (!sequence)
    return true;
  // The number of items is not asked for: the loop runs until the adapter has no item at the
  // index. An item without a key is passed over and does not end the loop.
  for (uint32_t index = 0;; ++index) {
    DicomDataElementPtr item = adapter.GetSequenceItem(sequence.get(), index);
    if (!item)
      return true;
    // These are declared inside the loop so that an item lacking a length or value cannot inherit
    // the one before it.
    StringDataType key;
    adapter.GetValue(Id::Solvex_CustomDataKey, key, item.get());
    if (key.IsNull())
      continue;
    NumberDataType<int> length;
    adapter.GetValue(Id::Solvex_CustomDataLength, length, item.get());
    PointerDataType value;
    adapter.GetValue(Id::Solvex_CustomDataValue, value, item.get());
    // The stored length never claims more bytes than were read.
    if (!length.IsNull() && length.GetValue() >= 0 &&
        static_cast<uint32_t>(length.GetValue()) < value.GetSize())
      value.SetSize(static_cast<uint32_t>(length.GetValue()));
    // Keys are unique in the map, so when two items carry the same key the later one replaces the
    // earlier. DICOM pads values to an even length, which is why the length is kept apart: a value
    // of 8 bytes with length 7 is cut to 7, while a length of 12 leaves all 8.
    map[key.GetValue()] = value;
  }
#else
  // The plug-in dictionary has no custom data elements.
  (void)adapter;
  // The map is still emptied, so the caller sees the same result as for a file without the
  // sequence.
  map.Clear();
  return true;
#endif
}

// The window list: centre, width and explanation i for every index where both numbers are set;
// empty when the numbers of centres and widths differ.
void ReadWindows(Adapter& adapter, CoreMultiDataType<WindowDataType, unsigned>& windows,
                 Element* item)
{
  // The three attributes are parallel lists, and entry i of each belongs to window i. They are
  // read into locals first so that the counts can be compared before any window is made.
  MultiCodedStringDataType<NumberDataType<double>, unsigned> centers;
  MultiCodedStringDataType<NumberDataType<double>, unsigned> widths;
  MultiCodedWStringDataType<unsigned> explanations;
  adapter.GetValue(Id::WindowCenter, centers, item);
  adapter.GetValue(Id::WindowWidth, widths, item);
  adapter.GetValue(Id::WindowCenterAndWidthExplanation, explanations, item);
  // Clearing comes before the count check, so a mismatch leaves no windows from an earlier read.
  // Centres 40 and 300 with widths 400 and 1500 give two windows; with the single width 400 they
  // give none, since the pairing would be a guess.
  windows.Clear();
  if (centers.GetCount() != widths.GetCount())
    return;
  for (const auto& [index, center] : centers.GetElements()) {
    const auto& width = widths.GetValueAt(index);
    if (center.IsNull() || width.IsNull())
      continue;
    // The window keeps the index it has in the file. If entry 0 has a null width and entry 1 is
    // whole, the list holds just index 1 and nothing is moved down.
    WindowDataType& window = windows[index];
    window.Center = center;
    window.Width = width;
    window.Explanation = explanations.GetValueAt(index);
  }
  // A list whose pairs were all null, or that had no pairs, is marked not present.
  windows.SetPresent(windows.GetCount() != 0);
}

} // namespace

// The entry point. It resets the output list and all the per-read state before Run, so one reader
// can be filled again without the flags or the refusal of the last read. The list is emptied even
// when the read then fails.
Status DicomFileReader::Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                             uint32_t flags, uint32_t firstFrame, int32_t rowAlignment,
                             int32_t interleave, SOPClass::Enum sopClassOverride)
{
  instances.Clear();
  flags_ = flags;
  firstFrame_ = firstFrame;
  rowAlignment_ = rowAlignment;
  interleave_ = interleave;
  refusal_ = Status::Ok();
  // Run reports the stage that failed, such as pixel data that cannot be decoded, while refusal_
  // may hold the exact check, such as a frame number past the last. The exact one is returned when
  // there is one.
  const Status status = Run(target, instances, sopClassOverride);
  // The deepest check that refused says most; the stage's own reason stands in for it.
  if (status.IsOk() || refusal_.IsOk())
    return status;
  return refusal_;
}

// Records why a check failed and returns false, so a caller can write it straight into a return
// statement. The first reason is kept: the innermost check speaks first, and callers further out
// cannot overwrite it.
bool DicomFileReader::Refuse(Status reason)
{
  if (refusal_.IsOk())
    refusal_ = reason;
  return false;
}

// Does the whole read in a fixed order and turns each stage's false into a status. The merge comes
// last, after the file has been closed, so a file that fails at any earlier stage is not merged
// into the data set.
Status DicomFileReader::Run(PatientDataSet* target, DataCollection<InstanceDataRow*>& instances,
                            SOPClass::Enum sopClassOverride)
{
  if (target == nullptr)
    return {StatusCode::Internal, "no data set to fill"};
  if (!adapter_.Open(Adapter::ReadMode, std::string())) {
    const Status opened = adapter_.GetRefusal();
    return opened.IsOk() ? Status{StatusCode::Io, "the file cannot be read"} : opened;
  }

  // An override wins outright, and the file's own class is then not read. The class must be known
  // before the rows are made, because the series, equipment and instance rows depend on it.
  const SOPClass::Enum sopClass =
      sopClassOverride != SOPClass::Unknown ? sopClassOverride : ReadSOPClass();
  // The character set goes into the adapter's own setting, and does so before any row is read, so
  // that it is in place when the names and descriptions are fetched.
  adapter_.GetValue(Id::SpecificCharacterSet, adapter_.GetCharacterSet());

  // The data set decides which row types fit the class. A null row means it has none for that
  // class, which is reported as unsupported rather than malformed because the file itself may be
  // sound.
  PatientDataRow* patient = target->NewPatientRow();
  StudyDataRow* study = target->NewStudyRow();
  SeriesDataRow* series = target->NewSeriesRow(sopClass);
  EquipmentDataRow* equipment = target->NewEquipmentRow(sopClass);
  InstanceDataRow* instance = target->NewInstanceRow(sopClass);
  if (patient == nullptr || study == nullptr || series == nullptr || equipment == nullptr ||
      instance == nullptr)
    return {StatusCode::Unsupported, "no rows for the file's SOP class"};

  ReadPatient(*patient);
  if (!ReadStudy(*study))
    return {StatusCode::Malformed, "the study's procedure codes cannot be read"};
  ReadSeries(*series);
  ReadEquipment(*equipment);
  // The rows are filled before Decode, which works on the frames and the transfer syntax that
  // ReadInstance stored in the instance row.
  if (!ReadInstance(*instance))
    return {StatusCode::Malformed, "the instance cannot be read"};
  if (!Decode(*instance))
    return {StatusCode::Malformed, "the pixel data cannot be decoded"};
  // Nothing below reads from the file. Closing first means that a failing close is reported while
  // the data set still lacks these rows.
  if (!adapter_.Close())
    return {StatusCode::Io, "the file cannot be closed"};
  if (!DataAdapterModule::MergeRowChainIntoDataSet(target, instances, patient, study, series,
                                                   equipment, instance, flags_))
    return {StatusCode::Internal, "the rows cannot be merged into the data set"};
  return Status::Ok();
}

// Tells whether the VR of an element has to be inferred. A missing transfer syntax counts as
// implicit, as does the explicit mention of Implicit VR Little Endian.
bool DicomFileReader::ImplicitVr()
{
  // A bare data set (no meta group) is read in implicit VR little endian.
  CodedStringDataType<TransferSyntax::Enum> syntax;
  adapter_.GetValue(Id::TransferSyntaxUID, syntax);
  return syntax.IsNull() || syntax.GetValue() == TransferSyntax::ImplicitVRLittleEndian;
}

// Takes the class from the file, or failing that derives one from the Modality. With neither, the
// result is Unknown, and it is then up to the data set's row factories whether the read can go on.
SOPClass::Enum DicomFileReader::ReadSOPClass()
{
  CodedStringDataType<SOPClass::Enum> sopClass;
  adapter_.GetValue(Id::SOPClassUID, sopClass);
  if (!sopClass.IsNull())
    return sopClass.GetValue();
  CodedStringDataType<Modality::Enum> modality;
  adapter_.GetValue(Id::Modality, modality);
  if (modality.IsNull())
    return SOPClass::Unknown;
  return SOPClassForModality(modality.GetValue());
}

// Patient attributes are all plain ones, so the table does the whole work and nothing here can
// fail.
void DicomFileReader::ReadPatient(PatientDataRow& row)
{
  ReadAttributes(adapter_, row);
}

// The procedure codes are a sequence, which the table does not cover, so they are read separately.
// Their result is the method's result; the plain attributes do not affect it.
bool DicomFileReader::ReadStudy(StudyDataRow& row)
{
  ReadAttributes(adapter_, row);
  return adapter_.GetSequence(Id::ProcedureCodeSequence, row.ProcedureCodeSequence, nullptr,
                              ReadCode);
}

// Reads the attributes common to all series first, then those of the concrete type. GetRowType
// guards each cast, so a new series type needs its own case here or only its common attributes are
// read.
void DicomFileReader::ReadSeries(SeriesDataRow& row)
{
  ReadAttributes(adapter_, row);
  switch (row.GetRowType()) {
  // Intraoral series share the DX series attributes, so both types go through the same cast.
  case DataRowTypeDxSeries:
  case DataRowTypeIoSeries:
    ReadAttributes(adapter_, static_cast<DxSeriesDataRow&>(row));
    break;
  case DataRowTypeCtSeries:
    ReadAttributes(adapter_, static_cast<CtSeriesDataRow&>(row));
    break;
  case DataRowTypeXRay3DCraniofacialSeries:
    ReadAttributes(adapter_, static_cast<XRay3DCraniofacialSeriesDataRow&>(row));
    break;
  case DataRowTypeCrSeries:
    ReadAttributes(adapter_, static_cast<CrSeriesDataRow&>(row));
    break;
  default:
    break;
  }
}

// Besides the common and type-specific attributes, this settles the sign of the Pixel Padding
// Value, which depends on Pixel Representation. That attribute belongs to the image, whose row is
// filled later, so it is read here into a local.
void DicomFileReader::ReadEquipment(EquipmentDataRow& row)
{
  ReadAttributes(adapter_, row);
  CodedNumberDataType<PixelRepresentation::Enum> representation;
  adapter_.GetValue(Id::PixelRepresentation, representation);
  // The table read above must come first, since the function corrects a number that is already
  // there. In an implicit-VR file with signed pixels, a padding of 63536 becomes -2000.
  ReadPixelTypedValue(adapter_, row.PixelPaddingValue, Id::PixelPaddingValue, ImplicitVr(),
                      representation.GetRawNumber() == 1);
  if (row.GetRowType() == DataRowTypeDxEquipment) {
    auto& dx = static_cast<DxEquipmentDataRow&>(row);
    ReadAttributes(adapter_, dx);
#if defined(VELOR_DICOM_FULL_FORM)
    // The private element is used only where the standard spacing is null, so a standard value is
    // not overwritten.
    if (dx.PixelSpacing.IsNull())
      adapter_.GetValue(Id::Solvex_PixelSpacing, dx.PixelSpacing);
#endif
  } else if (row.GetRowType() == DataRowTypeScEquipment) {
    ReadAttributes(adapter_, static_cast<ScEquipmentDataRow&>(row));
  }
}

// Reads what all instances share, settles the transfer syntax, and then hands over by row kind to
// ReadImage or ReadPresentationState. Any other kind is complete after the shared part.
bool DicomFileReader::ReadInstance(InstanceDataRow& row)
{
  ReadAttributes(adapter_, row);

  DicomFileMetaInformationDataType& meta = row.FileMetaInformation;
  ReadAttributes(adapter_, meta);
  // A bare data set: the meta values follow the instance, in implicit VR little endian.
  if (meta.MediaStorageSOPClassUID.IsNull() && meta.MediaStorageSOPInstanceUID.IsNull() &&
      meta.TransferSyntaxUID.IsNull()) {
    // The values are copied from the row, so the table read above has to have filled them. The
    // fill-in happens only when all three are null; a meta group with some of them is kept as it
    // is.
    meta.MediaStorageSOPClassUID = row.SOPClass;
    meta.MediaStorageSOPInstanceUID = row.SOPInstanceUID;
    meta.TransferSyntaxUID = TransferSyntax::ImplicitVRLittleEndian;
  }
  row.SourceFile.SetValue(adapter_.GetPath());
  // A syntax can still be null here only if another meta value was present, which means the file
  // has a meta group. Explicit VR Little Endian is then assumed for nativePixels_ alone, and the
  // row's own value stays null.
  const TransferSyntax::Enum syntax = meta.TransferSyntaxUID.IsNull()
                                          ? TransferSyntax::ExplicitVRLittleEndian
                                          : meta.TransferSyntaxUID.GetValue();
  // This must be set before ReadImage, because ReadImagePixel uses it to choose between the layout
  // named by Planar Configuration and that of an encapsulated stream.
  nativePixels_ = syntax == TransferSyntax::ImplicitVRLittleEndian ||
                  syntax == TransferSyntax::ExplicitVRLittleEndian ||
                  syntax == TransferSyntax::ExplicitVRBigEndian;

  if (row.IsKind(DataRowKindImage))
    return ReadImage(static_cast<ImageDataRow&>(row));
  if (row.IsKind(DataRowKindPresentationState))
    return ReadPresentationState(static_cast<PresentationStateDataRow&>(row));
  return true;
}

// Reads the parts every image has, in the order icon, main pixels, then the attributes of the
// concrete image type. Frame numbers are checked between the two pixel reads, so ReadImagePixel
// gets a range that exists according to Number of Frames.
bool DicomFileReader::ReadImage(ImageDataRow& row)
{
  ReadAttributes(adapter_, row);
  if (!ReadReferencedImages(adapter_, Id::SourceImageSequence, row.SourceImageSequence, nullptr))
    return false;

  // The icon, from the first item of its sequence, only when asked for.
  if ((flags_ & (FillFlag::IconAsBlock | FillFlag::IconAndFrame)) != 0) {
    DicomDataElementPtr icon = adapter_.GetItem(Id::IconImageSequence, nullptr, 0);
    // A file without an icon is no error. An icon that is there but cannot be read fails the whole
    // image.
    if (icon && !ReadImagePixel(row.IconImage, icon.get(), true, 0, 1))
      return false;
  }

  // Number of Frames is absent from single-frame images, so a null becomes 1 and is written back
  // to the row.
  if (row.NumberOfFrames.IsNull())
    row.NumberOfFrames.SetValue(1);
  const int32_t frames = row.NumberOfFrames.GetValue();
  // The sign is tested before the cast below, which would turn -1 into 4294967295 and let nearly
  // any first frame through. Frame numbers start at zero, so with 10 frames the values 0 to 9 pass
  // and 10 is refused.
  if (frames <= 0)
    return Refuse({StatusCode::Malformed, "the Number of Frames is not positive"});
  if (firstFrame_ >= static_cast<uint32_t>(frames))
    return Refuse({StatusCode::Unsupported, "the frame asked for is past the last frame"});
  if (!ReadImagePixel(row.ImagePixel, nullptr, false, firstFrame_, static_cast<uint32_t>(frames)))
    return false;
  return ReadImageKind(row);
}

// Fills one pixel group, either the image's own at the top level or the icon's inside its item.
// The flags choose how the pixels arrive: as one raw block in PixelData, as separate frames in
// Frames, or not at all, in which case only the attributes are read.
bool DicomFileReader::ReadImagePixel(ImagePixelDataType& group, Element* parent, bool icon,
                                     uint32_t firstFrame, uint32_t frameCount)
{
  ReadAttributes(adapter_, group, parent);
  const bool signedPixels = group.PixelRepresentation.GetRawNumber() == 1;
  // The sign of the pixels is known only after the table read above, so the smallest and largest
  // values are corrected here and not by the table. 0xFFFF becomes -1 for signed pixels in an
  // implicit-VR file and stays 65535 for unsigned ones.
  ReadPixelTypedValue(adapter_, group.SmallestImagePixelValue, Id::SmallestImagePixelValue,
                      ImplicitVr(), signedPixels, parent);
  ReadPixelTypedValue(adapter_, group.LargestImagePixelValue, Id::LargestImagePixelValue,
                      ImplicitVr(), signedPixels, parent);

  const uint32_t blockFlag = icon ? FillFlag::IconAsBlock : FillFlag::PixelsAsBlock;
  // The icon follows its own flag, but it also becomes a block when the main pixels do. The block
  // route is tested first, so it wins when frame flags are set as well.
  if ((flags_ & blockFlag) != 0 || (icon && (flags_ & FillFlag::PixelsAsBlock) != 0)) {
    if (group.Rows.IsNull() || group.Columns.IsNull() || group.BitsAllocated.IsNull() ||
        group.PhotometricInterpretation.IsNull())
      return Refuse(kNoImageSize);
    const int32_t values =
        PhotometricInterpretationValuesPerPixel(group.PhotometricInterpretation.GetValue());
    // Negative attributes are raised to zero, so they cannot turn into huge unsigned factors. One
    // value per pixel at 16 bits with 1000 columns and 800 rows gives 1 * 2 * 1000 * 800 =
    // 1,600,000 bytes.
    const uint64_t size = static_cast<uint64_t>(std::max(values, 0)) *
                          static_cast<uint32_t>(std::max(group.BitsAllocated.GetValue(), 0) / 8) *
                          static_cast<uint32_t>(std::max(group.Columns.GetValue(), 0)) *
                          static_cast<uint32_t>(std::max(group.Rows.GetValue(), 0));
    if (size > UINT32_MAX)
      return Refuse(kFrameTooLarge);
    adapter_.GetFrameBytes(Id::PixelData, group.PixelData, icon ? 0 : firstFrame,
                           static_cast<uint32_t>(size), parent);
  } else if (icon || (flags_ & (FillFlag::IconAndFrame | FillFlag::Frame | FillFlag::AllFrames))) {
    if (group.Rows.IsNull() || group.Columns.IsNull() || group.BitsAllocated.IsNull())
      return Refuse(kNoImageSize);
    const int32_t bits = group.BitsAllocated.GetValue();
    // The step and size below count whole bytes, so 8, 16 and 32 pass, while 1 and 12 are refused.
    if (bits <= 0 || bits % 8 != 0)
      return Refuse({StatusCode::Unsupported, "the Bits Allocated is not a whole number of bytes"});
    if (group.Rows.GetValue() <= 0 || group.Columns.GetValue() <= 0)
      return Refuse({StatusCode::Malformed, "the Rows or Columns is not positive"});
    // A missing Samples per Pixel means one sample, and the 1 is written back so that the row
    // agrees with the frames.
    if (group.SamplesPerPixel.IsNull())
      group.SamplesPerPixel.SetValue(1);
    const int32_t samples = group.SamplesPerPixel.GetValue();
    if (samples <= 0)
      return Refuse({StatusCode::Malformed, "the Samples per Pixel is not positive"});
    // With several samples the layout cannot be told from the size, since interleaved and planar
    // data are equally long. One sample has no layout to choose, so the attribute may be missing
    // there.
    if (samples > 1 && group.PlanarConfiguration.IsNull())
      return Refuse({StatusCode::Malformed, "a colour image without a Planar Configuration"});
    // Uncompressed 4:2:2 data holds two samples a pixel (two lumas share one chroma pair), not
    // the three that a frame of this container holds.
    if (nativePixels_ && samples == 3 && !group.PhotometricInterpretation.IsNull() &&
        PhotometricInterpretationValuesPerPixel(group.PhotometricInterpretation.GetValue()) == 2)
      return Refuse({StatusCode::Unsupported,
                     "uncompressed YBR_FULL_422 or YBR_PARTIAL_422 pixel data is not read"});
    const uint32_t bytes = static_cast<uint32_t>(bits / 8);
    const uint32_t rows = static_cast<uint32_t>(group.Rows.GetValue());
    const uint32_t columns = static_cast<uint32_t>(group.Columns.GetValue());
    FrameContainerDataType& frames = group.Frames;
    // The frames start out described as planar and uncompressed. The interleaved case below
    // adjusts the step and the layout, and ReadFrames sets the compressed mark once it has seen
    // the element.
    frames.Height.SetValue(rows);
    frames.Width.SetValue(columns);
    frames.LineStep.SetValue(static_cast<int32_t>(bytes * columns));
    frames.BitsAllocated.SetValue(static_cast<uint32_t>(bits));
    // Without Bits Stored every allocated bit is taken as used, so 16 allocated gives 16 stored.
    frames.BitsStored.SetValue(group.BitsStored.IsNull()
                                   ? static_cast<uint32_t>(bits)
                                   : static_cast<uint32_t>(group.BitsStored.GetValue()));
    frames.SamplesPerPixel.SetValue(static_cast<uint32_t>(samples));
    frames.Interlacing.SetValue(Interlacing::Planar);
    frames.Compressed.SetValue(false);
    frames.Signed.SetValue(!group.PixelRepresentation.IsNull() &&
                           group.PixelRepresentation.GetRawNumber() == 1);
    // An encapsulated frame is one stream whatever Planar Configuration says: the stream has its
    // own layout, and the decoder delivers the layout asked for.
    if (samples > 1 && (!nativePixels_ || group.PlanarConfiguration.GetRawNumber() == 0)) {
      // An interleaved row holds all samples of its pixels, a planar row just one. For 640 columns
      // of three 8-bit samples the step is 1920 bytes interleaved and 640 planar.
      frames.LineStep.SetValue(frames.LineStep.GetValue() * samples);
      frames.Interlacing.SetValue(Interlacing::Interleaved);
    }
    // The widening to 64 bits comes before the first multiplication, so the product is compared
    // with the limit before it could wrap at 32 bits. 4096 by 4096 pixels of one 16-bit sample
    // make 33,554,432 bytes.
    const uint64_t frameSize = uint64_t{bytes} * rows * columns * static_cast<uint32_t>(samples);
    if (frameSize > UINT32_MAX)
      return Refuse(kFrameTooLarge);
    // By default a single frame is read, the one asked for. An icon has its one frame at 0, and
    // AllFrames starts from 0 whatever first frame was given, so only then does frameCount matter.
    uint32_t first = firstFrame;
    uint32_t count = 1;
    if (icon) {
      first = 0;
    } else if ((flags_ & FillFlag::AllFrames) != 0) {
      first = 0;
      count = frameCount;
    }
    if (!ReadFrames(group, parent, first, count, static_cast<uint32_t>(frameSize)))
      return false;
  }
  // An icon stops here, so its lookup tables and windows are not read.
  if (icon)
    return true;
  return ReadLuts(group, parent, true);
}

// Puts the given range of frames into the group's container, one buffer per frame or one per
// plane. The caller must have set the container's attributes, since the layout and the sample
// count are taken from them. On failure the container is emptied and the reason recorded.
bool DicomFileReader::ReadFrames(ImagePixelDataType& group, Element* parent, uint32_t firstFrame,
                                 uint32_t frameCount, uint32_t frameSize)
{
  FrameContainerDataType& frames = group.Frames;
  // Clear drops the attributes too: keep them across it.
  FrameContainerDataType attributes;
  attributes.Height = frames.Height;
  attributes.Width = frames.Width;
  attributes.LineStep = frames.LineStep;
  attributes.BitsAllocated = frames.BitsAllocated;
  attributes.BitsStored = frames.BitsStored;
  attributes.SamplesPerPixel = frames.SamplesPerPixel;
  attributes.Interlacing = frames.Interlacing;
  attributes.Compressed = frames.Compressed;
  attributes.Signed = frames.Signed;
  // Assigning the bare attributes drops the frames of an earlier read while keeping the
  // description that ReadImagePixel just made.
  frames = attributes;
  frames.SetLoaded(false);

  // This tells two cases apart in the loop: an image without Pixel Data still gets its frame
  // entries, without planes, while an element that is there must deliver bytes.
  const bool hasPixelData = adapter_.HasElement(Id::PixelData, parent);
  const uint32_t samples = frames.SamplesPerPixel.GetValue();
  // Interleaved samples stay together in plane 0, and so does a single-sample image. Only planar
  // colour is split.
  const bool onePlane = samples <= 1 || frames.Interlacing.GetValue() == Interlacing::Interleaved;
  for (uint32_t n = firstFrame; n < firstFrame + frameCount; ++n) {
    // Frames are added under their number in the file, so reading just frame 5 yields an entry
    // numbered 5, not 0.
    FrameContainerDataType::Frame* frame = frames.AddFrame(n);
    if (frame == nullptr) {
      frames.Clear();
      return Refuse({StatusCode::OutOfMemory, "no memory for a frame"});
    }
    if (!hasPixelData)
      continue;
    PointerDataType bytes;
    bool notLocated = false;
    adapter_.GetFrameBytes(Id::PixelData, bytes, n, frameSize, parent, &notLocated);
    // A Pixel Data element that gives no bytes for the frame (short, damaged, or fragments that
    // do not make the frame) fails the read rather than leaving a frame without pixels.
    if (bytes.IsNull() || bytes.GetSize() == 0) {
      frames.Clear();
      // The adapter sets notLocated when it could not tell where the frame lies among the
      // fragments. That is reported as malformed, and other empty results as truncated.
      if (notLocated)
        return Refuse({StatusCode::Malformed, "the offset table or the stream markers of the "
                                              "Pixel Data fragments do not make the frames "
                                              "announced"});
      return Refuse({StatusCode::Truncated, "the Pixel Data holds no bytes for the frame"});
    }
    if (onePlane) {
      // The buffer moves to the frame without a copy. The local must give up ownership first, or
      // it would free the bytes at the end of this pass while the frame still points to them.
      bytes.SetOwnsData(false);
      frame->SetPlane(bytes.GetData(), bytes.GetSize(), 0, true);
      continue;
    }
    // Planes lie one after another at equal length. A frame of 921,600 bytes with three samples
    // has planes of 307,200 bytes, and plane 2 starts at offset 614,400.
    const uint32_t planeSize = bytes.GetSize() / samples;
    for (uint32_t plane = 0; plane < samples; ++plane) {
      auto* copy = new (std::nothrow) uint8_t[planeSize == 0 ? 1 : planeSize];
      if (copy == nullptr) {
        frames.Clear();
        return Refuse({StatusCode::OutOfMemory, "no memory for a frame's plane"});
      }
      // Each plane gets a buffer of its own that the frame takes over, while the combined buffer
      // stays with the local and goes away with it. The offset is computed in 64 bits so that it
      // cannot wrap.
      std::memcpy(copy, bytes.GetData() + uint64_t{plane} * planeSize, planeSize);
      frame->SetPlane(copy, planeSize, plane, true);
    }
  }
  frames.SetLoaded(frames.GetFrameCount() > 0);
  DicomDataElementPtr pixelData = adapter_.GetElement(Id::PixelData, parent, 0);
  // Whether the data is encoded is asked of the element itself. Without Pixel Data the pointer is
  // empty and the frames count as uncompressed.
  frames.Compressed.SetValue(pixelData && adapter_.IsEncodedPixelData(pixelData.get()));
  return true;
}

// Reads one lookup table from a descriptor of three numbers (entries, first mapped value, bits)
// and a data element. The ids are parameters because the palettes use their own. An incomplete
// descriptor leaves the table not present and still returns true, so callers must test the table
// and not the result.
bool DicomFileReader::ReadLut(LUTDataType& lut, Element* item, int32_t descriptorId, int32_t dataId,
                              int32_t pixelRepresentation)
{
  lut.Clear();
  lut.SetPresent(false);
  MultiCodedStringDataType<NumberDataType<int>, unsigned> descriptor;
  adapter_.GetValue(descriptorId, descriptor, item);
  const auto& entries = descriptor.GetValueAt(0);
  const auto& first = descriptor.GetValueAt(1);
  const auto& bits = descriptor.GetValueAt(2);
  if (entries.IsNull() || first.IsNull() || bits.IsNull())
    return true;
  // The fields below are derived from the descriptor. 256 entries at 8 bits give 8 allocated and
  // high bit 7; 4096 entries at 12 bits give 16 allocated, 12 stored and high bit 11.
  lut.SetDescriptor(static_cast<uint16_t>(entries.GetValue()), first.GetValue(), bits.GetValue());
  // The count is 16 bits wide, and DICOM writes 65536 entries as 0, so the number goes through a
  // helper instead of being stored directly.
  lut.NumberOfEntries.SetValue(
      LUTDataType::EntryCountFromDescriptor(static_cast<uint16_t>(entries.GetValue())));
  lut.FirstMappedValue.SetValue(first.GetValue());
  lut.BitsAllocated.SetValue(bits.GetValue() < 9 ? 8 : 16);
  lut.BitsStored.SetValue(bits.GetValue());
  lut.HighBit.SetValue(bits.GetValue() - 1);
  lut.PixelRepresentation.FromNumber(pixelRepresentation);
  adapter_.GetValue(dataId, lut.LUTData, item);
  // Entries of 8 bits may come one to a word or two to a word, and the size tells which. For 256
  // entries, 512 bytes of word data are narrowed to one byte each, while 256 bytes are already
  // packed and stay as they are.
  if (lut.LUTData.IsWordData() && lut.BitsAllocated.GetValue() <= 8 &&
      uint64_t{lut.LUTData.GetSize()} >= 2 * uint64_t(lut.NumberOfEntries.GetValue()))
    lut.NarrowWordData();
  lut.SetPresent(true);
  return true;
}

// Reads the modality table, the VOI tables and windows, and the palettes of a pixel group. With
// main false, only the palettes are read. PixelRepresentation must already be in the group, as it
// is handed on to the tables; a null counts as 0, unsigned.
bool DicomFileReader::ReadLuts(ImagePixelDataType& group, Element* parent, bool main)
{
  const int32_t pixelRepresentation =
      group.PixelRepresentation.IsNull() ? 0 : group.PixelRepresentation.GetRawNumber();
  if (main) {
    ModalityLUTDataType& modality = group.ModalityLUT;
    DicomDataElementPtr item = adapter_.GetItem(Id::ModalityLUTSequence, parent, 0);
    // Clearing happens even without an item, so no table from an earlier read remains. The rescale
    // values below are read whether or not there is a table.
    modality.LUT.Clear();
    if (item) {
      ReadLut(modality.LUT, item.get(), Id::LUTDescriptor, Id::LUTData, pixelRepresentation);
      adapter_.GetValue(Id::LUTExplanation, modality.LUT.Explanation, item.get());
      adapter_.GetValue(Id::ModalityLUTType, modality.LUT.LUTType, item.get());
    }
    adapter_.GetValue(Id::RescaleIntercept, modality.Rescale.Intercept, parent);
    adapter_.GetValue(Id::RescaleSlope, modality.Rescale.Slope, parent);
    adapter_.GetValue(Id::RescaleType, modality.Rescale.RescaleType, parent);

    VOILUTDataType& voi = group.VOILUT;
    const bool read = adapter_.GetSequence(
        Id::VOILUTSequence, voi.LUTs, parent,
        [this, pixelRepresentation](Adapter& a, Element* lutItem, LUTDataType& lut) {
          // The result is not needed, because ReadLut returns true on every path. A table with an
          // incomplete descriptor stays in the list, marked not present.
          ReadLut(lut, lutItem, Id::LUTDescriptor, Id::LUTData, pixelRepresentation);
          a.GetValue(Id::LUTExplanation, lut.Explanation, lutItem);
          a.GetValue(Id::ModalityLUTType, lut.LUTType, lutItem);
          return true;
        });
    if (!read)
      return false;
    ReadWindows(adapter_, voi.Windows, parent);
    adapter_.GetValue(Id::VOILUTFunction, voi.VOILUTFunction, parent);
  }
  LUTDataType red;
  LUTDataType green;
  LUTDataType blue;
  // The palettes are not in a sequence: their descriptor and data elements lie directly in the
  // pixel group, so the parent itself is passed as the item.
  ReadLut(red, parent, Id::RedPaletteColorLookupTableDescriptor, Id::RedPaletteColorLookupTableData,
          pixelRepresentation);
  ReadLut(green, parent, Id::GreenPaletteColorLookupTableDescriptor,
          Id::GreenPaletteColorLookupTableData, pixelRepresentation);
  ReadLut(blue, parent, Id::BluePaletteColorLookupTableDescriptor,
          Id::BluePaletteColorLookupTableData, pixelRepresentation);
  group.PaletteColorLUTs.Clear();
  // A colour needs all three tables, so the palette is stored whole or left empty. A file with
  // only red and green gets none.
  if (!red.IsNull() && !green.IsNull() && !blue.IsNull()) {
    group.PaletteColorLUTs[PaletteColor::Red] = red;
    group.PaletteColorLUTs[PaletteColor::Green] = green;
    group.PaletteColorLUTs[PaletteColor::Blue] = blue;
    group.PaletteColorLUTs.SetPresent(true);
  }
  return true;
}

// Adds what belongs to the concrete image type. ReadImage has already read the common attributes
// and the pixels, so the cases deal only with their own tables and sequences. Types without a case
// are complete as they are.
bool DicomFileReader::ReadImageKind(ImageDataRow& row)
{
  switch (row.GetRowType()) {
  case DataRowTypeDxImage:
  case DataRowTypeIoImage: {
    // Intraoral images pass through the DX part first and then read their own table and teeth
    // further down, hence the shared case.
    auto& dx = static_cast<DxImageDataRow&>(row);
    ReadAttributes(adapter_, dx);
    if (!ReadAnatomicRegion(adapter_, dx.AnatomicRegionSequence, nullptr))
      return false;
    ReadTubeCurrentFallback(adapter_, dx.XRayTubeCurrentInuA);
    // The private attribute holds fractions and is preferred. Where it is null, the two whole
    // numbers of the standard attribute are taken with half added, so 512 becomes 512.5. A missing
    // one of the pair is left null.
    if (dx.Solvex_PositionOfIsocenterProjection.IsNull()) {
      MultiCodedStringDataType<NumberDataType<int>, unsigned> standard;
      adapter_.GetValue(Id::PositionOfIsocenterProjection, standard);
      for (unsigned index = 0; index < 2; ++index) {
        const auto& value = standard.GetValueAt(index);
        if (!value.IsNull())
          dx.Solvex_PositionOfIsocenterProjection[index].SetValue(value.GetValue() + 0.5);
      }
      // Presence is marked only if at least one number was filled in, so an absent attribute does
      // not turn into an empty one that counts as present.
      if (!dx.Solvex_PositionOfIsocenterProjection.IsNull())
        dx.Solvex_PositionOfIsocenterProjection.SetPresent(true);
    }
    if (row.GetRowType() == DataRowTypeIoImage) {
      auto& io = static_cast<IoImageDataRow&>(row);
      ReadAttributes(adapter_, io);
      if (!ReadPrimaryAnatomicStructures(adapter_, io.PrimaryAnatomicStructureSequence, nullptr))
        return false;
    }
    return true;
  }
  case DataRowTypeCtImage: {
    auto& ct = static_cast<CtImageDataRow&>(row);
    ReadAttributes(adapter_, ct);
    if (!ReadAnatomicRegion(adapter_, ct.AnatomicRegionSequence, nullptr) ||
        !ReadPrimaryAnatomicStructures(adapter_, ct.PrimaryAnatomicStructureSequence, nullptr))
      return false;
    ReadTubeCurrentFallback(adapter_, ct.XRayTubeCurrentInuA);
    return true;
  }
  case DataRowTypeScImage: {
    ReadAttributes(adapter_, static_cast<ScImageDataRow&>(row));
    return true;
  }
  case DataRowTypeVlImage: {
    // This type has no table read of its own: beyond the common image attributes only its two
    // sequences are fetched. The second is skipped when the first fails.
    auto& vl = static_cast<VlImageDataRow&>(row);
    return ReadAnatomicRegion(adapter_, vl.AnatomicRegionSequence, nullptr) &&
           ReadPrimaryAnatomicStructures(adapter_, vl.PrimaryAnatomicStructureSequence, nullptr);
  }
  case DataRowTypeCrImage: {
    auto& cr = static_cast<CrImageDataRow&>(row);
    ReadAttributes(adapter_, cr);
    if (!ReadAnatomicRegion(adapter_, cr.AnatomicRegionSequence, nullptr) ||
        !ReadPrimaryAnatomicStructures(adapter_, cr.PrimaryAnatomicStructureSequence, nullptr))
      return false;
    ReadTubeCurrentFallback(adapter_, cr.XRayTubeCurrentInuA);
#if defined(VELOR_DICOM_FULL_FORM)
    // As for DX equipment, the private spacing only fills a gap left by the standard one.
    if (cr.PixelSpacing.IsNull())
      adapter_.GetValue(Id::Solvex_PixelSpacing, cr.PixelSpacing);
#endif
    return true;
  }
  case DataRowTypeXRay3DCraniofacialImage:
    return ReadXRay3DImage(static_cast<XRay3DCraniofacialImageDataRow&>(row));
  default:
    return true;
  }
}

// Reads the common attributes and, for the grayscale type only, the references and the custom
// data. Other presentation states end after the table.
bool DicomFileReader::ReadPresentationState(PresentationStateDataRow& row)
{
  ReadAttributes(adapter_, row);
  if (row.GetRowType() != DataRowTypeGrayscalePresentationState)
    return true;
  auto& grayscale = static_cast<GrayscalePresentationStateDataRow&>(row);
  const bool read = adapter_.GetSequence(
      Id::ReferencedSeriesSequence, grayscale.ReferencedSeriesSequence, nullptr,
      [](Adapter& a, Element* item, SeriesReferenceDataType& reference) {
        a.GetValue(Id::SeriesInstanceUID, reference.SeriesInstanceUID, item);
        // The images are nested in the series item, so the item is passed as parent. A failure in
        // the inner list makes the outer sequence fail too.
        return ReadReferencedImages(a, Id::ReferencedImageSequence,
                                    reference.ReferencedImageSequence, item);
      });
  // The custom data is read only if the references were.
  return read && ReadCustomData(adapter_, grayscale.Solvex_CustomDataSequence);
}

namespace {

// A functional group's first item into a single-item value; the group is present when the item
// exists.
template <typename Group, typename ReadItem>
bool ReadGroupItem(Adapter& adapter, int32_t sequenceId, SingleSequenceItemDataType<Group>& group,
                   Element* parent, ReadItem readItem)
{
  // Resetting first means a missing sequence leaves the group absent, which is a valid outcome and
  // returns true. Only a reader that returns false makes this fail, and then the partly filled
  // group is cleared.
  group.Clear();
  group.SetPresent(false);
  DicomDataElementPtr item = adapter.GetItem(sequenceId, parent, 0);
  if (!item)
    return true;
  if (!readItem(adapter, item.get(), group.GetItem())) {
    group.Clear();
    return false;
  }
  group.SetPresent(true);
  // Some groups keep a presence mark of their own inside the item. The requires test sets it where
  // the type has that method and compiles to nothing where it does not.
  if constexpr (requires { group.GetItem().SetGroupPresent(true); })
    group.GetItem().SetGroupPresent(true);
  return true;
}

// Returns the result of its single get, so here a failing get fails the group, unlike in the code
// readers above.
bool ReadPlanePosition(Adapter& a, Element* item, PlanePositionDataType& group)
{
  return a.GetValue(Id::ImagePositionPatient, group.ImagePositionPatient, item);
}

bool ReadPlaneOrientation(Adapter& a, Element* item, PlaneOrientationDataType& group)
{
  return a.GetValue(Id::ImageOrientationPatient, group.ImageOrientationPatient, item);
}

// Reads one set of functional groups, either the shared one or that of a frame. Position and
// orientation may stand in both. Frame content is read only for a frame, and the pixel measures,
// anatomy, rescale, windows and frame type only for the shared set. The reads are chained with &&,
// so the first failure skips the rest.
bool ReadFunctionalGroups(Adapter& a, Element* item,
                          XRay3DCraniofacialFunctionalGroupsDataType& set, bool shared)
{
  set.Clear();
  set.SetShared(shared);
  bool read =
      ReadGroupItem(a, Id::PlanePositionSequence, set.PlanePosition, item, ReadPlanePosition) &&
      ReadGroupItem(a, Id::PlaneOrientationSequence, set.PlaneOrientation, item,
                    ReadPlaneOrientation);
  if (!shared) {
    read = read && ReadGroupItem(a, Id::FrameContentSequence, set.FrameContent, item,
                                 [](Adapter& r, Element* i, FrameContentDataType& g) {
                                   return r.GetValue(Id::FrameComments, g.FrameComments, i);
                                 });
    // The set counts as present only when all its groups were read, where a group that is simply
    // absent counts as read.
    set.SetPresent(read);
    return read;
  }
  read = read &&
         ReadGroupItem(a, Id::PixelMeasuresSequence, set.PixelMeasures, item,
                       [](Adapter& r, Element* i, PixelMeasuresDataType& g) {
                         r.GetValue(Id::PixelSpacing, g.PixelSpacing, i);
                         return r.GetValue(Id::SliceThickness, g.SliceThickness, i);
                       }) &&
         ReadGroupItem(a, Id::FrameAnatomySequence, set.FrameAnatomy, item,
                       [](Adapter& r, Element* i, FrameAnatomyDataType& g) {
                         r.GetValue(Id::FrameLaterality, g.FrameLaterality, i);
                         // The anatomy inside a functional group has the same layout as at the top
                         // level of an image, so the same functions serve here with the item as
                         // parent.
                         return ReadAnatomicRegion(r, g.AnatomicRegionSequence, i) &&
                                ReadPrimaryAnatomicStructures(r, g.PrimaryAnatomicStructureSequence,
                                                              i);
                       }) &&
         ReadGroupItem(a, Id::PixelValueTransformationSequence, set.PixelValueTransformation, item,
                       [](Adapter& r, Element* i, RescaleDataType& g) {
                         r.GetValue(Id::RescaleSlope, g.Slope, i);
                         r.GetValue(Id::RescaleIntercept, g.Intercept, i);
                         return r.GetValue(Id::RescaleType, g.RescaleType, i);
                       }) &&
         ReadGroupItem(a, Id::FrameVOILUTSequence, set.FrameVOILUT, item,
                       [](Adapter& r, Element* i, FrameVOILUTDataType& g) {
                         ReadWindows(r, g.Windows, i);
                         return r.GetValue(Id::VOILUTFunction, g.VOILUTFunction, i);
                       }) &&
         ReadGroupItem(a, Id::XRay3DFrameTypeSequence, set.XRay3DFrameType, item,
                       [](Adapter& r, Element* i, XRay3DFrameTypeDataType& g) {
                         r.GetValue(Id::FrameType, g.FrameType, i);
                         r.GetValue(Id::PixelPresentation, g.PixelPresentation, i);
                         r.GetValue(Id::VolumetricProperties, g.VolumetricProperties, i);
                         r.GetValue(Id::VolumeBasedCalculationTechnique,
                                    g.VolumeBasedCalculationTechnique, i);
                         return r.GetValue(Id::ReconstructionIndex, g.ReconstructionIndex, i);
                       });
  set.SetPresent(read);
  return read;
}

// Gives the table read the argument order and the bool that GetSequence expects from an item
// reader. The parent here is the sequence item itself.
bool ReadAcquisition(Adapter& adapter, Element* parent, XRay3DCraniofacialAcquisitionDataType& row)
{
  ReadAttributes(adapter, row, parent);
  return true;
}

// The same adaptation for reconstruction items, and it cannot fail either.
bool ReadReconstruction(Adapter& adapter, Element* parent, XRay3DReconstructionDataType& row)
{
  ReadAttributes(adapter, row, parent);
  return true;
}

} // namespace

// Reads the reconstructions, the shared groups, the groups per frame and the acquisitions, and
// stops at the first that fails. The row is reached through ReadImageKind, so its pixels and
// common attributes are already in place.
bool DicomFileReader::ReadXRay3DImage(XRay3DCraniofacialImageDataRow& row)
{
  ReadAttributes(adapter_, row);
  if (!adapter_.GetSequence(Id::XRay3DReconstructionSequence, row.XRay3DReconstructionSequence,
                            nullptr, ReadReconstruction))
    return false;

  auto& shared = row.SharedFunctionalGroupsSequence;
  // The shared set is reset by hand because it is a single item fetched with GetItem, not a list
  // that GetSequence fills. A file without it leaves the set absent and reading goes on.
  shared.Clear();
  shared.SetPresent(false);
  if (DicomDataElementPtr item = adapter_.GetItem(Id::SharedFunctionalGroupsSequence, nullptr, 0)) {
    if (!ReadFunctionalGroups(adapter_, item.get(), shared.GetItem(), true)) {
      shared.Clear();
      return false;
    }
    shared.SetPresent(true);
  }
  if (!adapter_.GetSequence(
          Id::PerFrameFunctionalGroupsSequence, row.PerFrameFunctionalGroupsSequence, nullptr,
          [](Adapter& a, Element* item, XRay3DCraniofacialFunctionalGroupsDataType& set) {
            // The false marks the set as belonging to one frame, which limits what is read from
            // the item.
            return ReadFunctionalGroups(a, item, set, false);
          }))
    return false;
  if (!adapter_.GetSequence(Id::XRay3DAcquisitionSequence, row.XRay3DAcquisitionSequence, nullptr,
                            ReadAcquisition))
    return false;
  // The shared set's pixel value transformation is the image's rescale.
  if (!shared.IsNull() && shared.GetItem().PixelMeasures.IsPresent())
    row.ImagePixel.ModalityLUT.Rescale = shared.GetItem().PixelValueTransformation.GetItem();
  return true;
}

namespace {

// Whether the flat decoder would give a group's frames back unchanged: one sample, rows of a
// length that the (top-down) row alignment divides.
bool FramesAreDecodedAlready(const ImagePixelDataType& group, int32_t rowAlignment)
{
  const FrameContainerDataType& frames = group.Frames;
  // Nothing to decode counts as decoded, so an image without an icon can still skip the decoder.
  if (frames.GetFrames().empty())
    return true;
  if (frames.SamplesPerPixel.GetValue() != 1 || rowAlignment <= 0)
    return false;
  // With an alignment of 4, a 16-bit row of 1000 pixels takes 2000 bytes and passes, while an
  // 8-bit row of 1001 pixels leaves a remainder of 1 and needs the decoder to pad it.
  return frames.LineStep.GetValue() > 0 && frames.LineStep.GetValue() % rowAlignment == 0;
}

} // namespace

// Turns the stored frames into the row alignment and layout given to Fill. It does nothing for
// rows that are not images or without the Decode flag. The transfer syntax must be in the row
// itself: the explicit default that ReadInstance assumes for a null one is not used here.
bool DicomFileReader::Decode(InstanceDataRow& row)
{
  if (!row.IsKind(DataRowKindImage) || (flags_ & FillFlag::Decode) == 0)
    return true;
  auto& image = static_cast<ImageDataRow&>(row);
  if (image.FileMetaInformation.TransferSyntaxUID.IsNull())
    return Refuse({StatusCode::Malformed, "no transfer syntax to decode the pixel data by"});
  // Native single-sample frames already lie as the flat decoder would lay them out: its copy of
  // every frame is left out (the data source's road, where it costs as much as the whole read).
  const TransferSyntax::Enum code = image.FileMetaInformation.TransferSyntaxUID.GetValue();
  const bool native = code == TransferSyntax::ImplicitVRLittleEndian ||
                      code == TransferSyntax::ExplicitVRLittleEndian ||
                      code == TransferSyntax::ExplicitVRBigEndian;
  // Returning here skips the decoder for the image and the icon together, so both have to qualify.
  // One icon row of the wrong length sends both through the decoder.
  if (native && interleave_ == Interlacing::Planar &&
      FramesAreDecodedAlready(image.ImagePixel, rowAlignment_) &&
      FramesAreDecodedAlready(image.IconImage, rowAlignment_)) {
    // The decoder is not run on this path, so the stored bits are dealt with here, for the image's
    // frames and the icon's alike.
    velor::dataadapters::KeepStoredBits(image.ImagePixel.Frames);
    velor::dataadapters::KeepStoredBits(image.IconImage.Frames);
    return true;
  }
  // The back ends deliver native frames in machine order (big-endian words are swapped as they
  // are read), and the flat decoder takes them as they are.
  std::unique_ptr<DataTransformerModule::DataTransformerDecoder> decoder =
      DataTransformerModule::CreateDataTransformerDecoder(&image, rowAlignment_, interleave_);
  if (!decoder)
    return Refuse({StatusCode::Unsupported, "no decoder for the transfer syntax"});
  // The decoder's own reason is passed on when it has one, and the general text is used only when
  // it gives none.
  if (!decoder->DecodeImage(&image))
    return Refuse(decoder->GetRefusal().IsOk()
                      ? Status{StatusCode::Malformed, "the pixel data cannot be decoded"}
                      : decoder->GetRefusal());
  // The row describes the samples delivered: planes or pixels as asked for.
  ImagePixelDataType& pixel = image.ImagePixel;
  // Planar Configuration was read from the file, but the decoder may have changed the layout. It
  // is rewritten from the frames, and only for several samples, since one sample has no layout to
  // describe.
  if (pixel.Frames.SamplesPerPixel.GetValue() > 1 && pixel.Frames.GetFrameCount() > 0)
    pixel.PlanarConfiguration.FromNumber(pixel.Frames.Interlacing.GetValue() == Interlacing::Planar
                                             ? PlanarConfiguration::ColorByPlane
                                             : PlanarConfiguration::ColorByPixel);
  return true;
}

} // namespace velor::dicom::reading
