// A device with one synthetic channel on the acquisition framework: each acquisition produces
// a configured number of gradient images of a configured size and depth, owned by the device
// until the writer hands them back. Shared by the in-process tests and the test plug-in module.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "acquisition/framework/AcquisitionChannel.h"
#include "acquisition/framework/AcquisitionDevice.h"
#include "foundations/datamodule/dataset/CrSeriesDataRow.h"
#include "foundations/datamodule/dataset/ImageDataRow.h"
#include "foundations/imaging/VXBuffer2D.h"

namespace velor::acquisition::testing {

inline constexpr PluginModuleConstants kSyntheticModule{"VelorTestPlugin", 5, 4, "1.0.0.7",
                                                        "16/12/26"};

struct SyntheticSettings
{
  uint32_t images = 1;
  int32_t width = 64;
  int32_t height = 48;
  uint32_t bits = 12;
  // Extra bytes at the end of every row.
  int32_t padding = 0;
  bool acquisitionResult = true;
  VemraDental::DataModule::Modality::Enum sensorKind = VemraDental::DataModule::Modality::CR;
};

class SyntheticChannel : public AcquisitionChannel
{
public:
  VemraDental::DataModule::SOPClass::Enum GetImageClass() override
  {
    return VemraDental::DataModule::SOPClass::ComputedRadiographyImageStorage;
  }
  VemraDental::DataModule::Modality::Enum GetSensorKind() override { return settings.sensorKind; }
  bool ImportPatientData(VemraDental::DataModule::EquipmentDataRow*, ImageWord) override
  {
    ++imports;
    return true;
  }
  bool AfterImageAttributes(VXBuffer2D&, VemraDental::DataModule::InstanceDataRow*,
                            ImageWord) override
  {
    return true;
  }
  // What a CR device channel fills: the CR series' body part, the view position left empty,
  // the patient orientation of a plate read from the front.
  bool FillImageAttributes(VemraDental::DataModule::InstanceDataRow* instance, ImageWord) override
  {
    using namespace VemraDental::DataModule;
    if (auto* series = dynamic_cast<CrSeriesDataRow*>(GetSeriesRow())) {
      series->BodyPartExamined = static_cast<BodyPart::Enum>(25); // JAW
      series->ViewPosition.SetPresent(true);
    }
    if (auto* image = dynamic_cast<ImageDataRow*>(instance)) {
      image->PatientOrientation[DirectionAxes::RowDirection].FromString("A");
      image->PatientOrientation[DirectionAxes::ColumnDirection].FromString("F");
    }
    return true;
  }
  std::string GetName() override { return "Synthetic channel"; }

  // The hooks that only other plug-ins' channels answer: refused unless `hooks` is on, so a
  // sweep through the module can reach every capability of the table.
  bool GetText10008(std::string& text) override { return HookText(text); }
  bool GetText10010(std::string& text) override { return HookText(text); }
  bool GetValue10009(uint32_t& value) override
  {
    value = value10009;
    return hooks;
  }
  bool SetValue10009(uint32_t value) override
  {
    value10009 = hooks ? value : value10009;
    return hooks;
  }
  bool SetValue1000A(uint32_t) override { return hooks; }
  bool GetValue1000B(uint32_t& value) override
  {
    value = 0x1000B;
    return hooks;
  }
  bool SetPointer1000D(void*) override { return hooks; }
  bool SetPointer1000E(void*) override { return hooks; }
  bool Execute1000F() override { return hooks; }

  bool StartAcquisition() override
  {
    for (uint32_t i = 0; i < settings.images; ++i) {
      const int32_t bytes = settings.bits > 8 ? 2 : 1;
      const int32_t stride = settings.width * bytes + settings.padding;
      // A gradient over the stored range, as the device would deliver it; the memory is the
      // device's until the writer hands it back.
      auto owner =
          std::make_unique<std::vector<uint8_t>>(static_cast<size_t>(stride) * settings.height);
      VXBuffer2D image(settings.width, settings.height, 1, settings.bits, stride, true);
      uint8_t* data = owner->data();
      image.SetPlane(data, 0);
      const uint32_t top = (1u << settings.bits) - 1;
      for (int32_t y = 0; y < settings.height; ++y) {
        for (int32_t x = 0; x < settings.width; ++x) {
          const uint32_t value = (static_cast<uint32_t>(x + y + i) * 37u) % (top + 1);
          if (bytes == 2) {
            reinterpret_cast<uint16_t*>(data + y * stride)[x] = static_cast<uint16_t>(value);
          } else {
            data[y * stride + x] = static_cast<uint8_t>(value);
          }
        }
      }
      owners.insert(owner.get());
      FinishImage(image, reinterpret_cast<ImageWord>(owner.release()), i);
    }
    return settings.acquisitionResult;
  }

  SyntheticSettings settings;
  std::set<std::vector<uint8_t>*> owners;
  int imports = 0;
  bool hooks = false;
  uint32_t value10009 = 0;

private:
  bool HookText(std::string& text) const
  {
    text = hooks ? "hook" : "";
    return hooks;
  }
};

class SyntheticDevice : public AcquisitionDevice
{
public:
  SyntheticDevice() : AcquisitionDevice(kSyntheticModule) {}

  void OnImageStored(AcquisitionChannel*, ImageWord sourceWord, ImageWord imageSource) override
  {
    auto* owner = reinterpret_cast<std::vector<uint8_t>*>(sourceWord);
    channel.owners.erase(owner);
    delete owner;
    // A device keeps the source of an image that was not stored.
    (LastImageStoreSucceeded() ? storedSources : keptSources)
        .push_back(static_cast<uint32_t>(imageSource));
  }
  bool AddSubModuleVersions(std::vector<std::string>& list) override
  {
    list.push_back(FormatSubModuleVersion("SyntheticScan.exe", "2.0.1", "01/12/26"));
    return true;
  }
  std::string GetDeviceInfoText() override { return infoText; }
  std::string GetModelName() override { return "Synthetic Scanner"; }
  std::string GetManufacturerName() override { return "Velor"; }
  bool SetConfigurationText(const std::string&) override { return acceptsConfiguration; }
  int32_t RegisterChannels() override
  {
    const bool added = AddChannel(&channel, MakeChannelId(GetDeviceId(), 4));
    ThrowEvent(GetDeviceId(), AcquisitionEvent::ChannelListChanged);
    return added ? 1 : 0;
  }
  int32_t UnregisterChannels() override
  {
    RemoveChannel(&channel);
    ThrowEvent(GetDeviceId(), AcquisitionEvent::ChannelListChanged);
    return 1;
  }

  SyntheticChannel channel;
  std::string infoText;
  bool acceptsConfiguration = false;
  std::vector<uint32_t> storedSources;
  std::vector<uint32_t> keptSources;
};

} // namespace velor::acquisition::testing
