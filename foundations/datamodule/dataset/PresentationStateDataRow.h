// Instance row of a softcopy presentation state.
#pragma once

#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/text/DateTimeDataType.h"
#include "foundations/datamodule/text/PersonNameDataType.h"
#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"
#include "foundations/datamodule/values/StringDataType.h"

namespace VemraDental::DataModule {
// Lets callers add and query image references without knowing the concrete presentation state. A
// class that keeps references overrides the virtual methods; one that does not inherits the false
// results.
class PresentationStateDataRow : public InstanceDataRow
{
public:
  PresentationStateDataRow();
  ~PresentationStateDataRow() override;

  void Clear(bool includeBases) override;
  // Takes over the attributes declared here and those of InstanceDataRow, but none that a derived
  // class adds.
  PresentationStateDataRow& operator=(const PresentationStateDataRow& other);

  using FrameList = MultiCodedStringDataType<NumberDataType<unsigned>, unsigned>;

  // Which images and frames the presentation state applies to; the base refers to none.
  virtual bool AddReferencedImage(const UIDDataType& seriesUid, const UIDDataType& instanceUid,
                                  SOPClass::Enum sopClass, const FrameList& frames);
  // Overloads share one name, so a derived class that declares just one of them hides the others
  // from calls made through its own type. GrayscalePresentationStateDataRow therefore declares all
  // of them.
  virtual bool AddReferencedImage(const UIDDataType& seriesUid, const UIDDataType& instanceUid,
                                  SOPClass::Enum sopClass, unsigned frame);
  virtual bool AddReferencedImage(const UIDDataType& seriesUid, const UIDDataType& instanceUid,
                                  SOPClass::Enum sopClass);
  // Takes the instance row in place of its UIDs and SOP class, which an override has to read from
  // the row and its series.
  virtual bool AddReferencedImageRow(InstanceDataRow* row, const FrameList& frames);
  virtual bool AddReferencedImageRow(InstanceDataRow* row, unsigned frame);
  virtual bool AddReferencedImageRow(InstanceDataRow* row);
  // Asks about one frame, while ReferencesImage asks about the instance without naming a frame.
  virtual bool ReferencesImageFrame(const UIDDataType& instanceUid, unsigned frame) const;
  virtual bool ReferencesImage(const UIDDataType& instanceUid) const;
  virtual bool ReferencesImageRowFrame(InstanceDataRow* row, unsigned frame) const;
  virtual bool ReferencesImageRow(InstanceDataRow* row) const;

  DateTimeDataType PresentationCreationDateTime;
  StringDataType ContentLabel;
  WStringDataType ContentDescription;
  PersonNameDataType ContentCreatorsName;

private:
  // Private and not virtual, which makes it fit to be called from the destructor.
  void ClearOwn();
  void AssignOwn(const PresentationStateDataRow& other);
};
} // namespace VemraDental::DataModule
