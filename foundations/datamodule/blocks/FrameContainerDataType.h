// The pixel data of an image split into frames, each frame into plane buffers. Buffers share
// their blocks: assigning frames or containers never copies pixel bytes.
#pragma once

#include "foundations/datamodule/blocks/IndexEnumerations.h"
#include "foundations/datamodule/blocks/PointerDataType.h"
#include "foundations/datamodule/values/CoreDataType.h"
#include "foundations/datamodule/values/NumberDataType.h"

#include <cstdint>
#include <map>
#include <memory>

namespace VemraDental::DataModule {

class FrameContainerDataType
{
public:
  class Frame
  {
  public:
    using PlaneMap = std::map<uint32_t, std::unique_ptr<PointerDataType>>;

    explicit Frame(const FrameContainerDataType* container) : container_(container) {}
    Frame(const Frame&) = delete;
    // Shares the source's blocks under the same keys.
    Frame& operator=(const Frame& other);
    ~Frame() { Clear(); }

    // The container's attributes; a frame without a container reads null values.
    const NumberDataType<unsigned>& GetHeight() const;
    const NumberDataType<unsigned>& GetWidth() const;
    const NumberDataType<int>& GetLineStep() const;
    const NumberDataType<unsigned>& GetBitsAllocated() const;
    const NumberDataType<unsigned>& GetBitsStored() const;
    const NumberDataType<unsigned>& GetSamplesPerPixel() const;
    const CoreDataType<Interlacing::Enum>& GetInterlacing() const;
    const CoreDataType<bool>& GetCompressed() const;
    const CoreDataType<bool>& GetSigned() const;

    // A planar frame (Interlacing set and 0) keeps a buffer per plane; any other frame keeps
    // its one buffer under key 0.
    uint8_t* GetPlaneData(uint32_t plane) const;
    uint8_t* GetPlaneData(const uint32_t* plane) const;
    uint32_t GetPlaneSize(uint32_t key) const;
    // The key is used as given.
    bool SetPlane(uint8_t* data, uint32_t size, uint32_t key, bool owns);
    void SetOwnsPlaneData(bool owns);
    uint64_t GetTotalSize() const;
    bool IsNull() const;
    void Clear() { planes_.clear(); }

    const PlaneMap& GetPlanes() const { return planes_; }
    const PointerDataType* GetPlane(uint32_t key) const;

  private:
    bool IsPlanar() const;

    const FrameContainerDataType* container_;
    PlaneMap planes_;
  };

  using FrameMap = std::map<uint32_t, std::unique_ptr<Frame>>;

  FrameContainerDataType() = default;
  FrameContainerDataType(const FrameContainerDataType& other) { *this = other; }
  FrameContainerDataType& operator=(const FrameContainerDataType& other);
  virtual ~FrameContainerDataType() { Clear(); }

  // The frames and the attributes; the loaded flag stays.
  virtual void Clear();

  // A new empty frame under the number, replacing any frame there; null on failure.
  Frame* AddFrame(uint32_t number);
  bool RemoveFrame(uint32_t number);
  Frame* GetFrame(uint32_t number) const;
  bool HasFrame(uint32_t number) const { return frames_.count(number) != 0; }
  // The highest frame number plus 1; 0 without frames.
  uint32_t GetFrameCount() const;
  bool IsNull() const;
  bool IsLoaded() const { return loaded_; }
  void SetLoaded(bool loaded) { loaded_ = loaded; }
  const FrameMap& GetFrames() const { return frames_; }

  NumberDataType<unsigned> Height;
  NumberDataType<unsigned> Width;
  NumberDataType<int> LineStep;
  NumberDataType<unsigned> BitsAllocated;
  NumberDataType<unsigned> BitsStored;
  NumberDataType<unsigned> SamplesPerPixel;
  CoreDataType<::VemraDental::DataModule::Interlacing::Enum> Interlacing;
  CoreDataType<bool> Compressed;
  CoreDataType<bool> Signed;

private:
  FrameMap frames_;
  bool loaded_ = false;
};

} // namespace VemraDental::DataModule
