// Codec registry: the table, dispatch by id, extension and content, the settings, the progress
// adapter and the buffer classes' file operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/Utf8FileOpen.h"
#include "foundations/vxcodec/VXCodecProgress.h"
#include "foundations/vxcodec/VXCodecSettings.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/tests/CodecTestSupport.h"

using namespace velor::vxcodec;

using namespace codectest;

namespace {

// Builds without JPEG 2000 (the acquisition plug-ins) leave that codec out of the table.
#ifdef VXCODEC_WITHOUT_JPEG2000
constexpr bool kHasJpeg2000 = false;
#else
constexpr bool kHasJpeg2000 = true;
#endif
constexpr int kJpeg2000Id = kHasJpeg2000 ? 1 : 6;

TEST(CodecTable, HoldsTheCodecsATerminatorAndTheFallback)
{
  VXImageCodec* const* table = GetImageCodecTable();
  struct Entry
  {
    const char* name;
    int id;
    int capabilities;
    const char* extensions;
  };
  // The full table in lookup order.
  const Entry expected[] = {
      {"JPEG", 0, 7, "jpg jpeg jpe"},
      {"TIFF", 2, 7, "tif tiff"},
      {"PNG", 3, 7, "png"},
      {"BMP", 4, 7, "bmp"},
      {"DICOM", 5, 7, "dcm dicom pano zep ceph zmb sc io crceph crpano crio"},
      {"JPEG2000", 1, 7, "j2k jp2"},
  };
  const size_t count = std::size(expected) - (kHasJpeg2000 ? 0 : 1);
  size_t i = 0;
  for (; table[i] != nullptr; ++i) {
    ASSERT_LT(i, count);
    SCOPED_TRACE(table[i]->Name());
    const Entry& entry = expected[i];
    EXPECT_STREQ(table[i]->Name(), entry.name);
    EXPECT_EQ(table[i]->FormatId(), entry.id);
    EXPECT_EQ(table[i]->Capabilities(), entry.capabilities);
    std::string extensions;
    for (const char* const* e = table[i]->Extensions(); *e != nullptr; ++e)
      extensions.append(extensions.empty() ? "" : " ").append(*e);
    EXPECT_EQ(extensions, entry.extensions);
    EXPECT_TRUE(table[i]->CanLoad());
    EXPECT_TRUE(table[i]->CanSave());
  }
  EXPECT_EQ(i, count);
  VXImageCodec* fallback = table[i + 1];
  EXPECT_STREQ(fallback->Name(), "Unknown");
  EXPECT_EQ(fallback->FormatId(), 6);
  EXPECT_FALSE(fallback->CanLoad());
  EXPECT_FALSE(fallback->CanSave());
  EXPECT_EQ(fallback->Extensions()[0], nullptr);
  EXPECT_EQ(fallback->Signatures(), nullptr);
  VXImage image;
  VXBuffer2DInfo info;
  EXPECT_FALSE(fallback->Load(&image, "a.x", nullptr, nullptr, 0));
  EXPECT_FALSE(fallback->Save(&image, "a.x", nullptr, nullptr, 0));
  EXPECT_FALSE(fallback->ReadInfo(&info, "a.x", 0));
  EXPECT_FALSE(fallback->HasThumbnail("a.x"));
  EXPECT_FALSE(fallback->LoadThumbnail(&image, "a.x"));

  EXPECT_STREQ(FindImageCodecById(3)->Name(), "PNG");
  EXPECT_EQ(FindImageCodecById(99), fallback);
}

TEST(CodecDispatch, ByExtensionIgnoresCaseAndFallsBack)
{
  struct Case
  {
    const char* path;
    int id;
  };
  const Case cases[] = {
      {"scan.tif", 2},        {"SCAN.TIFF", 2},
      {"a/b/c.Png", 3},       {"x.bMp", 4},
      {"archive.tar.png", 3}, {"noextension", 6},
      {"folder.d/file", 6},   {"image.jpg2", 6},
      {"image.", 6},          {"", 6},
      {"dir.png/file", 6},    {"photo.xyz", 6},
      {"x.J2K", kJpeg2000Id}, {"x.jp2", kJpeg2000Id},
      {"x.jpe", 0},           {"study.CRPANO", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetImageFormatIdByExtension(c.path), c.id);
  }
  EXPECT_EQ(FindImageCodecForFile("", false), nullptr);
  EXPECT_EQ(FindImageCodecForFile("x.unknown", false)->FormatId(), 6);
  EXPECT_EQ(FindImageCodecForSaving("x.unknown"), nullptr);
  EXPECT_EQ(FindImageCodecForLoading("x.unknown", 0), nullptr);
  EXPECT_EQ(FindImageCodecForSaving("x.PNG")->FormatId(), 3);
}

// Files whose content and name disagree, dispatched with and without flag 4.
TEST(CodecDispatch, ByContentOnATableOfFiles)
{
  TempFolder folder;
  VXImage source;
  FillPattern(source, 6, 4, 1, 8);
  ASSERT_TRUE(SaveImageFile(&source, folder / "grey.png", nullptr, nullptr, 0));
  ASSERT_TRUE(SaveImageFile(&source, folder / "grey.bmp", nullptr, nullptr, 0));
  ASSERT_TRUE(SaveImageFile(&source, folder / "grey.tif", nullptr, nullptr, 0));
  std::filesystem::copy_file(folder / "grey.png", folder / "png-named.bmp");
  std::filesystem::copy_file(folder / "grey.bmp", folder / "bmp-named.tif");
  std::filesystem::copy_file(folder / "grey.tif", folder / "tif-named.png");
  std::filesystem::copy_file(folder / "grey.tif", folder / "tif-no-extension");
  WriteBytes(folder / "text.png", {'h', 'e', 'l', 'l', 'o', '\n'});
  WriteBytes(folder / "short.tif", {0x49, 0x49, 0x2A});
  WriteBytes(folder / "big-endian.bmp", {0x4D, 0x4D, 0x00, 0x2A, 0, 0, 0, 8});
  WriteBytes(folder / "empty.png", {});
  WriteBytes(folder / "codestream.dcm", {0xFF, 0x4F, 0xFF, 0x51, 0, 0});

  struct Case
  {
    const char* name;
    int byContent;    // id of the content lookup
    bool loads;       // LoadImageFile with flag 4
    bool loadsByName; // LoadImageFile without flag 4
  };
  const Case cases[] = {
      {"grey.png", 3, true, true},
      {"png-named.bmp", 3, true, false},
      {"bmp-named.tif", 4, true, false},
      {"tif-named.png", 2, true, false},
      {"tif-no-extension", 2, true, false},
      {"text.png", 6, false, false},
      {"short.tif", 6, false, false},
      {"big-endian.bmp", 2, false, false},
      {"empty.png", 6, false, false},
      {"missing.png", 6, false, false},
      {"codestream.dcm", kJpeg2000Id, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / c.name;
    EXPECT_EQ(GetImageFormatIdByContent(path), c.byContent);
    VXImage image;
    EXPECT_EQ(LoadImageFile(&image, path, nullptr, nullptr, 4), c.loads);
    if (c.loads) {
      EXPECT_TRUE(
          SamplesEqual(image, [&](uint32_t p, int x, int y) { return Sample(source, p, x, y); }));
    }
    VXImage byName;
    EXPECT_EQ(LoadImageFile(&byName, path, nullptr, nullptr, 0), c.loadsByName);
    VXBuffer2DInfo info;
    EXPECT_EQ(ReadImageFileInfo(&info, path, 4), c.loads);
  }
  EXPECT_EQ(FindImageCodecForFile(folder / "text.png", true), nullptr);
  EXPECT_EQ(FindImageCodecForFile("", true), nullptr);
}

TEST(CodecDispatch, MatchFileSignatureComparesAtTheOffsetAndRestoresThePosition)
{
  TempFolder folder;
  WriteBytes(folder / "bytes", {1, 2, 3, 4, 5, 6});
  UniqueFile file(FileOpenUtf8(folder / "bytes", "rb"));
  ASSERT_TRUE(file);
  const uint8_t at2[] = {3, 4};
  const uint8_t past[] = {6, 7};
  const VXImageCodecSignature hit = {2, 2, at2};
  const VXImageCodecSignature miss = {1, 2, at2};
  const VXImageCodecSignature beyond = {5, 2, past};
  const VXImageCodecSignature empty = {0, 0, at2};
  const VXImageCodecSignature noBytes = {0, 2, nullptr};
  EXPECT_TRUE(MatchFileSignature(&hit, file.get()));
  EXPECT_EQ(std::ftell(file.get()), 0);
  EXPECT_FALSE(MatchFileSignature(&miss, file.get()));
  EXPECT_FALSE(MatchFileSignature(&beyond, file.get()));
  EXPECT_EQ(std::ftell(file.get()), 0);
  EXPECT_FALSE(MatchFileSignature(&empty, file.get()));
  EXPECT_FALSE(MatchFileSignature(&noBytes, file.get()));
  EXPECT_FALSE(MatchFileSignature(nullptr, file.get()));
  EXPECT_FALSE(MatchFileSignature(&hit, nullptr));
}

TEST(CodecSettings, ClampsQualityOnlyAndKeepsTheFixedFileValues)
{
  EXPECT_EQ(GetJpegFileQuality(), 90);
  EXPECT_EQ(GetTiffFileCompression(), 2);
  EXPECT_EQ(GetDefaultJpegQuality(), 75);
  const int savedQuality = GetJpegQuality();
  SetJpegQuality(-5);
  EXPECT_EQ(GetJpegQuality(), 0);
  SetJpegQuality(250);
  EXPECT_EQ(GetJpegQuality(), 100);
  SetJpegQuality(savedQuality);
  const int savedMode = GetJpegEncodingMode();
  const int odd = 42;
  SetJpegEncodingMode(&odd);
  EXPECT_EQ(GetJpegEncodingMode(), 42);
  SetJpegEncodingMode(&savedMode);
  const int savedTiff = GetTiffCompression();
  const int seven = 7;
  SetTiffCompression(&seven);
  EXPECT_EQ(GetTiffCompression(), 7);
  SetTiffCompression(&savedTiff);
}

// A host sets the quality while a writer thread encodes (the thread sanitizer build checks the
// race); every value read is one that was set.
TEST(CodecSettings, SetWhileAnotherThreadReads)
{
  const int savedQuality = GetJpegQuality();
  std::thread setter([] {
    for (int i = 0; i < 2000; ++i)
      SetJpegQuality(i % 2 == 0 ? 10 : 20);
  });
  for (int i = 0; i < 2000; ++i) {
    const int quality = GetJpegQuality();
    EXPECT_TRUE(quality == savedQuality || quality == 10 || quality == 20) << quality;
  }
  setter.join();
  SetJpegQuality(savedQuality);
}

TEST(CodecProgress, AdapterTurnsPercentIntoRows)
{
  struct Seen
  {
    int rows = -1;
    VXBuffer2D* buffer = nullptr;
  } seen;
  VXBuffer2D buffer(10, 400, 1, 8, 0, true);
  auto callback = [](VXBuffer2D* b, int32_t rows, void* user) {
    auto* s = static_cast<Seen*>(user);
    s->rows = rows;
    s->buffer = b;
    return rows < 300;
  };
  VXImageProgress progress(&buffer, callback, &seen);
  EXPECT_TRUE(progress.OnProgress(50));
  EXPECT_EQ(seen.rows, 200);
  EXPECT_EQ(seen.buffer, &buffer);
  EXPECT_TRUE(progress.OnProgress(33));
  EXPECT_EQ(seen.rows, 132);
  EXPECT_FALSE(progress.OnProgress(100));
  EXPECT_EQ(seen.rows, 400);
  EXPECT_TRUE(VXImageProgress(nullptr, callback, &seen).OnProgress(50));
  EXPECT_TRUE(VXImageProgress(&buffer, nullptr, &seen).OnProgress(50));
  EXPECT_TRUE(VXCodecProgress().OnProgress(10));
}

// What each codec passes to the caller's callback for a 4-row image: the framework codecs
// report the rounded share of rows done (0 first, the height last; the JPEG dispatcher decodes
// with the build that reads the header in the same run, so it reports like the others), the
// others each row index. A callback that refuses a row's report ends the save or load with
// false, and no further row is reported.
TEST(CodecProgress, EveryCodecReportsRowsAndStopsWhenRefused)
{
  TempFolder folder;
  VXImage source;
  FillPattern(source, 6, 4, 1, 8);
  struct Log
  {
    std::vector<int> rows;
    size_t refuseAt = 0; // 1-based call that answers false; 0 never
  };
  auto callback = [](VXBuffer2D*, int32_t rows, void* user) {
    auto* log = static_cast<Log*>(user);
    log->rows.push_back(rows);
    return log->rows.size() != log->refuseAt;
  };
  using Rows = std::vector<int>;
  struct Case
  {
    const char* file;
    Rows saved;
    Rows loaded;
    size_t refuseAt;    // the first call of the load that reports a row
    bool abortReleases; // a refused load leaves the target without planes
  };
  const Rows driver = {0, 0, 1, 2, 3, 4};
  const Rows perRow = {0, 1, 2, 3};
  std::vector<Case> cases = {
      {"p.tif", driver, driver, 2, true}, {"p.jpg", driver, driver, 2, true},
      {"p.png", perRow, perRow, 1, true}, {"p.bmp", perRow, perRow, 1, false},
      {"p.dcm", perRow, perRow, 1, true},
  };
  if (kHasJpeg2000)
    cases.push_back({"p.j2k", driver, driver, 2, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder / c.file;
    Log saving;
    ASSERT_TRUE(SaveImageFile(&source, path, callback, &saving, 0));
    EXPECT_EQ(saving.rows, c.saved);
    Log loading;
    VXImage image;
    ASSERT_TRUE(LoadImageFile(&image, path, callback, &loading, 0));
    EXPECT_EQ(loading.rows, c.loaded);

    Log refusingLoad;
    refusingLoad.refuseAt = c.refuseAt;
    VXImage refused;
    EXPECT_FALSE(LoadImageFile(&refused, path, callback, &refusingLoad, 0));
    // The framework's closing report (100 percent) may follow the refusal.
    EXPECT_LE(refusingLoad.rows.size(), c.refuseAt + 1);
    if (c.abortReleases) {
      EXPECT_EQ(refused.GetPlanePtr(0), nullptr);
    }
    Log refusingSave;
    refusingSave.refuseAt = 2;
    EXPECT_FALSE(SaveImageFile(&source, folder / (std::string("refused-") + c.file), callback,
                               &refusingSave, 0));
  }
}

// An exception out of a codec's work (here the caller's own callback; in the field a refused
// allocation for a size read from a file) ends that load or save with false and closes what the
// codec opened, instead of reaching a caller that expects an answer.
TEST(CodecDispatch, AnExceptionIsTheCallsFailure)
{
  TempFolder folder;
  VXImage source;
  FillPattern(source, 6, 4, 1, 8);
  auto throwing = [](VXBuffer2D*, int32_t, void*) -> bool { throw std::bad_alloc(); };
  std::vector<std::string> files = {"t.tif", "t.jpg", "t.png", "t.bmp", "t.dcm"};
  if (kHasJpeg2000)
    files.push_back("t.j2k");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string path = folder / file;
    EXPECT_FALSE(SaveImageFile(&source, folder / ("thrown-" + file), throwing, nullptr, 0));
    ASSERT_TRUE(SaveImageFile(&source, path, nullptr, nullptr, 0));
    VXImage image;
    EXPECT_FALSE(LoadImageFile(&image, path, throwing, nullptr, 0));
    VXImage again; // nothing was left half open
    EXPECT_TRUE(LoadImageFile(&again, path, nullptr, nullptr, 0));
  }
}

TEST(CodecDispatch, SavingRefusesSignedBuffersUnlessAllowed)
{
  TempFolder folder;
  VXImage image;
  FillPattern(image, 3, 2, 1, 8);
  image.SetUnsigned(false);
  EXPECT_FALSE(SaveImageFile(&image, folder / "signed.png", nullptr, nullptr, 0));
  EXPECT_FALSE(std::filesystem::exists(folder / "signed.png"));
  EXPECT_TRUE(SaveImageFile(&image, folder / "signed.png", nullptr, nullptr, 0x10));
  image.SetUnsigned(true);
  // Bit value 1 only matters when loading.
  EXPECT_TRUE(SaveImageFile(&image, folder / "thumbnail-flag.png", nullptr, nullptr, 1));
  EXPECT_FALSE(SaveImageFile(&image, folder / "unknown.xyz", nullptr, nullptr, 0));
  EXPECT_FALSE(SaveImageFile(&image, "", nullptr, nullptr, 0));
}

// The buffer classes' file operations go through the registry: a description on the info
// and buffer classes, the whole image on VXImage.
TEST(ImageFileOperations, LoadSaveAndDescribe)
{
  TempFolder folder;
  VXImage source;
  FillPattern(source, 9, 5, 3, 8);
  ASSERT_TRUE(source.Save(folder / "rgb.tif", 0));

  VXBuffer2DInfo info;
  ASSERT_TRUE(info.Load(folder / "rgb.tif", 0));
  EXPECT_EQ(info.GetWidth(), 9);
  EXPECT_EQ(info.GetHeight(), 5);
  EXPECT_EQ(info.GetChannels(), 3u);
  EXPECT_EQ(info.GetBits(), 8u);

  VXImageMemory described;
  ASSERT_TRUE(described.Load(folder / "rgb.tif", 0));
  EXPECT_EQ(described.GetWidth(), 9);
  EXPECT_EQ(described.GetPlanePtr(0), nullptr);

  VXImage loaded;
  VXBufferInfo& asBase = loaded;
  ASSERT_TRUE(asBase.Load(folder / "rgb.tif", 0));
  EXPECT_TRUE(loaded.IsUnsigned());
  EXPECT_TRUE(
      SamplesEqual(loaded, [&](uint32_t p, int x, int y) { return Sample(source, p, x, y); }));

  EXPECT_FALSE(loaded.Load(folder / "missing.tif", 0));
  EXPECT_FALSE(info.Load(folder / "missing.bmp", 0));
}

TEST(FileOpen, Utf8PathsAndEmptyArguments)
{
  TempFolder folder;
  const std::string path = folder / "b\xC3\xA4ume \xE6\x97\xA5.png";
  VXImage image;
  FillPattern(image, 2, 2, 1, 8);
  ASSERT_TRUE(image.Save(path, 0));
  EXPECT_TRUE(FileIsReadable(path));
  EXPECT_FALSE(FileIsReadable(""));
  EXPECT_FALSE(FileIsReadable(folder / "missing"));
  EXPECT_EQ(FileOpenUtf8(path, ""), nullptr);
  EXPECT_EQ(FileOpenUtf8("", "rb"), nullptr);
  EXPECT_EQ(Utf8FileOpen(nullptr, "rb"), nullptr);
  auto ansi = Utf8ToAnsi("caf\xC3\xA9");
  ASSERT_TRUE(ansi);
  EXPECT_STREQ(ansi.get(), "caf\xE9");
  EXPECT_FALSE(Utf8ToAnsi(nullptr));
}

} // namespace
