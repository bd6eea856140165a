// The process-wide kernel instance: creation, reuse, replacement by kind, the downgrade from
// the library-backed kind to the packed and portable kinds, and the identity texts.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundations/imaging/BufferTools.h"
#include "foundations/imaging/kernels/generic/BufferToolsGeneric.h"
#include "foundations/imaging/kernels/ipp/BufferToolsIPP.h"
#include "foundations/imaging/kernels/ipp/BufferToolsIPPTestHooks.h"
#include "foundations/imaging/kernels/ipp/IppBinding.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMX.h"
#include "foundations/imaging/kernels/packed/BufferToolsMMXTestHooks.h"
#include "platform/ipp/IppTestHooks.h"
#include "platform/win32/MessageBox.h"

using namespace velor::imaging;

namespace {

// Every test starts from the real processor, a library reporting 6.1 in all domains and no
// bound domain.
class BufferToolsFactoryTest : public ::testing::Test
{
protected:
  void SetUp() override { Restore(); }
  // Restoring comes first because the factory picks a kind from the current processor and library
  // state, so a leftover override could leave a downgraded instance for the next test.
  void TearDown() override
  {
    Restore();
    CreateBufferToolsInstance(BUFFERTOOLS_IPP, false);
  }
  static void Restore()
  {
    // Passing -1 drops an override and returns to what the processor really reports; 0 and 1 force
    // a feature off or on.
    SetProcessorFeaturesForTest(-1, -1);
    ippTestReset();
    ResetIppBindingsForTest();
    // The description outlives a reset of the bindings, so it needs a reset of its own.
    ResetIppDescriptionForTest();
  }
  // The kind the factory settles on when asked for the library-backed one afresh.
  static int32_t KindChosen()
  {
    // Asking for the kind that already exists returns the old instance, so switching to the
    // generic kind first forces a real choice below.
    CreateBufferToolsInstance(BUFFERTOOLS_GENERIC, false);
    // Bindings made under an earlier library state must go, or the factory would judge versions
    // that the caller has since changed.
    ResetIppBindingsForTest();
    BufferTools* tools = CreateBufferToolsInstance(BUFFERTOOLS_IPP, false);
    // No kind is numbered -1, so a null instance fails the caller's comparison instead of
    // crashing.
    return tools == nullptr ? -1 : tools->TypeId();
  }
};

TEST_F(BufferToolsFactoryTest, InstanceIsKeptAndReplacedByKind)
{
  CreateBufferToolsInstance(BUFFERTOOLS_GENERIC, false);
  BufferTools* first = CreateBufferToolsInstance(BUFFERTOOLS_IPP, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->TypeId(), BUFFERTOOLS_IPP);
  // Kinds run from 0 to 2; 3 means "whatever exists" and creates no replacement here.
  EXPECT_EQ(GetBufferToolsInstance(3, false), first);
  EXPECT_EQ(CreateBufferToolsInstance(-1, false), first) << "out of range keeps the instance";
  EXPECT_EQ(CreateBufferToolsInstance(2, false), first) << "same kind keeps the instance";

  BufferTools* generic = CreateBufferToolsInstance(0, false);
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->TypeId(), BUFFERTOOLS_GENERIC);
  EXPECT_EQ(CreateBufferToolsInstance(3, true), generic) << "type 3 keeps whatever exists";
  BufferTools* packed = CreateBufferToolsInstance(1, false);
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(packed->TypeId(), BUFFERTOOLS_MMX);
}

// Which kind the factory settles on for each state of the library and the processor. The
// downgrades are silent: no case shows a message box.
TEST_F(BufferToolsFactoryTest, DowngradeRules)
{
  struct Case
  {
    const char* what;
    // With -1 the loop skips the library setup, so major, minor and present have no effect in that
    // row.
    int32_t domain; // -1: none changed
    int32_t major;
    int32_t minor;
    bool present;
    // -1 keeps the real processor's answer, 0 hides MMX.
    int32_t mmx;
    int32_t expected;
  };
  // Image processing, computer vision and signal processing each need at least 6.1, while the JPEG
  // and colour rows still give the library kind. Image processing at 6.0 falls to the packed kind,
  // and with MMX also hidden it falls on to the generic one. Hiding MMX alone changes nothing
  // while the library qualifies.
  const Case cases[] = {
      {"every domain at 6.1", -1, 6, 1, true, -1, BUFFERTOOLS_IPP},
      {"image processing at 7.0", IPP_TEST_DOMAIN_IPPI, 7, 0, true, -1, BUFFERTOOLS_IPP},
      {"image processing at 6.0", IPP_TEST_DOMAIN_IPPI, 6, 0, true, -1, BUFFERTOOLS_MMX},
      {"image processing at 5.3", IPP_TEST_DOMAIN_IPPI, 5, 3, true, -1, BUFFERTOOLS_MMX},
      {"computer vision at 6.0", IPP_TEST_DOMAIN_IPPCV, 6, 0, true, -1, BUFFERTOOLS_MMX},
      {"signal processing at 6.0", IPP_TEST_DOMAIN_IPPS, 6, 0, true, -1, BUFFERTOOLS_MMX},
      {"image processing missing", IPP_TEST_DOMAIN_IPPI, 6, 1, false, -1, BUFFERTOOLS_MMX},
      {"JPEG domain missing", IPP_TEST_DOMAIN_IPPJ, 6, 1, false, -1, BUFFERTOOLS_IPP},
      {"colour domain at 6.0, old one missing", IPP_TEST_DOMAIN_IPPCC, 6, 0, false, -1,
       BUFFERTOOLS_IPP},
      {"image processing at 6.0, no MMX", IPP_TEST_DOMAIN_IPPI, 6, 0, true, 0, BUFFERTOOLS_GENERIC},
      {"every domain at 6.1, no MMX", -1, 6, 1, true, 0, BUFFERTOOLS_IPP},
  };
  int32_t boxes = 0;
  // The handler captures a local counter by reference, so the previous one must be put back before
  // this function returns. The loop uses EXPECT rather than ASSERT, so a failed row still reaches
  // that line.
  const win32::MessageBoxHandler previous =
      win32::SetMessageBoxHandler([&boxes](const std::string&, const std::string&, uint32_t) {
        ++boxes;
        return win32::IDOK;
      });
  for (const Case& c : cases) {
    // Clears the previous row's domain and processor changes, so each row differs from the default
    // state only by its own values.
    Restore();
    if (c.domain >= 0) {
      ippTestSetVersion(c.domain, c.major, c.minor);
      ippTestSetDomainPresent(c.domain, c.present ? 1 : 0);
    }
    // Has to follow Restore, which would wipe this override.
    SetProcessorFeaturesForTest(c.mmx, -1);
    EXPECT_EQ(KindChosen(), c.expected) << c.what;
  }
  win32::SetMessageBoxHandler(previous);
  EXPECT_EQ(boxes, 0);
}

TEST_F(BufferToolsFactoryTest, KindsAndIdentity)
{
  // NewBufferToolsByType hands ownership to the caller, hence the unique_ptr; the shared instance
  // above is held as a plain pointer.
  std::unique_ptr<BufferTools> generic(NewBufferToolsByType(0, false));
  ASSERT_NE(generic, nullptr);
  EXPECT_STREQ(generic->Description(), "Generic C BufferTools library 0.1");
  EXPECT_STREQ(generic->ShortName(), "Generic C");
  EXPECT_STREQ(generic->Linkage(), "Static Lib");
  EXPECT_TRUE(generic->IsAvailable());

  std::unique_ptr<BufferTools> packed(NewBufferToolsByType(1, false));
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(packed->TypeId(), 1);
  EXPECT_STREQ(packed->ShortName(), "MMX");
  EXPECT_STREQ(packed->Linkage(), "Static lib");
  // The object already exists when the features change, so the differing texts show that
  // Description looks at the processor on each call.
  SetProcessorFeaturesForTest(1, 1);
  EXPECT_STREQ(packed->Description(), "MMX (with SSE extension) BufferTools library 0.1");
  SetProcessorFeaturesForTest(1, 0);
  EXPECT_STREQ(packed->Description(), "MMX BufferTools library 0.1") << "rebuilt on every call";
  SetProcessorFeaturesForTest(0, 0);
  // Here an unavailable kind gives null; the downgrade to another kind belongs to
  // CreateBufferToolsInstance.
  EXPECT_EQ(NewBufferToolsByType(1, false), nullptr) << "no MMX, no packed kind";
  SetProcessorFeaturesForTest(-1, -1);

  std::unique_ptr<BufferTools> library(NewBufferToolsByType(2, true));
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->TypeId(), 2);
  EXPECT_STREQ(library->ShortName(), "IPP");
  EXPECT_STREQ(library->Linkage(), "Static Lib");
  const std::string one = " 6.1 build 137.20 Apr 17 2009 6.1.137.809";
  EXPECT_EQ(std::string(library->Description()),
            "ippi" + one + ", ippj" + one + ", ippcv" + one + ", ippcc" + one + ", ipps" + one);

  // Out-of-range kinds give null here, whereas CreateBufferToolsInstance keeps its current
  // instance for -1.
  EXPECT_EQ(NewBufferToolsByType(7, false), nullptr);
  EXPECT_EQ(NewBufferToolsByType(-1, false), nullptr);
}

// A missing optional domain is left out of the description; the text is built once.
TEST_F(BufferToolsFactoryTest, LibraryDescriptionSkipsMissingDomains)
{
  ippTestSetDomainPresent(IPP_TEST_DOMAIN_IPPJ, 0);
  ippTestSetDomainPresent(IPP_TEST_DOMAIN_IPPS, 0);
  ResetIppBindingsForTest();
  // Constructed directly, so the factory's version checks cannot swap in another kind while signal
  // processing is missing.
  BufferToolsIPP library(false);
  const std::string one = " 6.1 build 137.20 Apr 17 2009 6.1.137.809";
  const std::string expected = "ippi" + one + ", ippcv" + one + ", ippcc" + one;
  EXPECT_EQ(std::string(library.Description()), expected);
  // All five domains return, but the description is deliberately not reset: a rebuild would now
  // list ippj and ipps too, so the unchanged text proves it was kept. Calling Restore here would
  // defeat the check.
  ippTestReset();
  ResetIppBindingsForTest();
  EXPECT_EQ(std::string(library.Description()), expected) << "kept after its first build";
}

TEST_F(BufferToolsFactoryTest, BindingVersionCheckAndText)
{
  IppLibraryVersion record{6, 1, 137, 809, {'p', 'x', ' ', ' '}, "name", "ver", "date"};
  struct Case
  {
    int32_t major;
    int32_t minor;
    bool atLeast61;
  };
  // The major number decides first: 7.0 passes although its minor 0 is below 1, and 5.3 fails
  // although its minor 3 is above it.
  for (const Case& c : {Case{6, 1, true}, Case{6, 2, true}, Case{7, 0, true}, Case{6, 0, false},
                        Case{5, 3, false}}) {
    record.major = c.major;
    record.minor = c.minor;
    IppVersion version;
    version.Set(&record);
    EXPECT_EQ(version.IppVersionAtLeast(6, 1), c.atLeast61) << c.major << "." << c.minor;
  }
  // A version never given a record fails the minimum check and yields an empty text.
  IppVersion none;
  EXPECT_FALSE(none.IppVersionAtLeast(6, 1));
  EXPECT_EQ(none.IppVersionText(), "");
  // The loop left the record at 5.3, so 6.1 is put back before the text is compared.
  record.major = 6;
  record.minor = 1;
  IppVersion version;
  version.Set(&record);
  EXPECT_EQ(version.IppVersionText(), "name ver date 6.1.137.809");

  API_IPPI* first = API_Singleton<API_IPPI>::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(API_Singleton<API_IPPI>::Instance(), first);
  // The bound pointer is the very function linked into the program, which agrees with the "Static
  // Lib" name.
  EXPECT_EQ(first->ippiCopy_8u_C1R, &ippiCopy_8u_C1R);
  EXPECT_EQ(first->Name(), "Static Lib");
}

TEST_F(BufferToolsFactoryTest, ProcessorFeaturesAreStable)
{
  const bool mmx = IsMmxPresent();
  EXPECT_EQ(IsMmxPresent(), mmx);
  EXPECT_TRUE(mmx) << "every x86-64 processor has MMX";
  const bool sse = IsSseIntegerPresent();
  EXPECT_EQ(IsSseIntegerPresent(), sse);
  EXPECT_TRUE(sse) << "every x86-64 processor has SSE";
  // The override wins even after the real answer has been read, and SSE can be hidden while MMX
  // stays on.
  SetProcessorFeaturesForTest(1, 0);
  EXPECT_FALSE(IsSseIntegerPresent());
}

} // namespace
