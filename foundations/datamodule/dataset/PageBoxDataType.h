// A box on a report page: its kind and its geometry as a list of integers.
#pragma once

#include "foundations/datamodule/values/MultiCodedStringDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"

#include <string>

namespace VemraDental::DataModule {
// The kind belongs to the object's class and the coordinates are its content: copying and
// assigning move the coordinates alone.
class PageBoxDataType
{
public:
  enum Kind : int
  {
    PageBox = 0,
    ImageBox = 1,
    TextBox = 2
  };

  PageBoxDataType() = default;
  // BoxKind is not taken over and starts as PageBox, so copying an ImageBoxDataType into a plain
  // PageBoxDataType gives kind 0.
  PageBoxDataType(const PageBoxDataType& other) { Coordinates = other.Coordinates; }
  // The kind stays the target's own.
  PageBoxDataType& operator=(const PageBoxDataType& other)
  {
    // Needed because Clear would otherwise empty the source in a self-assignment.
    if (this != &other) {
      Coordinates.Clear();
      Coordinates = other.Coordinates;
    }
    return *this;
  }
  virtual ~PageBoxDataType() { Coordinates.Clear(); }

  void Clear(bool includeCoordinates)
  {
    // With false nothing happens, and the kind is untouched either way.
    if (includeCoordinates)
      Coordinates.Clear();
  }
  void Clear() { Clear(true); }
  // Box lists hold every box they were given.
  bool IsNull() const { return false; }
  // A fixed text, whatever the coordinates are.
  std::string ToDescription() const { return "..."; }

  int BoxKind = PageBox;
  MultiCodedStringDataType<NumberDataType<int>, unsigned> Coordinates;
};

class ImageBoxDataType : public PageBoxDataType
{
public:
  // The base part starts as PageBox, so the kind is set in the body once that part exists.
  ImageBoxDataType() { BoxKind = ImageBox; }
  // Turns any box into an image box: a text box of kind 2 gives a copy with the same coordinates
  // and kind 1.
  ImageBoxDataType(const PageBoxDataType& other) : PageBoxDataType(other) { BoxKind = ImageBox; }
  ImageBoxDataType(const ImageBoxDataType& other) : PageBoxDataType(other) { BoxKind = ImageBox; }
  ImageBoxDataType& operator=(const PageBoxDataType& other)
  {
    // Leaves BoxKind alone, so the target is still an image box after taking a text box's
    // coordinates.
    PageBoxDataType::operator=(other);
    return *this;
  }
  ImageBoxDataType& operator=(const ImageBoxDataType& other)
  {
    PageBoxDataType::operator=(other);
    return *this;
  }
  // Clears nothing itself; the coordinates are emptied by the base destructor.
  ~ImageBoxDataType() override { Clear(false); }
};

class TextBoxDataType : public PageBoxDataType
{
public:
  TextBoxDataType() { BoxKind = TextBox; }
  // Accepts any kind of box and keeps its coordinates, but the result is always a text box.
  TextBoxDataType(const PageBoxDataType& other) : PageBoxDataType(other) { BoxKind = TextBox; }
  TextBoxDataType(const TextBoxDataType& other) : PageBoxDataType(other) { BoxKind = TextBox; }
  TextBoxDataType& operator=(const PageBoxDataType& other)
  {
    PageBoxDataType::operator=(other);
    return *this;
  }
  TextBoxDataType& operator=(const TextBoxDataType& other)
  {
    PageBoxDataType::operator=(other);
    return *this;
  }
  ~TextBoxDataType() override { Clear(false); }
};
} // namespace VemraDental::DataModule
