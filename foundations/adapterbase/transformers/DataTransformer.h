// The base of the pixel-data encoders and decoders: whether each frame is stored as one
// compressed stream (encapsulated pixel data) or as its plain samples.
#pragma once

namespace VemraDental::DataModule::DataTransformerModule {
class DataTransformer
{
public:
  explicit DataTransformer(bool encapsulated) : encapsulated_(encapsulated) {}
  DataTransformer(const DataTransformer&) = delete;
  DataTransformer& operator=(const DataTransformer&) = delete;
  virtual ~DataTransformer() = default;

  bool IsEncapsulated() const { return encapsulated_; }

private:
  bool encapsulated_;
};
} // namespace VemraDental::DataModule::DataTransformerModule
