/*
 * Turns the rows of one DICOM instance (patient, study, series, equipment, instance) into data
 * elements through adapter_. WriteModules runs those parts in order, and the instance part
 * branches into an image or a presentation state. Row tables supply the plain attributes through
 * WriteAttributes, while sequences, codes, lookup tables, pixels and private elements have code of
 * their own. Within an image the order matters: the pixel data fills compression_, the lossy
 * compression attributes are derived from it, and the image kind comes last because it may remove
 * root elements written earlier. Texts pass through PutCheckedText, which records in textLost_
 * when the character set cannot hold them.
 */
#include "foundations/dicom/writing/DicomFileWriter.h"

#include "foundations/adapterbase/transformers/DataTransformerEncoderFlat.h"
#include "foundations/adapterbase/transformers/PixelFrameLayout.h"
#include "foundations/datamodule/blocks/BlockAttributes.inc"
#include "foundations/datamodule/dataset/CrImageDataRow.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/CtImageDataRow.h"
#include "foundations/datamodule/dataset/CtSeriesDataRow.h"
#include "foundations/datamodule/dataset/DataError.h"
#include "foundations/datamodule/dataset/DxEquipmentDataRow.h"
#include "foundations/datamodule/dataset/DxSeriesDataRow.h"
#include "foundations/datamodule/dataset/GrayscalePresentationStateDataRow.h"
#include "foundations/datamodule/dataset/IoImageDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PresentationStateDataRow.h"
#include "foundations/datamodule/dataset/RowAttributes.inc"
#include "foundations/datamodule/dataset/ScEquipmentDataRow.h"
#include "foundations/datamodule/dataset/ScImageDataRow.h"
#include "foundations/datamodule/dataset/StudyDataRow.h"
#include "foundations/datamodule/dataset/VlImageDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialImageDataRow.h"
#include "foundations/datamodule/dataset/XRay3DCraniofacialSeriesDataRow.h"
#include "foundations/dicom/reading/RowAttributeTables.h"
#include "foundations/dicom/writing/SnomedCtCodes.inc"
#include "foundations/dicom/writing/ValueFitting.h"
#include "foundations/dicomwire/dictionary/DicomAttributeId.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>

namespace velor::dicom::writing {
namespace {

namespace Id = VemraDental::DataModule::DataAdapterModule::DicomCodecModule::AttributeId;
using namespace VemraDental::DataModule;
using VemraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomDataElementPtr;
using AnatomicRegionItem = AnatomicElementDataType<AnatomicRegion>;
using ToothItem = AnatomicElementDataType<ToothNumber>;
using ModifierItem = CodeSequenceEnumeratedDataType<AnatomicModifier>;
using IntList = MultiCodedStringDataType<NumberDataType<int>, unsigned>;
using DoubleList = MultiCodedStringDataType<NumberDataType<double>, unsigned>;

// Set while a writer writes its modules: where a text that the file's character set cannot hold
// is recorded. The helpers below reach the writer only through the adapter they are given.
thread_local bool* tTextLost = nullptr;

// Whether the text value holds a character that the character sets cannot encode.
template <typename V>
bool LosesText(const V& value, const MultiCharSetDataType& characterSets)
{
  // The encoded result is thrown away: encoding is run only to see which error it reports.
  DataError error;
  // The value classes offer different encoding calls, so the compiler picks the one that V
  // supports: without a separator, with the separator for multi-valued texts, or entry by entry
  // for a list of person names, where null entries are skipped and the first loss ends the search.
  if constexpr (requires { value.GetEncodedValue(characterSets, &error); })
    value.GetEncodedValue(characterSets, &error);
  else if constexpr (requires { value.GetEncodedValue(characterSets, std::string(), &error); })
    value.GetEncodedValue(characterSets, std::string(DicomValueSeparator), &error);
  else if constexpr (std::is_same_v<V, CoreMultiDataType<PersonNameDataType, unsigned>>)
    for (const auto& entry : value.GetElements())
      if (!entry.second.IsNull() && LosesText(entry.second, characterSets))
        return true;
  // Only IncompatibleValue counts as lost text. An error of another kind is not reported as a
  // character set problem.
  return error.GetKind() == DataError::IncompatibleValue;
}

// The adapter's text put, noting a text the file's character set would lose. The value is
// fitted for its element first.
template <typename V>
bool PutCheckedText(Adapter& adapter, int32_t attributeId, const V& value,
                    Element* parent = nullptr)
{
  // Owns the adjusted copy when FitForElement makes one. The reference below may point into it, so
  // it has to live until the text is put.
  std::optional<V> fitted;
  const V& written =
      FitForElement(attributeId, value, adapter.GetCharacterSet(), fitted) ? *fitted : value;
  // The flag is sticky: once one text is lost, later ones are not test-encoded, which also keeps a
  // good text from resetting it. While the pointer is null, outside WriteModules, no check is
  // made. The check takes the fitted value, so it judges the text that is really written.
  if (tTextLost != nullptr && !*tTextLost && !written.IsNull())
    *tTextLost = LosesText(written, adapter.GetCharacterSet());
  // A lost character does not stop the write. The text is put all the same, and the loss shows
  // only in the flag.
  return adapter.PutText(attributeId, written, parent);
}

// Values written as a list of texts or names: they need the file's character set as much as
// the single texts do.
template <typename V>
inline constexpr bool kIsTextList =
    std::is_same_v<V, CoreMultiDataType<PersonNameDataType, unsigned>> ||
    std::is_same_v<V, MultiCodedWStringDataType<unsigned>>;

// The attributes of a row class that its table writes plainly, each through the put of its kind.
template <typename Row>
void WriteAttributes(Adapter& adapter, const Row& row, Element* parent = nullptr)
{
  using namespace velor::dicom::tables::attributekind;
  // ForEach hands over each table entry with a tag type for its kind, so the branches are chosen
  // at compile time and only the put that suits the value's type is compiled. The time attribute
  // is used for the DateTime kind alone.
  velor::dicom::tables::RowTable<Row>::ForEach(
      row, [&]<typename Kind, typename V>(Kind, const V& value, int32_t attribute, int32_t time) {
        // Lists of names and texts are caught by their type, whatever their kind tag is, because
        // they too must pass the character set check.
        if constexpr (std::is_same_v<Kind, Text> || kIsTextList<V>) {
          PutCheckedText(adapter, attribute, value, parent);
        } else if constexpr (std::is_same_v<V, DateTimeDataType> &&
                             !std::is_same_v<Kind, ReadOnly>) {
          // A date that the element cannot hold is replaced by a value that is present but has no
          // content, so that the attribute is written empty instead of with a wrong date.
          DateTimeDataType empty;
          empty.SetPresent(true);
          const DateTimeDataType& written = IsWritableDate(value, attribute) ? value : empty;
          adapter.PutValue(attribute, written, parent);
          // One value feeds two elements, the date and its time. Both take the same replacement,
          // so an unwritable date never leaves a time standing alone.
          if constexpr (std::is_same_v<Kind, DateTime>)
            adapter.PutValue(time, written, parent);
        } else if constexpr (!std::is_same_v<Kind, ReadOnly>) {
          // Plain values of the remaining kinds. ReadOnly entries match no branch here and are
          // left out of the output.
          adapter.PutValue(attribute, value, parent);
          if constexpr (std::is_same_v<Kind, DateTime>)
            adapter.PutValue(time, value, parent);
        }
      });
}

// Private creator texts. A private element is only meaningful next to the creator that reserves
// its block, so WriteCreator puts one of these before the private values.
constexpr const char* kSolvexCreator = "SOLVEX";
constexpr const char* kIlmoCreator = "IlmoDentalPrivate";

// One row of the code translation table. Both members point to string literals, so a row owns
// nothing and the table can be constexpr.
struct SnomedCtCode
{
  const char* rt;
  const char* ct;
};

// The included list calls this macro once per row, and the trailing comma makes the expansion an
// array initialiser.
#define VELOR_SNOMED_CT_ENTRY(rt, ct) SnomedCtCode{rt, ct},
// The rows must stay sorted by rt in plain character order, since SnomedCtOf searches by halving.
// A row out of order may not be found, and its code would then go out untranslated.
constexpr SnomedCtCode kSnomedCtCodes[] = {VELOR_SNOMED_CT_ROWS(VELOR_SNOMED_CT_ENTRY)};
#undef VELOR_SNOMED_CT_ENTRY

// The SNOMED CT concept of a SNOMED-RT code, or null when the table has none.
const char* SnomedCtOf(const std::string& rt)
{
  const auto* end = std::end(kSnomedCtCodes);
  // Finds the first entry whose rt is not less than the key. The comparison is turned round:
  // key.compare(entry.rt) > 0 means that the entry sorts before the key.
  const auto* found = std::lower_bound(
      std::begin(kSnomedCtCodes), end, rt,
      [](const SnomedCtCode& entry, const std::string& key) { return key.compare(entry.rt) > 0; });
  // The search also stops at the next larger entry when the key is absent, so equality has to be
  // tested after the end check.
  return found != end && rt == found->rt ? found->ct : nullptr;
}

// Code value, scheme and meaning; the version is not written. A null code leaves the item empty.
// A SNOMED-RT code goes out as its SNOMED CT concept where there is one ("SRT" is retired).
bool WriteCode(Adapter& adapter, Element* item, const CodeSequenceDataType& code)
{
  std::string scheme;
  std::string value;
  // Translation needs a code value and a scheme that both read as ASCII, with the scheme exactly
  // "SRT". If one of these fails, the code is written below as it stands.
  if (!code.CodeValue.IsNull() &&
      code.CodingSchemeDesignator.TryGetText(scheme, velor::core::Charset::Ascii) &&
      scheme == "SRT" && code.CodeValue.TryGetText(value, velor::core::Charset::Ascii)) {
    // An SRT code without a table entry falls through and keeps its old value and scheme, so value
    // and scheme always change together or not at all.
    if (const char* ct = SnomedCtOf(value)) {
      WStringDataType ctValue;
      WStringDataType ctScheme;
      ctValue.SetText(ct);
      ctScheme.SetText("SCT");
      PutCheckedText(adapter, Id::CodeValue, ctValue, item);
      PutCheckedText(adapter, Id::CodingSchemeDesignator, ctScheme, item);
      // The meaning stays that of the source code, as the table holds no meanings.
      PutCheckedText(adapter, Id::CodeMeaning, code.CodeMeaning, item);
      return true;
    }
  }
  PutCheckedText(adapter, Id::CodeValue, code.CodeValue, item);
  PutCheckedText(adapter, Id::CodingSchemeDesignator, code.CodingSchemeDesignator, item);
  PutCheckedText(adapter, Id::CodeMeaning, code.CodeMeaning, item);
  // The result is always true. The bool is there so that the function can serve as the item
  // callback of PutList and PutSequence.
  return true;
}

// Fills one item with a code and nests the code's modifiers in a sequence inside that same item.
// It serves regions and teeth alike, which differ only in T.
template <typename T>
bool WriteAnatomicElement(Adapter& adapter, Element* item, const AnatomicElementDataType<T>& code)
{
  WriteCode(adapter, item, code);
  // The modifier sequence belongs to the coded item, so item is passed as its parent; with the
  // outer parent the modifiers would lose the code they qualify.
  return adapter.PutSequence(Id::AnatomicRegionModifierSequence, code.Modifiers, item,
                             [](Adapter& a, Element* modifier, const ModifierItem& entry) {
                               return WriteCode(a, modifier, entry);
                             });
}

// An empty sequence element.
bool WriteEmptySequence(Adapter& adapter, int32_t attributeId, Element* parent)
{
  // The last argument asks for the sequence without an item. Calls that go on to fill an item pass
  // false.
  return adapter.GetOrCreateElement(attributeId, parent, true) != nullptr;
}

// A list of items; a list without entries that is to be written anyway (a type-2 sequence) is
// an empty sequence, not an item without values.
template <typename T, typename PutItem>
bool PutList(Adapter& adapter, int32_t attributeId, const CoreMultiDataType<T, unsigned>& list,
             Element* parent, PutItem putItem)
{
  // A count of 0 has two outcomes: a list that is not present writes nothing and succeeds, while
  // one marked present gives an empty sequence.
  if (list.GetCount() == 0)
    return !list.IsPresent() || WriteEmptySequence(adapter, attributeId, parent);
  return adapter.PutSequence(attributeId, list, parent, putItem);
}

// Anatomic Region Sequence: one item holding the code and its modifiers; empty when the region
// is to be written without a code.
bool WriteAnatomicRegion(Adapter& adapter, const AnatomicRegionItem& region, Element* parent)
{
  // Modifiers alone are enough to get an item: a region with a null code but with modifiers goes
  // on to the item below and is not treated as empty.
  if (region.IsNull() && region.Modifiers.IsNull())
    return !region.IsPresent() || WriteEmptySequence(adapter, Id::AnatomicRegionSequence, parent);
  DicomDataElementPtr item = adapter.GetOrCreateElement(Id::AnatomicRegionSequence, parent, false);
  return item && WriteAnatomicElement(adapter, item.get(), region);
}

// Written only with items: wherever the sequence stands, its items are required, so an empty one
// is never valid.
bool WritePrimaryAnatomicStructures(Adapter& adapter,
                                    const CoreMultiCodedStringDataType<ToothItem, unsigned>& list,
                                    Element* parent)
{
  // Checked before PutList, which would write an empty sequence for a list that is present without
  // entries.
  if (list.GetCount() == 0)
    return true;
  return PutList(adapter, Id::PrimaryAnatomicStructureSequence, list, parent,
                 [](Adapter& a, Element* item, const ToothItem& tooth) {
                   return WriteAnatomicElement(a, item, tooth);
                 });
}

// Item callback for references to other images. It serves both the source images of an image and
// the referenced images of a presentation state.
bool WriteReferencedImage(Adapter& adapter, Element* item,
                          const InstanceReferenceDataType& reference)
{
  adapter.PutValue(Id::ReferencedSOPClassUID, reference.ReferencedSOPClassUID, item);
  adapter.PutValue(Id::ReferencedSOPInstanceUID, reference.ReferencedSOPInstanceUID, item);
  adapter.PutValue(Id::ReferencedFrameNumber, reference.ReferencedFrameNumber, item);
  return true;
}

// X-Ray Tube Current in mA from the value in uA, cut to an integer.
void WriteTubeCurrent(Adapter& adapter, const NumberDataType<double>& microAmperes)
{
  // A null current writes no element, so an unknown current is not turned into 0 mA.
  if (microAmperes.IsNull())
    return;
  // The fraction is dropped, not rounded: 12500 uA gives 12 mA and 900 uA gives 0 mA. CT images
  // also write the uA value itself, which keeps the precision.
  const NumberDataType<int> milliAmperes(static_cast<int>(microAmperes.GetValue()) / 1000);
  adapter.PutValue(Id::XRayTubeCurrent, milliAmperes);
}

// The window centres and widths, one value per window, into the root or an item.
void WriteWindows(Adapter& adapter, const CoreMultiDataType<WindowDataType, unsigned>& windows,
                  Element* parent)
{
  // Centres and widths are gathered in two lists because DICOM stores them as two multi-valued
  // elements, matched by position.
  DoubleList centers;
  DoubleList widths;
  for (const auto& [index, window] : windows.GetElements()) {
    // Each value keeps the index of its window. If window 0 has no width and window 1 has one,
    // that width goes to index 1 and does not slide into the place of window 0.
    if (!window.Center.IsNull())
      centers[index] = window.Center;
    if (!window.Width.IsNull())
      widths[index] = window.Width;
  }
  adapter.PutValue(Id::WindowCenter, centers, parent);
  adapter.PutValue(Id::WindowWidth, widths, parent);
}

// Gives the checks for private values one short form, true when the value is not null.
template <typename T>
bool AnySet(const T& value)
{
  return !value.IsNull();
}

// A single-sample frame whose rows lie packed is, for the flat encoder, its own buffer: that
// buffer is shared instead of copied. The back ends take frames in machine order (they swap the
// words themselves when they save big endian), so nothing else is done to them.
bool SharePackedFrame(const DataTransformerModule::DataTransformerEncoder& encoder,
                      const FrameContainerDataType::Frame& frame, PointerDataType& encoded)
{
  // Only the flat encoder leaves the samples as they are. For another encoder the frame must go
  // through EncodeFrame, so the caller is told that nothing was shared.
  if (dynamic_cast<const DataTransformerModule::DataTransformerEncoderFlat*>(&encoder) == nullptr)
    return false;
  velor::dataadapters::PixelFrameLayout layout;
  // Packed means that no padding follows a row. A line step of 0 is accepted as packed too;
  // otherwise it must equal the bytes of one pixel row. With rows of 200 bytes, a step of 200 is
  // shared and a step of 208 is not, since the padding would end up in the pixel data.
  if (!velor::dataadapters::ReadPixelFrameLayout(frame, layout) || layout.samples != 1 ||
      (layout.lineStep != 0 && layout.lineStep != static_cast<int64_t>(layout.PixelRowBytes())))
    return false;
  // With one sample per pixel, plane 0 holds the whole frame.
  const PointerDataType* plane = frame.GetPlane(0);
  if (plane == nullptr || plane->IsNull())
    return false;
  encoded = *plane;
  return true;
}

} // namespace

// Puts the creator into the data set or item that parent names. The creator counts only for the
// level it stands in, so private values inside a sequence item need it in that item as well.
void DicomFileWriter::WriteCreator(const char* creator, Element* parent)
{
  WStringDataType text;
  text.SetText(creator);
  PutCheckedText(adapter_, Id::Solvex_PrivateCreatorID, text, parent);
}

// Entry point for one instance. It returns false when a part fails, and the elements put up to
// then stay in the adapter. Lost text does not make it fail; that is kept apart in textLost_,
// which starts afresh with each call.
bool DicomFileWriter::WriteModules(PatientDataRow& patient, StudyDataRow& study,
                                   SeriesDataRow& series, EquipmentDataRow& equipment,
                                   InstanceDataRow& instance)
{
  textLost_ = false;
  // Lets the free helpers report into this writer. The pointer is per thread, so writers on
  // different threads do not mix their results, but a nested WriteModules on the same thread would
  // clear it for the outer one.
  tTextLost = &textLost_;
  // The && chain stops at the first part that fails, so the later modules are not written after an
  // error.
  const bool written = WritePatient(patient) && WriteStudy(study) && WriteSeries(series) &&
                       WriteEquipment(equipment) && WriteInstance(instance);
  // Cleared so that a put made after this call cannot write through a pointer to a writer that may
  // be gone.
  tTextLost = nullptr;
  return written;
}

// The patient has no sequences or special cases here: the row table covers all that is written.
bool DicomFileWriter::WritePatient(PatientDataRow& row)
{
  WriteAttributes(adapter_, row);
  return true;
}

// Plain attributes come from the table. The procedure codes are a sequence and go through
// WriteCode, so SRT codes are translated here too.
bool DicomFileWriter::WriteStudy(StudyDataRow& row)
{
  WriteAttributes(adapter_, row);
  return PutList(adapter_, Id::ProcedureCodeSequence, row.ProcedureCodeSequence, nullptr,
                 WriteCode);
}

// Writes the common series attributes first, then those that the concrete series type adds. A type
// without a case gets the common ones only, which is not an error.
bool DicomFileWriter::WriteSeries(SeriesDataRow& row)
{
  WriteAttributes(adapter_, row);
  // The static_casts below rest on GetRowType alone. A new case must name the class that rows of
  // that type really have.
  switch (row.GetRowType()) {
  case DataRowTypeDxSeries:
  // Intra-oral series carry no attributes of their own here and are written as DX series.
  case DataRowTypeIoSeries:
    WriteAttributes(adapter_, static_cast<DxSeriesDataRow&>(row));
    break;
  case DataRowTypeCtSeries:
    WriteAttributes(adapter_, static_cast<CtSeriesDataRow&>(row));
    break;
  case DataRowTypeXRay3DCraniofacialSeries:
    WriteAttributes(adapter_, static_cast<XRay3DCraniofacialSeriesDataRow&>(row));
    break;
  case DataRowTypeCrSeries:
    WriteAttributes(adapter_, static_cast<CrSeriesDataRow&>(row));
    break;
  default:
    break;
  }
  return true;
}

// Follows the pattern of WriteSeries: the base attributes for every row, then an extra table for
// the DX and SC equipment types.
bool DicomFileWriter::WriteEquipment(EquipmentDataRow& row)
{
  WriteAttributes(adapter_, row);
  if (row.GetRowType() == DataRowTypeDxEquipment)
    WriteAttributes(adapter_, static_cast<DxEquipmentDataRow&>(row));
  else if (row.GetRowType() == DataRowTypeScEquipment)
    WriteAttributes(adapter_, static_cast<ScEquipmentDataRow&>(row));
  return true;
}

bool DicomFileWriter::WriteInstance(InstanceDataRow& row)
{
  WriteAttributes(adapter_, row);
  // The character set element is put only when NeedsSpecificCharacterSet asks for it, not for
  // every file.
  if (NeedsSpecificCharacterSet(row.SpecificCharacterSet, true))
    adapter_.PutValue(Id::SpecificCharacterSet, row.SpecificCharacterSet);

  const DicomFileMetaInformationDataType& meta = row.FileMetaInformation;
  WriteAttributes(adapter_, meta);
  // The private information and its creator UID go together: DICOM wants the creator UID wherever
  // the private information stands, so half a pair is left out.
  if (!meta.PrivateInformationCreatorUID.IsNull() && !meta.PrivateInformation.IsNull()) {
    adapter_.PutValue(Id::PrivateInformationCreatorUID, meta.PrivateInformationCreatorUID);
    adapter_.PutValue(Id::PrivateInformation, meta.PrivateInformation);
  }

  // The kind check is what makes the downcast valid. A row that is neither image nor presentation
  // state is complete with the attributes above.
  if (row.IsKind(DataRowKindImage))
    return WriteImage(static_cast<ImageDataRow&>(row));
  if (row.IsKind(DataRowKindPresentationState))
    return WritePresentationState(static_cast<PresentationStateDataRow&>(row));
  return true;
}

// Writes an image from the general to the specific: attributes, source images, frame count, icon,
// pixels, compression history, then the attributes of its type.
bool DicomFileWriter::WriteImage(ImageDataRow& row)
{
  WriteAttributes(adapter_, row);
  if (!PutList(adapter_, Id::SourceImageSequence, row.SourceImageSequence, nullptr,
               WriteReferencedImage))
    return false;

  // A multi-frame image class counts its frames even when it holds one.
  const FrameContainerDataType& frames = row.ImagePixel.Frames;
  const bool multiFrameClass = row.GetRowType() == DataRowTypeXRay3DCraniofacialImage;
  // Examples: a DX image with one frame gets no Number of Frames, a craniofacial volume with one
  // frame gets 1, and either class with 200 frames gets 200. Without frames the element is left to
  // the other writes.
  if (!frames.IsNull() &&
      (frames.GetFrameCount() > 1 || (multiFrameClass && frames.GetFrameCount() == 1)))
    adapter_.PutValue(Id::NumberOfFrames,
                      NumberDataType<int>(static_cast<int>(frames.GetFrameCount())));

  if (!row.IconImage.IsNull()) {
    DicomDataElementPtr icon = adapter_.GetOrCreateElement(Id::IconImageSequence, nullptr, false);
    // The false marks the icon as not the main image, so its size does not enter the compression
    // totals and its lookup tables and windows are not written.
    if (!icon || !WriteImagePixel(row.IconImage, icon.get(), false))
      return false;
  }
  // Reset just before the main pixels, so that totals from an earlier image handled by this writer
  // do not enter the ratio.
  compression_ = Compression{};
  if (!WriteImagePixel(row.ImagePixel, nullptr, true))
    return false;
  // Has to follow WriteImagePixel, because the method and byte totals are known only after the
  // frames are encoded.
  WriteLossyCompression(row);
  return WriteImageKind(row);
}

// Records the lossy step made during this write, adding to the steps the image already went
// through.
void DicomFileWriter::WriteLossyCompression(const ImageDataRow& row)
{
  // No known lossy method means uncompressed or lossless output, which adds no entry. The test for
  // 0 also guards the division below.
  if (compression_.method == LossyCompressionMethod::Unknown || compression_.stored == 0)
    return;
  adapter_.PutValue(Id::LossyImageCompression_0028, BooleanDataType(true, 1));
  // Two decimals: the ratio is a decimal string of at most 16 characters.
  const double ratio =
      static_cast<double>(compression_.original) / static_cast<double>(compression_.stored);
  // Works on a copy of the row's list, so the row itself stays unchanged. The new entry goes at
  // index GetCount(), behind the earlier ratios; this expects the existing entries to be numbered
  // from 0 without gaps.
  DoubleList ratios = row.LossyImageCompressionRatio;
  // Scaling by 100 before rounding keeps two decimals: 1000000 original bytes stored in 300000
  // give 3.333..., which becomes 333 and then 3.33.
  ratios[ratios.GetCount()].SetValue(std::round(ratio * 100.0) / 100.0);
  adapter_.PutValue(Id::LossyImageCompressionRatio, ratios);
  // The method is appended in the same way as the ratio, since the two lists are read in step, one
  // pair for each compression.
  auto methods = row.LossyImageCompressionMethod;
  methods[methods.GetCount()].SetValue(compression_.method);
  adapter_.PutValue(Id::LossyImageCompressionMethod, methods);
}

// Serves both the image (parent null, main true) and the icon (its sequence item, main false).
// Pixel attributes, pixel data and palettes are written for both; the modality and VOI parts only
// for the image.
bool DicomFileWriter::WriteImagePixel(ImagePixelDataType& group, Element* parent, bool main)
{
  WriteAttributes(adapter_, group, parent);
  // Frames take precedence. The raw PixelData value is used only when there are none, and it is
  // passed to the codec as it is, without the encoder.
  if (group.Frames.IsNull()) {
    if (!group.PixelData.IsNull()) {
      DicomDataElementPtr pixels = adapter_.GetOrCreateElement(Id::PixelData, parent, false);
      if (!pixels)
        return false;
      pixels->GetCodec()->Set(group.PixelData);
    }
  } else if (!WriteFrames(group, parent, main)) {
    return false;
  }

  if (main) {
    const LUTDataType& modality = group.ModalityLUT.LUT;
    // A modality table that is present but null still gets its sequence item, and WriteLut then
    // leaves that item empty.
    if (!modality.IsNull() || modality.IsPresent()) {
      DicomDataElementPtr item =
          adapter_.GetOrCreateElement(Id::ModalityLUTSequence, parent, false);
      if (!item || !WriteLut(modality, item.get(), Id::LUTDescriptor, Id::LUTData))
        return false;
    }
    const RescaleDataType& rescale = group.ModalityLUT.Rescale;
    adapter_.PutValue(Id::RescaleIntercept, rescale.Intercept, parent);
    adapter_.PutValue(Id::RescaleSlope, rescale.Slope, parent);
    adapter_.PutValue(Id::RescaleType, rescale.RescaleType, parent);
    // The lambda captures this because WriteLut is a member. Each lookup table becomes one item
    // with its own descriptor and data.
    if (!adapter_.PutSequence(Id::VOILUTSequence, group.VOILUT.LUTs, parent,
                              [this](Adapter&, Element* item, const LUTDataType& lut) {
                                return WriteLut(lut, item, Id::LUTDescriptor, Id::LUTData);
                              }))
      return false;
    WriteWindows(adapter_, group.VOILUT.Windows, parent);
    adapter_.PutValue(Id::VOILUTFunction, group.VOILUT.VOILUTFunction, parent);
  }

  // Descriptor and data attribute for each colour. The row order must match the PaletteColor
  // values 0, 1 and 2, because the loop below uses the same number for both.
  static constexpr int32_t kPalette[3][2] = {
      {Id::RedPaletteColorLookupTableDescriptor, Id::RedPaletteColorLookupTableData},
      {Id::GreenPaletteColorLookupTableDescriptor, Id::GreenPaletteColorLookupTableData},
      {Id::BluePaletteColorLookupTableDescriptor, Id::BluePaletteColorLookupTableData}};
  for (uint32_t color = 0; color < 3; ++color) {
    const LUTDataType& lut =
        group.PaletteColorLUTs.GetValueAt(static_cast<PaletteColor::Enum>(color));
    // Palette tables stand directly in the data set or icon item, not in a sequence, so parent is
    // passed on. Colours without a table are skipped.
    if (!lut.IsNull() && !WriteLut(lut, parent, kPalette[color][0], kPalette[color][1]))
      return false;
  }
  return true;
}

// Writes one table under the given attribute pair. dataId also chooses the form: LUTData stands
// for a sequence item with explanation and type, and the palette attributes for descriptor and
// data only.
bool DicomFileWriter::WriteLut(const LUTDataType& lut, Element* item, int32_t descriptorId,
                               int32_t dataId)
{
  if (lut.IsNull())
    return true;
  uint16_t entries = 0;
  IntList descriptor;
  // The descriptor has three values in fixed places: entry count, first mapped value, bits per
  // entry. The count needs a conversion because DICOM gives it 16 bits, where a table of 65536
  // entries is stored as 0.
  if (LUTDataType::EntryCountToDescriptor(lut.NumberOfEntries.GetValue(), entries))
    descriptor[0].SetValue(entries);
  descriptor[1] = lut.FirstMappedValue;
  descriptor[2] = lut.BitsAllocated;
  adapter_.PutValue(descriptorId, descriptor, item);
  // Palette tables have no explanation or type element. Written for them, these would land loose
  // in the image's data set.
  if (dataId == Id::LUTData) {
    PutCheckedText(adapter_, Id::LUTExplanation, lut.Explanation, item);
    adapter_.PutValue(Id::LUTData, lut.LUTData, item);
    adapter_.PutValue(Id::ModalityLUTType, lut.LUTType, item);
    return true;
  }
  adapter_.PutValue(dataId, lut.LUTData, item);
  return true;
}

// Encodes the frames in one of two layouts: encapsulated, with each frame stored separately, or
// native, with all frames joined into a single block. It fails when there is no encoder or when a
// frame is missing, null or cannot be encoded.
bool DicomFileWriter::WriteFrames(ImagePixelDataType& group, Element* parent, bool main)
{
  const FrameContainerDataType& frames = group.Frames;
  auto* encoder = adapter_.GetEncoder();
  if (encoder == nullptr)
    return false;
  const uint32_t count = frames.GetFrameCount();
  // Whether the output is encapsulated is decided by the adapter's encoder, not by how the frames
  // are held in memory.
  if (encoder->IsEncapsulated()) {
    DicomDataElementPtr pixels = adapter_.CreateEncapsulatedPixelData(Id::PixelData, parent, count);
    if (!pixels)
      return false;
    for (uint32_t number = 0; number < count; ++number) {
      const FrameContainerDataType::Frame* frame = frames.GetFrame(number);
      PointerDataType encoded;
      // A missing frame is an error and is not skipped: skipping it would shift the later frames
      // against their numbers.
      if (frame == nullptr || frame->IsNull() || !encoder->EncodeFrame(frame, encoded) ||
          encoded.IsNull())
        return false;
      velor::dataadapters::PixelFrameLayout layout;
      // The totals cover the main image only. The original size is computed from the layout of the
      // source frame, so a frame whose layout cannot be read adds to neither side of the ratio.
      if (main && velor::dataadapters::ReadPixelFrameLayout(*frame, layout)) {
        compression_.original += layout.FrameBytes();
        compression_.stored += encoded.GetSize();
        const LossyCompressionMethod::Enum method = encoder->LossyMethod(encoded);
        // An Unknown result does not erase a method found in an earlier frame; otherwise the last
        // known method stands for the whole image.
        if (method != LossyCompressionMethod::Unknown)
          compression_.method = method;
      }
      FrameContainerDataType fragment;
      // Marks the bytes as already compressed, so that the fragment is described as a coded stream
      // and not as raw samples.
      fragment.Compressed = CoreDataType<bool>(true);
      fragment.AddFrame(0)->SetPlane(encoded.GetData(), encoded.GetSize(), 0, false);
      // One pixel data element takes all the frames, so its frame number has to be set before each
      // Set call.
      pixels->frameNumber = static_cast<int32_t>(number);
      pixels->GetCodec()->Set(*fragment.GetFrame(0));
    }
    return true;
  }
  DicomDataElementPtr pixels = adapter_.GetOrCreateElement(Id::PixelData, parent, false);
  if (!pixels)
    return false;
  // The frames one after the other, each as long as the first (a shorter one is padded with
  // zeros). A single frame is handed over as the encoder made it, never copied here.
  const auto encode = [&](uint32_t number, PointerDataType& encoded) {
    const FrameContainerDataType::Frame* frame = frames.GetFrame(number);
    if (frame == nullptr || frame->IsNull())
      return false;
    if (SharePackedFrame(*encoder, *frame, encoded))
      return true;
    return encoder->EncodeFrame(frame, encoded) && !encoded.IsNull();
  };
  PointerDataType all;
  // The first frame is encoded ahead of the rest because its size fixes the length of every frame
  // in the joined block.
  if (count != 0 && !encode(0, all))
    return false;
  if (count > 1) {
    const uint32_t frameSize = all.GetSize();
    // Computed in 64 bits so that the product cannot wrap. Frames of 2000000 bytes fit up to 2147
    // of them; 2148 give 4296000000, above UINT32_MAX, and the write fails before memory is asked
    // for.
    const uint64_t total = static_cast<uint64_t>(frameSize) * count;
    // Every byte is written below: the buffer is not cleared first.
    std::unique_ptr<uint8_t[]> joined(total > UINT32_MAX ? nullptr
                                                         : new (std::nothrow) uint8_t[total]);
    // Covers both the size limit and a failed allocation, as the nothrow new returns null and does
    // not throw.
    if (!joined)
      return false;
    // Starts with the frame that is already encoded, so the loop copies frame 0 without encoding
    // it a second time.
    PointerDataType encoded = all;
    for (uint32_t number = 0; number < count; ++number) {
      if (number != 0 && !encode(number, encoded))
        return false;
      // The offset is computed as size_t to keep it from wrapping in 32 bits. Frame 3 with a frame
      // size of 1000 starts at byte 3000.
      uint8_t* target = joined.get() + static_cast<size_t>(frameSize) * number;
      // A longer frame is cut to the size of the first, so it cannot run into the next one. For a
      // size of 1000, a frame of 900 bytes is copied and followed by 100 zeros.
      const uint32_t size = std::min(frameSize, encoded.GetSize());
      std::memcpy(target, encoded.GetData(), size);
      std::memset(target + size, 0, frameSize - size);
    }
    // release() ends the ownership of joined, so the block is not freed at the end of this scope
    // while all refers to it.
    all.SetData(joined.release(), static_cast<uint32_t>(total));
  }
  FrameContainerDataType whole;
  // The bit depth is carried over because the container is new, and the joined bytes alone do not
  // tell the sample size.
  whole.BitsAllocated = frames.BitsAllocated;
  whole.AddFrame(0)->SetPlane(all.GetData(), all.GetSize(), 0, false);
  pixels->GetCodec()->Set(*whole.GetFrame(0));
  return true;
}

// Adds what depends on the image type. Types without a case have nothing more to write and
// succeed.
bool DicomFileWriter::WriteImageKind(ImageDataRow& row)
{
  switch (row.GetRowType()) {
  case DataRowTypeDxImage:
  // Intra-oral images share the whole DX path, and the part that is theirs alone follows at the
  // end of this case.
  case DataRowTypeIoImage: {
    auto& dx = static_cast<DxImageDataRow&>(row);
    WriteAttributes(adapter_, dx);
    if (!WriteAnatomicRegion(adapter_, dx.AnatomicRegionSequence, nullptr))
      return false;

    // The program number is the key of this private group: without it the other values of the
    // block are not written, even if they are set.
    if (!dx.Solvex_ProgramNumber.IsNull()) {
      WriteCreator(kSolvexCreator);
      adapter_.PutValue(Id::Solvex_ProgramNumber, dx.Solvex_ProgramNumber);
#if defined(VELOR_DICOM_FULL_FORM)
      adapter_.PutValue(Id::Solvex_ProgramUID, dx.Solvex_ProgramUID);
#endif
      // The zone count is derived from the list, so the two cannot disagree. Neither is written
      // for an empty list.
      const auto zoneCount = static_cast<int>(dx.Solvex_ImageZones.GetCount());
      if (zoneCount != 0) {
        adapter_.PutValue(Id::Solvex_NumberOfImageZones, NumberDataType<int>(zoneCount));
        adapter_.PutValue(Id::Solvex_ImageZones, dx.Solvex_ImageZones);
      }
      adapter_.PutValue(Id::Solvex_PanoramicImageType, dx.Solvex_PanoramicImageType);
      adapter_.PutValue(Id::Solvex_PanoramicAcquisitionMode, dx.Solvex_PanoramicAcquisitionMode);
      adapter_.PutValue(Id::Solvex_DentalArchType, dx.Solvex_DentalArchType);
      adapter_.PutValue(Id::Solvex_DentalArchSize, dx.Solvex_DentalArchSize);
      adapter_.PutValue(Id::Solvex_DentalArchShape, dx.Solvex_DentalArchShape);
      adapter_.PutValue(Id::Solvex_ImageLayerPosition, dx.Solvex_ImageLayerPosition);
      PutCheckedText(adapter_, Id::Solvex_TrajectoryVersion, dx.Solvex_TrajectoryVersion);
    }
    // These values can be set without a program number, so they are tested apart and put their own
    // creator. One set value is enough to enter the block.
    if (AnySet(dx.Solvex_DarkValue) || AnySet(dx.Solvex_SaturationValue) ||
        AnySet(dx.Solvex_PositionOfSourceProjection) ||
        AnySet(dx.Solvex_SourceDetectorTiltMatrix)) {
      WriteCreator(kSolvexCreator);
      adapter_.PutValue(Id::Solvex_DarkValue, dx.Solvex_DarkValue);
      adapter_.PutValue(Id::Solvex_SaturationValue, dx.Solvex_SaturationValue);
      adapter_.PutValue(Id::Solvex_PositionOfSourceProjection,
                        dx.Solvex_PositionOfSourceProjection);
#if defined(VELOR_DICOM_FULL_FORM)
      adapter_.PutValue(Id::Solvex_SourceDetectorTiltMatrix, dx.Solvex_SourceDetectorTiltMatrix);
#endif
    }
    if (AnySet(dx.Solvex_HeadClampRingPosition)) {
      WriteCreator(kSolvexCreator);
      adapter_.PutValue(Id::Solvex_HeadClampRingPosition, dx.Solvex_HeadClampRingPosition);
    }
    if (AnySet(dx.Solvex_PositionOfIsocenterProjection)) {
#if defined(VELOR_DICOM_FULL_FORM)
      WriteCreator(kSolvexCreator);
      adapter_.PutValue(Id::Solvex_PositionOfIsocenterProjection,
                        dx.Solvex_PositionOfIsocenterProjection);
#endif
      // The standard element takes whole numbers, so the fraction of each value is cut off: 512.7
      // would become 512. It is written in every build, while the private element with the
      // unchanged values needs the full form.
      IntList standard;
      for (unsigned index = 0; index < 2; ++index) {
        const auto& value = dx.Solvex_PositionOfIsocenterProjection.GetValueAt(index);
        // A null coordinate is left unset, so it does not appear as a position of 0.
        if (!value.IsNull())
          standard[index].SetValue(static_cast<int>(value.GetValue()));
      }
      adapter_.PutValue(Id::PositionOfIsocenterProjection, standard);
    }
    // Acquisition Context Sequence must be there even when it has nothing to say, so it is written
    // empty.
    if (!WriteEmptySequence(adapter_, Id::AcquisitionContextSequence, nullptr))
      return false;
    if (row.GetRowType() == DataRowTypeIoImage) {
      auto& io = static_cast<IoImageDataRow&>(row);
      if (!WritePrimaryAnatomicStructures(adapter_, io.PrimaryAnatomicStructureSequence, nullptr))
        return false;
#if defined(VELOR_DICOM_FULL_FORM)
      // The value is written only as a complete set of six; with another count it is left out.
      if (io.Solvex_ZepEasyPosInformation.GetCount() == 6) {
        WriteCreator(kSolvexCreator);
        adapter_.PutValue(Id::Solvex_ZepEasyPosInformation, io.Solvex_ZepEasyPosInformation);
      }
#endif
    }
    return true;
  }
  case DataRowTypeCtImage: {
    auto& ct = static_cast<CtImageDataRow&>(row);
    WriteAttributes(adapter_, ct);
    // The current goes out twice: in whole mA for the standard element and in uA with its full
    // value.
    if (!ct.XRayTubeCurrentInuA.IsNull()) {
      WriteTubeCurrent(adapter_, ct.XRayTubeCurrentInuA);
      adapter_.PutValue(Id::XRayTubeCurrentInuA, ct.XRayTubeCurrentInuA);
    }
    if (!WriteAnatomicRegion(adapter_, ct.AnatomicRegionSequence, nullptr) ||
        !WritePrimaryAnatomicStructures(adapter_, ct.PrimaryAnatomicStructureSequence, nullptr))
      return false;
    if (!ct.Solvex_ProgramNumber.IsNull()) {
      WriteCreator(kSolvexCreator);
      adapter_.PutValue(Id::Solvex_ProgramNumber, ct.Solvex_ProgramNumber);
#if defined(VELOR_DICOM_FULL_FORM)
      adapter_.PutValue(Id::Solvex_ProgramUID, ct.Solvex_ProgramUID);
#endif
    }
    return true;
  }
  case DataRowTypeScImage: {
    WriteAttributes(adapter_, static_cast<ScImageDataRow&>(row));
    return true;
  }
  case DataRowTypeVlImage: {
    auto& vl = static_cast<VlImageDataRow&>(row);
    // The && chain keeps the order and ends at the first failure. The empty context sequence is
    // required here as it is for DX images.
    return WriteAnatomicRegion(adapter_, vl.AnatomicRegionSequence, nullptr) &&
           WritePrimaryAnatomicStructures(adapter_, vl.PrimaryAnatomicStructureSequence, nullptr) &&
           WriteEmptySequence(adapter_, Id::AcquisitionContextSequence, nullptr);
  }
  case DataRowTypeCrImage: {
    auto& cr = static_cast<CrImageDataRow&>(row);
    WriteAttributes(adapter_, cr);
    // Called without a null check here, because WriteTubeCurrent does nothing for a null current.
    WriteTubeCurrent(adapter_, cr.XRayTubeCurrentInuA);
    if (!WriteAnatomicRegion(adapter_, cr.AnatomicRegionSequence, nullptr) ||
        !WritePrimaryAnatomicStructures(adapter_, cr.PrimaryAnatomicStructureSequence, nullptr))
      return false;
    WriteCreator(kIlmoCreator);
    PutCheckedText(adapter_, Id::Ilmo_HolderType, cr.Ilmo_HolderType);
    adapter_.PutValue(Id::Ilmo_HolderPosition, cr.Ilmo_HolderPosition);
    return true;
  }
  case DataRowTypeXRay3DCraniofacialImage:
    return WriteXRay3DImage(static_cast<XRay3DCraniofacialImageDataRow&>(row));
  default:
    return true;
  }
}

namespace {

// One functional group: an item when the group is set or present, filled when it is set.
template <typename Group, typename PutItem>
bool WriteGroupItem(Adapter& adapter, int32_t sequenceId,
                    const SingleSequenceItemDataType<Group>& group, Element* parent,
                    PutItem putItem)
{
  // A group can be wanted in three ways: its wrapper is present, its own presence test says so, or
  // it holds a value. Types with IsGroupPresent are asked through that call, the others through
  // IsPresent, chosen at compile time.
  const Group& item = group.GetItem();
  bool present = group.IsPresent();
  if constexpr (requires { item.IsGroupPresent(); })
    present = present || item.IsGroupPresent();
  else
    present = present || item.IsPresent();
  // Null and not present gives no sequence at all. Null but present passes on and gets an item
  // that stays empty.
  if (group.IsNull() && !present)
    return true;
  DicomDataElementPtr element = adapter.GetOrCreateElement(sequenceId, parent, false);
  if (!element)
    return false;
  // An empty item counts as success, and putItem runs only when there is something to put.
  return item.IsNull() || putItem(adapter, element.get(), item);
}

// Callback for one position, used for the shared set as well as for the sets of single frames. The
// result of the put is the result of the group.
bool WritePlanePosition(Adapter& a, Element* item, const PlanePositionDataType& group)
{
  return a.PutValue(Id::ImagePositionPatient, group.ImagePositionPatient, item);
}

bool WritePlaneOrientation(Adapter& a, Element* item, const PlaneOrientationDataType& group)
{
  return a.PutValue(Id::ImageOrientationPatient, group.ImageOrientationPatient, item);
}

// A functional groups item: the shared set or one frame's set. Only the groups that are set or
// present get their sequence: an empty one would still count as that group, and a group may be
// shared or per frame, never both.
bool WriteFunctionalGroups(Adapter& a, Element* item,
                           const XRay3DCraniofacialFunctionalGroupsDataType& set, bool shared)
{
  // Frame content differs from frame to frame, so it is written for per-frame sets only and
  // ignored in the shared one.
  if (!shared && !WriteGroupItem(a, Id::FrameContentSequence, set.FrameContent, item,
                                 [](Adapter& w, Element* i, const FrameContentDataType& g) {
                                   return PutCheckedText(w, Id::FrameComments, g.FrameComments, i);
                                 }))
    return false;
  // Spacing and thickness are written from the shared set only; such values in a per-frame set are
  // not written.
  if (shared && !WriteGroupItem(a, Id::PixelMeasuresSequence, set.PixelMeasures, item,
                                [](Adapter& w, Element* i, const PixelMeasuresDataType& g) {
                                  w.PutValue(Id::PixelSpacing, g.PixelSpacing, i);
                                  return w.PutValue(Id::SliceThickness, g.SliceThickness, i);
                                }))
    return false;
  // Position and orientation are the two groups accepted at both levels, so the caller must fill
  // them in one place only.
  if (!WriteGroupItem(a, Id::PlanePositionSequence, set.PlanePosition, item, WritePlanePosition) ||
      !WriteGroupItem(a, Id::PlaneOrientationSequence, set.PlaneOrientation, item,
                      WritePlaneOrientation))
    return false;
  // A per-frame set ends here. The groups after this point (anatomy, windows, rescale, frame type)
  // are taken from the shared set alone.
  if (!shared)
    return true;
  return WriteGroupItem(a, Id::FrameAnatomySequence, set.FrameAnatomy, item,
                        [](Adapter& w, Element* i, const FrameAnatomyDataType& g) {
                          w.PutValue(Id::FrameLaterality, g.FrameLaterality, i);
                          return WriteAnatomicRegion(w, g.AnatomicRegionSequence, i) &&
                                 WritePrimaryAnatomicStructures(
                                     w, g.PrimaryAnatomicStructureSequence, i);
                        }) &&
         WriteGroupItem(a, Id::FrameVOILUTSequence, set.FrameVOILUT, item,
                        [](Adapter& w, Element* i, const FrameVOILUTDataType& g) {
                          // The windows go into the item of this group, which is why WriteWindows
                          // takes a parent.
                          WriteWindows(w, g.Windows, i);
                          return w.PutValue(Id::VOILUTFunction, g.VOILUTFunction, i);
                        }) &&
         WriteGroupItem(a, Id::PixelValueTransformationSequence, set.PixelValueTransformation, item,
                        [](Adapter& w, Element* i, const RescaleDataType& g) {
                          w.PutValue(Id::RescaleSlope, g.Slope, i);
                          w.PutValue(Id::RescaleIntercept, g.Intercept, i);
                          return w.PutValue(Id::RescaleType, g.RescaleType, i);
                        }) &&
         WriteGroupItem(a, Id::XRay3DFrameTypeSequence, set.XRay3DFrameType, item,
                        [](Adapter& w, Element* i, const XRay3DFrameTypeDataType& g) {
                          w.PutValue(Id::FrameType, g.FrameType, i);
                          w.PutValue(Id::PixelPresentation, g.PixelPresentation, i);
                          w.PutValue(Id::VolumetricProperties, g.VolumetricProperties, i);
                          w.PutValue(Id::VolumeBasedCalculationTechnique,
                                     g.VolumeBasedCalculationTechnique, i);
                          return w.PutValue(Id::ReconstructionIndex, g.ReconstructionIndex, i);
                        });
}

// Adapts WriteAttributes to the item callback of PutList, which passes the item before the entry
// and expects a bool.
bool WriteReconstruction(Adapter& adapter, Element* parent, const XRay3DReconstructionDataType& row)
{
  WriteAttributes(adapter, row, parent);
  return true;
}

} // namespace

// Writes the volume image with its functional groups. It must run after WriteImagePixel, since it
// removes root elements that were put there.
bool DicomFileWriter::WriteXRay3DImage(XRay3DCraniofacialImageDataRow& row)
{
  WriteAttributes(adapter_, row);
  if (!PutList(adapter_, Id::XRay3DReconstructionSequence, row.XRay3DReconstructionSequence,
               nullptr, WriteReconstruction))
    return false;
  const auto& shared = row.SharedFunctionalGroupsSequence;
  // A shared set that is present but null still gets its item, so the sequence is not missing from
  // the file.
  if (!shared.IsNull() || shared.IsPresent()) {
    DicomDataElementPtr item =
        adapter_.GetOrCreateElement(Id::SharedFunctionalGroupsSequence, nullptr, false);
    if (!item || !WriteFunctionalGroups(adapter_, item.get(), shared.GetItem(), true))
      return false;
  }

  // The windows and the rescale of a multi-frame image live in its functional groups, not in
  // the root data set (the width goes with its centre).
  if (!row.ImagePixel.VOILUT.IsNull()) {
    // Removal is tied to the source value: these elements are taken out only when the image
    // carried VOI data that WriteImagePixel had put into the root.
    adapter_.RemoveElement(Id::WindowCenter);
    adapter_.RemoveElement(Id::WindowWidth);
    adapter_.RemoveElement(Id::VOILUTFunction);
  }
  if (!row.ImagePixel.ModalityLUT.IsNull()) {
    adapter_.RemoveElement(Id::RescaleIntercept);
    adapter_.RemoveElement(Id::RescaleSlope);
    adapter_.RemoveElement(Id::RescaleType);
  }

  // One per-frame item for every frame the image holds, counted from the frames themselves
  // (Number of Frames is not set on an image built in memory).
  const XRay3DCraniofacialFunctionalGroupsDataType none;
  const uint32_t frames = row.ImagePixel.Frames.GetFrameCount();
  for (uint32_t number = 0; number < frames; ++number) {
    const auto& sets = row.PerFrameFunctionalGroupsSequence.GetElements();
    // The sets are looked up by frame number, not by position, because some frames may have none.
    // With 3 frames and sets for 0 and 2, the second item is written without groups, so item and
    // frame numbers stay in step.
    const auto found = sets.find(number);
    // The loop counts on each call giving a further item of the same sequence, one for each frame.
    DicomDataElementPtr item =
        adapter_.GetOrCreateElement(Id::PerFrameFunctionalGroupsSequence, nullptr, false);
    if (!item || !WriteFunctionalGroups(adapter_, item.get(),
                                        found != sets.end() ? found->second : none, false))
      return false;
  }

  if (!PutList(adapter_, Id::XRay3DAcquisitionSequence, row.XRay3DAcquisitionSequence, nullptr,
               [this](Adapter& a, Element* item, const XRay3DCraniofacialAcquisitionDataType& acq) {
                 WriteAttributes(a, acq, item);
                 if (!acq.Solvex_ProgramNumber.IsNull()) {
                   // The creator is put into the acquisition item, beside the private values it
                   // covers; one in the root would not reach them.
                   WriteCreator(kSolvexCreator, item);
                   a.PutValue(Id::Solvex_ProgramNumber, acq.Solvex_ProgramNumber, item);
#if defined(VELOR_DICOM_FULL_FORM)
                   a.PutValue(Id::Solvex_ProgramUID, acq.Solvex_ProgramUID, item);
#endif
                 }
                 return true;
               }))
    return false;
  return WriteEmptySequence(adapter_, Id::AcquisitionContextSequence, nullptr);
}

// Writes a presentation state. Types other than the grayscale one are complete after the table
// attributes.
bool DicomFileWriter::WritePresentationState(PresentationStateDataRow& row)
{
  WriteAttributes(adapter_, row);
  if (row.GetRowType() != DataRowTypeGrayscalePresentationState)
    return true;
  auto& grayscale = static_cast<GrayscalePresentationStateDataRow&>(row);
  // The references are nested two deep: each series item holds its series UID and a sequence of
  // the images it refers to, so the inner sequence takes the series item as its parent.
  if (!adapter_.PutSequence(
          Id::ReferencedSeriesSequence, grayscale.ReferencedSeriesSequence, nullptr,
          [](Adapter& a, Element* item, const SeriesReferenceDataType& reference) {
            a.PutValue(Id::SeriesInstanceUID, reference.SeriesInstanceUID, item);
            return a.PutSequence(Id::ReferencedImageSequence, reference.ReferencedImageSequence,
                                 item, WriteReferencedImage);
          }))
    return false;
#if defined(VELOR_DICOM_FULL_FORM)
  CustomDataMap& custom = grayscale.Solvex_CustomDataSequence;
  // Ends before the creator is written, so a state without custom data gets no private block.
  if (custom.GetCount() == 0)
    return true;
  WriteCreator(kSolvexCreator);
  // Each map entry becomes one item with key, length and value. The length is taken from the value
  // itself, so a reader can tell the real size where the stored value is padded to an even length.
  for (const auto& [key, value] : custom.GetElements()) {
    DicomDataElementPtr item =
        adapter_.GetOrCreateElement(Id::Solvex_CustomDataSequence, nullptr, false);
    if (!item)
      return false;
    adapter_.PutValue(Id::Solvex_CustomDataKey, StringDataType(key), item.get());
    adapter_.PutValue(Id::Solvex_CustomDataLength,
                      NumberDataType<int>(static_cast<int>(value.GetSize())), item.get());
    adapter_.PutValue(Id::Solvex_CustomDataValue, value, item.get());
  }
#endif
  return true;
}

} // namespace velor::dicom::writing
