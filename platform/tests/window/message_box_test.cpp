// Message boxes and the file dialog: answered without a person, by default or as the
// scripted user says, and recorded.
#include <gtest/gtest.h>

#include <memory>

#include "scripted_user.h"
#include "window_thread.h"

namespace kelo::testing {
namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  // Reset both before and after each test, so queued answers, records and the showing mode never
  // carry over from one test to the next.
  void SetUp() override { KeloPlatformResetAnswers(); }
  void TearDown() override { KeloPlatformResetAnswers(); }

  KeloMessageBoxRecord Record(size_t index) {
    KeloMessageBoxRecord record{};
    // Fails the test if no box was recorded at that index; the record is then left zeroed.
    EXPECT_TRUE(KeloPlatformMessageBoxAt(index, &record));
    return record;
  }
};

TEST_F(MessageBoxTest, WithoutAScriptABoxAnswersItsDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  };
  // Each default follows the MB_DEFBUTTONn bit. With none set it is the first button, so
  // MB_RETRYCANCEL answers IDRETRY, while MB_YESNOCANCEL | MB_DEFBUTTON3 answers IDCANCEL.
  const Case cases[] = {{MB_OK, IDOK},
                        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                        {MB_YESNO, IDYES},
                        {MB_YESNO | MB_DEFBUTTON2, IDNO},
                        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                        {MB_RETRYCANCEL, IDRETRY}};
  for (const auto& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "text", "RZ-T300", c.type), c.answer) << c.type;
  // Unscripted boxes are recorded too, one for each call.
  EXPECT_EQ(KeloPlatformMessageBoxCount(), std::size(cases));
}

TEST_F(MessageBoxTest, QueuedAnswersAreTakenInOrderAndEveryBoxIsRecorded) {
  ScriptedUser user;
  // Queued answers are taken first in, first out: the first box gets IDNO and the second IDCANCEL.
  user.AnswerNextMessageBox(IDNO);
  user.AnswerNextMessageBox(IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "Invalid Scale Value", "RZ-T300", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Second", nullptr, MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(KeloPlatformMessageBoxCount(), 2u);
  const auto first = Record(0);
  EXPECT_EQ(std::u16string(first.text), u"Invalid Scale Value");
  EXPECT_EQ(std::u16string(first.title), u"RZ-T300");
  EXPECT_EQ(first.type, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
  EXPECT_EQ(first.answer, IDNO);
  EXPECT_EQ(std::u16string(Record(1).title), u"Error");  // Windows' caption for a box without one
}

TEST_F(MessageBoxTest, AShownBoxWaitsForTheScriptedUsersClick) {
  KeloPlatformShowMessageBoxes(TRUE);
  // A shown box blocks until it is clicked, so it runs on its own thread while the scripted user
  // finds it by title.
  WindowThread ui([] { return static_cast<INT_PTR>(MessageBoxW(nullptr, u"Delete the form?", u"RZ-T300", MB_YESNO)); });
  ScriptedUser user;
  HWND box = user.WaitForWindow(u"RZ-T300");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(user.FindByText(box, u"Delete the form?"), nullptr);
  // The button text keeps its mnemonic ampersand.
  user.Click(user.FindByText(box, u"&No"));
  EXPECT_EQ(ui.Wait(), IDNO);
  EXPECT_EQ(Record(0).answer, IDNO);
}

TEST_F(MessageBoxTest, FileDialogCancelsWithoutAnAnswerAndTakesAQueuedPath) {
  char file[MAX_PATH] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "ICC profiles\0*.icc;*.icm\0All files\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = "Profile";
  ofn.Flags = OFN_FILEMUSTEXIST;
  // With no queued path the dialog acts as if cancelled: FALSE with extended error 0.
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  ScriptedUser().AnswerNextFileDialog(u"c:\\temp\\paper.icc");
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_STREQ(file, "c:\\temp\\paper.icc");
  // In "c:\temp\paper.icc", "paper.icc" starts at index 8 and "icc" at index 14.
  EXPECT_EQ(ofn.nFileOffset, 8);
  EXPECT_EQ(ofn.nFileExtension, 14);
  ASSERT_EQ(KeloPlatformFileDialogCount(), 2u);
  KeloFileDialogRecord record{};
  KeloPlatformFileDialogAt(0, &record);
  EXPECT_FALSE(record.accepted);
  EXPECT_EQ(record.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST));
  // The recorded filter shows each zero separator as '|', and the closing double zero is dropped.
  EXPECT_EQ(std::u16string(record.filter), u"ICC profiles|*.icc;*.icm|All files|*.*");
  char small[4] = {};
  ofn.lpstrFile = small;
  ofn.nMaxFile = 4;
  ScriptedUser().AnswerNextFileDialog(u"c:\\temp\\paper.icc");
  // The 17-character path does not fit a 4-character buffer, so the call fails with
  // FNERR_BUFFERTOOSMALL.
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
}

}  // namespace
}  // namespace kelo::testing
