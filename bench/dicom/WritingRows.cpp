// Writing a CR image of about 9 MB through the file adapter over the access library (rows
// copied and completed, the library's tree built, the file saved), against DCMTK in two ways:
// saving an already built data set from memory (DcmFileFormat::saveFile alone), and what a DCMTK
// user does to write the same image: a new DcmFileFormat filled with the same element values
// through putAndInsert... (the pixel data copied in by the library), then saveFile. Both as a new
// file, and the first way once more over the file the previous call wrote.
#include "bench/dicom/DicomBenchRows.h"
#include "foundations/dicom/writing/tests/AcquisitionRows.h"

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrsl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace velor::bench::dicom {

namespace {
namespace rows = velor::dicom::writing::testing;

// One element's value as a caller holds it before handing it to DCMTK: texts as text, numbers
// and byte or word strings as their samples, sequences as items of such values.
struct HeldValue
{
  DcmTag tag;
  OFString text;
  std::vector<uint8_t> bytes;
  std::vector<std::vector<HeldValue>> items;
};

// The sample access of the toolkit's elements, by sample type.
OFCondition GetArray(DcmElement& e, Uint8*& v)
{
  return e.getUint8Array(v);
}
OFCondition GetArray(DcmElement& e, Uint16*& v)
{
  return e.getUint16Array(v);
}
OFCondition GetArray(DcmElement& e, Sint16*& v)
{
  return e.getSint16Array(v);
}
OFCondition GetArray(DcmElement& e, Uint32*& v)
{
  return e.getUint32Array(v);
}
OFCondition GetArray(DcmElement& e, Sint32*& v)
{
  return e.getSint32Array(v);
}
OFCondition GetArray(DcmElement& e, Float32*& v)
{
  return e.getFloat32Array(v);
}
OFCondition GetArray(DcmElement& e, Float64*& v)
{
  return e.getFloat64Array(v);
}
OFCondition PutArray(DcmItem& i, const DcmTag& t, const Uint8* v, unsigned long n)
{
  return i.putAndInsertUint8Array(t, v, n);
}
OFCondition PutArray(DcmItem& i, const DcmTag& t, const Uint16* v, unsigned long n)
{
  return i.putAndInsertUint16Array(t, v, n);
}
OFCondition PutArray(DcmItem& i, const DcmTag& t, const Sint16* v, unsigned long n)
{
  return i.putAndInsertSint16Array(t, v, n);
}
OFCondition PutArray(DcmItem& i, const DcmTag& t, const Uint32* v, unsigned long n)
{
  return i.putAndInsertUint32Array(t, v, n);
}
OFCondition PutArray(DcmItem& i, const DcmTag& t, const Float32* v, unsigned long n)
{
  return i.putAndInsertFloat32Array(t, v, n);
}
OFCondition PutArray(DcmItem& i, const DcmTag& t, const Float64* v, unsigned long n)
{
  return i.putAndInsertFloat64Array(t, v, n);
}
OFCondition PutArray(DcmItem& i, const DcmTag& t, const Sint32* v, unsigned long n)
{
  // No putAndInsert... for several SL values: the element is made as that call makes it.
  auto element = std::make_unique<DcmSignedLong>(t);
  OFCondition done = element->putSint32Array(v, n);
  if (done.good())
    done = i.insert(element.get(), OFTrue);
  if (done.good())
    element.release(); // the item's
  return done;
}

// Calls f with a sample of the VR's type; false for VRs not held as samples.
template <class F>
bool WithSampleType(DcmEVR vr, F&& f)
{
  switch (vr) {
  case EVR_OB:
  case EVR_UN:
    return f(Uint8{});
  case EVR_US:
  case EVR_OW:
  case EVR_PixelData:
    return f(Uint16{});
  case EVR_SS:
    return f(Sint16{});
  case EVR_UL:
    return f(Uint32{});
  case EVR_SL:
    return f(Sint32{});
  case EVR_FL:
    return f(Float32{});
  case EVR_FD:
    return f(Float64{});
  default:
    return false;
  }
}

bool Hold(DcmItem& item, std::vector<HeldValue>& values);

bool HoldElement(DcmElement& element, HeldValue& held)
{
  held.tag = element.getTag();
  if (element.ident() == EVR_SQ) {
    auto& sequence = static_cast<DcmSequenceOfItems&>(element);
    for (unsigned long i = 0; i < sequence.card(); ++i) {
      if (!Hold(*sequence.getItem(i), held.items.emplace_back()))
        return false;
    }
    return true;
  }
  if (element.isaString())
    return element.getOFStringArray(held.text).good();
  return WithSampleType(element.ident(), [&](auto sample) {
    decltype(sample)* samples = nullptr;
    if (GetArray(element, samples).bad())
      return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
    if (samples != nullptr)
      held.bytes.assign(bytes, bytes + element.getLength());
    return true;
  });
}

bool Hold(DcmItem& item, std::vector<HeldValue>& values)
{
  for (unsigned long i = 0; i < item.card(); ++i) {
    DcmElement* element = item.getElement(i);
    if (element == nullptr || element->getGTag() == 0x0002 || element->getETag() == 0x0000)
      continue; // the meta group and group lengths are DCMTK's to write
    if (!HoldElement(*element, values.emplace_back()))
      return false;
  }
  return true;
}

bool Put(DcmItem& item, const std::vector<HeldValue>& values)
{
  for (const HeldValue& held : values) {
    if (held.tag.getEVR() == EVR_SQ) {
      if (item.insertEmptyElement(held.tag, OFTrue).bad())
        return false;
      for (const std::vector<HeldValue>& values : held.items) {
        auto child = std::make_unique<DcmItem>();
        if (!Put(*child, values) || item.insertSequenceItem(held.tag, child.get()).bad())
          return false;
        child.release(); // the sequence's
      }
      continue;
    }
    if (held.tag.getVR().isaString()) {
      if (item.putAndInsertOFStringArray(held.tag, held.text, OFTrue).bad())
        return false;
      continue;
    }
    // Samples straight from the caller's buffer (the pixel data too): DCMTK copies them into
    // its element.
    const bool put = WithSampleType(held.tag.getEVR(), [&](auto sample) {
      using T = decltype(sample);
      return PutArray(item, held.tag, reinterpret_cast<const T*>(held.bytes.data()),
                      held.bytes.size() / sizeof(T))
          .good();
    });
    if (!put)
      return false;
  }
  return true;
}

// The rows of the image, kept for every iteration.
struct WriteInputs
{
  rows::Acquisition acquisition;
  rows::ImageDataRow* image = nullptr;
  std::string ours;
  std::string dcmtk;
  DcmFileFormat file;
  std::vector<HeldValue> values;
};
} // namespace

void AddWritingRows(PeerTable& table, const DicomBenchInputs& inputs)
{
  auto state = std::make_shared<WriteInputs>();
  state->image = state->acquisition.AddImage(rows::SOPClass::ComputedRadiographyImageStorage, "CR");
  state->acquisition.SetPixels(*state->image, 2370, 1920, 1);
  const std::filesystem::path folder = std::filesystem::path(inputs.crFile).parent_path();
  state->ours = (folder / "written_ours.dcm").string();
  state->dcmtk = (folder / "written_dcmtk.dcm").string();
  // DCMTK gets exactly the data set we write: in memory, and as the values it was made from.
  if (!rows::WriteThroughType0(state->image, state->ours) ||
      state->file.loadFile(state->ours.c_str()).bad() ||
      state->file.loadAllDataIntoMemory().bad() || !Hold(*state->file.getDataset(), state->values))
    std::abort();
  // Every acquired image is a new file: the first rows write where no file is (the previous
  // iteration's files removed untimed). The last row writes over the file of the previous
  // iteration, where DCMTK truncates it and ours writes a new file and renames it over the old
  // one (so a failed save keeps the old file); on ext4 that rename also starts writing the new
  // file's blocks out, which keeps a replaced file whole across a crash.
  const auto removeBoth = [state] {
    std::remove(state->ours.c_str());
    std::remove(state->dcmtk.c_str());
  };
  const auto ours = [state] {
    if (!rows::WriteThroughType0(state->image, state->ours))
      std::abort();
  };
  const auto dcmtkSave = [state] {
    if (state->file.saveFile(state->dcmtk.c_str(), EXS_LittleEndianExplicit).bad())
      std::abort();
  };
  table.Add("write CR file (9 MB) through type 0", ours, dcmtkSave,
            "DCMTK saveFile of a data set built beforehand", removeBoth);
  table.Add(
      "write CR file (9 MB), DCMTK build+save", ours,
      [state] {
        DcmFileFormat file;
        if (!Put(*file.getDataset(), state->values) ||
            file.saveFile(state->dcmtk.c_str(), EXS_LittleEndianExplicit).bad())
          std::abort();
      },
      "DCMTK new DcmFileFormat, putAndInsert... of each value, saveFile", removeBoth);
  table.Add("write CR file (9 MB) over the last one", ours, dcmtkSave,
            "DCMTK saveFile of a data set built beforehand, over its last file");
}

} // namespace velor::bench::dicom
