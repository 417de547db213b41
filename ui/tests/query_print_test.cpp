// DevQueryPrintEx: a job against the paper loaded in the printer (by default the model's
// second form, "Roll Paper 100(mm)x100(mm)", 100 × 100 mm, with property flags 7), and the
// message that refuses it.
#include <gtest/gtest.h>

#include "keloui_fixture.h"
#include "model/installed_paper.h"

namespace kelo::testing {
namespace {

// The fields FormJob marks as set, so a job names its form by code and by name.
constexpr DWORD kPaperFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
const std::u16string kTooBig = u"Form size is too big for the plotter";
const std::u16string kNotLoaded = u"Form not loaded in the plotter";

class QueryPrintTest : public KelouiTest {
 protected:
  void SetUp() override {
    KelouiTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Install());
    query_ = Export<PFN_DevQueryPrintEx>("DevQueryPrintEx");
    ASSERT_NE(query_, nullptr);
  }

  // Unlike the context test's version, this also sets right and bottom to the full width and
  // length, so the loaded paper has no margins.
  void LoadedPaperSet(std::u16string name, LONG width, LONG length) const {
    InstalledPaper paper{};
    name.copy(paper.name, 31);
    paper.width = width;
    paper.length = length;
    paper.right = width;
    paper.bottom = length;
    PrinterValueSet(u"InstalledForm", REG_BINARY, &paper, sizeof paper);
  }

  void PropertyFlagsSet(DWORD flags) const { PrinterValueSet(u"PtrPropData", REG_BINARY, &flags, sizeof flags); }

  struct Answer {
    BOOL canPrint;
    std::u16string message;
    DWORD needed;
  };

  // Clears the settings files so each question merges from the defaults, and fills the buffer with
  // '#' plus one sentinel unit past its end. cchNeeded is seeded with 77, so a 0 shows that keloui
  // wrote it.
  Answer Ask(DocumentSettings* job, DWORD bufferUnits = 256) {
    SettingsFilesClear();
    std::vector<WCHAR> buffer(bufferUnits + 1, u'#');
    DEVQUERYPRINT_INFO info{sizeof info, 1, printer_, job != nullptr ? &job->dmPublic : nullptr, buffer.data(), bufferUnits, 77};
    const BOOL canPrint = query_(&info);
    EXPECT_EQ(buffer[bufferUnits], u'#') << "written past the buffer";
    return {canPrint, Text(buffer.data(), bufferUnits), info.cchNeeded};
  }

  static DocumentSettings FormJob(short code, std::u16string name) { return JobRecord(kPaperFields, code, 0, 0, std::move(name)); }

  PFN_DevQueryPrintEx query_ = nullptr;
};

TEST_F(QueryPrintTest, AJobOnTheLoadedPapersNamePrintsWhateverItsSize) {
  // A job naming the loaded form prints even though the stored 60 × 40 mm size could not hold that
  // form and the flags are 0.
  ASSERT_NO_FATAL_FAILURE(LoadedPaperSet(u"Roll Paper 100(mm)x100(mm)", 60000, 40000));
  ASSERT_NO_FATAL_FAILURE(PropertyFlagsSet(0));
  DocumentSettings job = FormJob(0x4001, u"Roll Paper 100(mm)x100(mm)");
  const Answer answer = Ask(&job);
  EXPECT_TRUE(answer.canPrint);
  EXPECT_EQ(answer.needed, 0u);
  EXPECT_EQ(answer.message, std::u16string(256, u'#'));  // nothing written
}

TEST_F(QueryPrintTest, JobsThatFitTheLoadedPaperPrint) {
  struct Case {
    const char* what;
    DWORD flags;
    LONG loadedWidth, loadedLength;
    DocumentSettings job;
  };
  // The 80 × 50 mm form fits 100 × 100 mm directly, and fits 50 wide by 100 long only when turned.
  // A loaded length of 0 holds a 150 mm form. Custom paper of 1000 × 1000 tenths equals the loaded
  // 100000 × 100000.
  const Case cases[] = {
      {"smaller form, flags 7", 7, 100000, 100000, FormJob(0x4003, u"Roll Paper 80(mm)x50(mm)")},
      {"turned form, flags 7", 7, 50000, 100000, FormJob(0x4003, u"Roll Paper 80(mm)x50(mm)")},
      {"longer form on roll paper, flags 0", 0, 100000, 0, FormJob(0x4000, u"Roll Paper 100(mm)x150(mm)")},
      {"custom paper of the loaded size, flags 5", 5, 100000, 100000,
       JobRecord(DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_USER, 1000, 1000, u"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(LoadedPaperSet(u"Loaded", c.loadedWidth, c.loadedLength));
    ASSERT_NO_FATAL_FAILURE(PropertyFlagsSet(c.flags));
    DocumentSettings job = c.job;
    const Answer answer = Ask(&job);
    EXPECT_TRUE(answer.canPrint);
    EXPECT_EQ(answer.needed, 0u);
  }
}

TEST_F(QueryPrintTest, JobsThatDoNotFitAreRefusedWithTheirFormsName) {
  struct Case {
    const char* what;
    DWORD flags;
    DocumentSettings job;
    std::u16string message;
  };
  // The refusal names the job's form in angle brackets. Custom paper has no name, so its brackets
  // are empty.
  const Case cases[] = {
      {"bigger in both orientations, flags 7", 7, FormJob(0x4000, u"Roll Paper 100(mm)x150(mm)"),
       u"<Roll Paper 100(mm)x150(mm)> " + kTooBig},
      {"another form, flag bit 1 cleared", 5, FormJob(0x4003, u"Roll Paper 80(mm)x50(mm)"), u"<Roll Paper 80(mm)x50(mm)> " + kNotLoaded},
      {"a custom paper of another size, flag bit 1 cleared", 5,
       JobRecord(DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_USER, 900, 1000, u""), u"<> " + kNotLoaded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(PropertyFlagsSet(c.flags));
    DocumentSettings job = c.job;
    const Answer answer = Ask(&job);
    EXPECT_FALSE(answer.canPrint);
    EXPECT_EQ(answer.message, c.message);
    // needed is the message length plus its terminator.
    EXPECT_EQ(answer.needed, c.message.size() + 1);
  }
}

TEST_F(QueryPrintTest, ARejectedPaperRequestMeansTheFormIsNotLoaded) {
  // A form name no list holds and a size no form has: the merge makes a custom paper and
  // drops the name, even with flags 7 and a paper that would hold it.
  DocumentSettings job = JobRecord(DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 900, 1000, u"Nowhere");
  const Answer answer = Ask(&job);
  EXPECT_FALSE(answer.canPrint);
  EXPECT_EQ(answer.message, u"<> " + kNotLoaded);
}

TEST_F(QueryPrintTest, WithoutSettingsTheDataIsInvalid) {
  // Without settings the message is the invalid-data text, 41 units plus the terminator.
  const Answer answer = Ask(nullptr);
  EXPECT_FALSE(answer.canPrint);
  EXPECT_EQ(answer.message, u"Invalid data passed to the plotter driver");
  EXPECT_EQ(answer.needed, 42u);
}

TEST_F(QueryPrintTest, APrinterWithoutItsModelCannotBeAsked) {
  // Without the model file the answer is the memory message: 26 units plus the terminator makes
  // 27.
  std::filesystem::remove(HostPath(std::string(kDriverFolder) + "\\rzt300.dat"));
  DocumentSettings job = FormJob(0x4001, u"Roll Paper 100(mm)x100(mm)");
  const Answer answer = Ask(&job);
  EXPECT_FALSE(answer.canPrint);
  EXPECT_EQ(answer.message, u"Failed to allocate memory.");
  EXPECT_EQ(answer.needed, 27u);
}

TEST_F(QueryPrintTest, ASmallBufferIsCutAndEndedButTheWholeLengthIsReported) {
  DocumentSettings job = FormJob(0x4000, u"Roll Paper 100(mm)x150(mm)");
  const std::u16string whole = u"<Roll Paper 100(mm)x150(mm)> " + kTooBig;
  // Ten units hold nine characters and the terminator. The reported need is still 29 + 36 + 1 =
  // 66.
  const Answer answer = Ask(&job, 10);
  EXPECT_FALSE(answer.canPrint);
  EXPECT_EQ(answer.message, u"<Roll Pap");
  EXPECT_EQ(answer.needed, whole.size() + 1);

  SettingsFilesClear();
  // With no buffer and a size of zero, keloui still answers FALSE and reports the full need.
  DEVQUERYPRINT_INFO countOnly{sizeof countOnly, 1, printer_, &job.dmPublic, nullptr, 0, 0};
  EXPECT_FALSE(query_(&countOnly));
  EXPECT_EQ(countOnly.cchNeeded, whole.size() + 1);
}

}  // namespace
}  // namespace kelo::testing
