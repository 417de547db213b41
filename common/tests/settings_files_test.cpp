// The two settings files: their bytes as written, what a load takes from them, short and
// missing files, files that cannot be opened, and the notes a logging component receives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelo_test_support.h"
#include "settings/settings_files.h"
#include "settings_bytes.h"

namespace {

using namespace kelo::testing;

constexpr size_t kPublicFileSize = 66;

class SettingsFilesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Both settings files live in this folder, and a save reports 1 without it (see
    // WithoutTheFolderNothingIsWrittenAndSaveReportsIt), so every other test needs it to exist
    // first.
    ASSERT_TRUE(CreateDirectoryA("c:\\temp", NULL));
  }

  std::string ExtPath() const { return HostPath("c:\\temp\\kelocfgv1.g"); }
  std::string PublicPath() const { return HostPath("c:\\temp\\kelocfgv2.g"); }

  // The temporary stream is destroyed at the end of the statement, which closes it and flushes the
  // bytes before the code under test opens the file. Opening it this way also truncates any
  // earlier content.
  static void FileWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> FileRead(const std::string& path) {
    const std::string text = ReadHostFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
  }

  // The Bytes buffer must outlive every use of the returned pointer, because the code under test
  // reads and writes the test's own bytes through it.
  static DocumentSettings* AsRecord(Bytes& bytes) { return reinterpret_cast<DocumentSettings*>(bytes.data()); }
};

// A record whose every byte of the driver's block and every public field the files carry
// differs from the others.
Bytes DistinctRecord() {
  // The bytes of the block are i * 13 + 5, taken modulo 256 by the cast: 5, 18, 31 and so on. Any
  // 256 consecutive bytes therefore all differ, so a shifted or swapped copy would show.
  Bytes record = RecordWithFields(0x02013D1F);
  for (size_t i = 0; i < kExtSize; ++i) record.data()[kExtAt + i] = static_cast<uint8_t>(i * 13 + 5);
  // Each public field gets its own value, so a field read from the wrong slot of the second file
  // fails the comparison. Quality is -3 so that the sign must survive the round trip.
  record.Set16(kOrientationAt, 2).Set16(kScaleAt, 75).Set16(kPaperSizeAt, 0x4002).Set16(kPaperLengthAt, 500);
  record.Set16(kPaperWidthAt, 800).Set16(kCopiesAt, 12).Set16(kPrintQualityAt, -3);
  return record;
}

// The second file as the format lays it out.
std::vector<uint8_t> PublicFile(int orientation, int scale, int paperSize, int length, int width, int copies, int quality) {
  Bytes file(kPublicFileSize);
  // The first u16 is always 1, and length comes before width. This is not the order the record
  // keeps them in.
  file.Set16(0, 1).Set16(2, orientation).Set16(4, scale).Set16(6, paperSize).Set16(8, length).Set16(10, width);
  file.Set16(12, copies).Set16(14, quality);
  return file.vector();
}

TEST_F(SettingsFilesTest, SaveWritesTheDriversBlockAndSevenPublicFields) {
  Bytes record = DistinctRecord();
  EXPECT_EQ(SaveSettingsFiles(AsRecord(record)), 0);
  // The first file holds exactly the block's bytes, with no header and no padding.
  EXPECT_EQ(FileRead(ExtPath()), record.Slice(kExtAt, kExtSize));
  EXPECT_EQ(FileRead(PublicPath()), PublicFile(2, 75, 0x4002, 500, 800, 12, -3));

  // A later save empties and rewrites both.
  record.Set16(kOrientationAt, 1).Set32(kCutModeAt, 2);
  // Both files compare equal in length as well as content, so the second save replaces each file
  // rather than appending to it. The changed orientation and cut mode show up in the second file
  // and the first file respectively.
  EXPECT_EQ(SaveSettingsFiles(AsRecord(record)), 0);
  EXPECT_EQ(FileRead(ExtPath()), record.Slice(kExtAt, kExtSize));
  EXPECT_EQ(FileRead(PublicPath()), PublicFile(1, 75, 0x4002, 500, 800, 12, -3));
}

TEST_F(SettingsFilesTest, LoadTakesTheBlockAndSixFieldsButNeverCopiesOrFields) {
  Bytes saved = DistinctRecord();
  ASSERT_EQ(SaveSettingsFiles(AsRecord(saved)), 0);

  // Only the orientation bit is set, and copies and form name hold values that are absent from the
  // files, so that any field the load should not touch would reveal a change.
  Bytes record = RecordWithFields(kOrientationBit);
  record.Set16(kCopiesAt, 3).SetText(kFormNameAt, u"Kept");
  // The expected record is the target with the saved block and six saved fields put in. The fields
  // word, copies (3) and the form name stay as they were.
  Bytes expected = record;
  std::memcpy(expected.data() + kExtAt, saved.data() + kExtAt, kExtSize);
  expected.Set16(kOrientationAt, 2).Set16(kScaleAt, 75).Set16(kPaperSizeAt, 0x4002).Set16(kPaperLengthAt, 500);
  expected.Set16(kPaperWidthAt, 800).Set16(kPrintQualityAt, -3);

  EXPECT_EQ(LoadSettingsFiles(AsRecord(record)), 0);
  EXPECT_EQ(record.vector(), expected.vector());
}

TEST_F(SettingsFilesTest, TheExtensionsHooksAlsoTakeCopies) {
  FileWrite(ExtPath(), std::vector<uint8_t>(kExtSize, 0));
  FileWrite(PublicPath(), PublicFile(1, 100, 0x4001, 1000, 1000, 7, -4));
  Bytes record = RecordWithFields(0);
  record.Set16(kCopiesAt, 3);
  // The first member turns on taking copies from the second file, and the callback and its context
  // stay null. The load behaves the same otherwise.
  const SettingsFileHooks hooks = {TRUE, nullptr, nullptr};
  EXPECT_EQ(LoadSettingsFiles(AsRecord(record), &hooks), 0);
  EXPECT_EQ(record.I16(kCopiesAt), 7);
}

TEST_F(SettingsFilesTest, AShortFirstFileCountsAsReadWithZerosBehindItsEnd) {
  // Byte i holds i + 1, so each byte that lands in the record shows where in the file it came
  // from.
  std::vector<uint8_t> head(100);
  for (size_t i = 0; i < head.size(); ++i) head[i] = static_cast<uint8_t>(i + 1);
  FileWrite(ExtPath(), head);
  FileWrite(PublicPath(), PublicFile(2, 100, 0x4001, 1000, 1000, 1, -4));
  Bytes record = DistinctRecord();
  EXPECT_EQ(LoadSettingsFiles(AsRecord(record)), 0);

  // CutPos .. ScaleMode and the colour balances come from the file, all behind byte 100 is 0.
  EXPECT_EQ(record.Slice(kExtAt, 100), head);
  // Bytes 100 onward of the block are zero, not the record's earlier pattern, so a short read
  // clears whatever the file does not cover.
  EXPECT_EQ(record.Slice(kExtAt + 100, kExtSize - 100), std::vector<uint8_t>(kExtSize - 100, 0));
  // Little-endian bytes 1..4 give 0x04030201, so CutPos sits at offset 0 of the block. Likewise
  // 0x34333231 places ScaleMode at offset 48, and contrast, mono and quality index sit at 68, 72
  // and 76.
  EXPECT_EQ(record.U32(kCutPosAt), 0x04030201u);
  EXPECT_EQ(record.U32(kScaleModeAt), 0x34333231u);
  EXPECT_EQ(record.U32(kContrastAt), 0x48474645u);
  EXPECT_EQ(record.U32(kMonoAt), 0x4C4B4A49u);
  EXPECT_EQ(record.U32(kQualityIdxAt), 0x504F4E4Du);
  EXPECT_EQ(record.I16(kOrientationAt), 2);
}

TEST_F(SettingsFilesTest, OnlyTheFirstFileLeavesTheSixPublicFieldsZero) {
  FileWrite(ExtPath(), std::vector<uint8_t>(kExtSize, 0x11));
  Bytes record = DistinctRecord();
  EXPECT_EQ(LoadSettingsFiles(AsRecord(record)), 0);
  // With no second file the load zeroes these six fields rather than keeping the record's values,
  // while copies keeps 12.
  for (size_t at : {kOrientationAt, kPaperSizeAt, kPaperLengthAt, kPaperWidthAt, kPrintQualityAt, kScaleAt}) {
    EXPECT_EQ(record.U16(at), 0u) << "offset " << at;
  }
  EXPECT_EQ(record.I16(kCopiesAt), 12);
  EXPECT_EQ(record.U32(kCutPosAt), 0x11111111u);
  // A load that only reads never creates the missing second file.
  EXPECT_FALSE(std::filesystem::exists(PublicPath()));
}

TEST_F(SettingsFilesTest, WithoutTheFirstFileLoadSavesTheRecordAndLeavesItAsItWas) {
  // The existing second file is replaced by one built from the record, because the load falls back
  // to a full save.
  FileWrite(PublicPath(), PublicFile(2, 50, 0x4003, 1, 2, 3, -1));  // stale: rewritten
  Bytes record = DistinctRecord();
  const Bytes before = record;
  // -1 marks the missing first file. The record itself is left untouched, and both files are then
  // rewritten from it.
  EXPECT_EQ(LoadSettingsFiles(AsRecord(record)), -1);
  EXPECT_EQ(record.vector(), before.vector());
  EXPECT_EQ(FileRead(ExtPath()), record.Slice(kExtAt, kExtSize));
  EXPECT_EQ(FileRead(PublicPath()), PublicFile(2, 75, 0x4002, 500, 800, 12, -3));
}

TEST_F(SettingsFilesTest, AFirstFileThatCannotBeOpenedForWritingCountsAsMissing) {
  const std::vector<uint8_t> old(kExtSize, 0x22);
  FileWrite(ExtPath(), old);
  // Removing every write bit leaves the file readable, yet the load still treats it as missing.
  // The first file is therefore opened in a mode that needs write access.
  std::filesystem::permissions(ExtPath(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  Bytes record = DistinctRecord();
  const Bytes before = record;
  EXPECT_EQ(LoadSettingsFiles(AsRecord(record)), -1);
  EXPECT_EQ(record.vector(), before.vector());
  // The rewrite cannot touch the first file; the second one is written.
  EXPECT_EQ(FileRead(ExtPath()), old);
  EXPECT_EQ(FileRead(PublicPath()), PublicFile(2, 75, 0x4002, 500, 800, 12, -3));
}

TEST_F(SettingsFilesTest, WithoutTheFolderNothingIsWrittenAndSaveReportsIt) {
  std::filesystem::remove_all(HostPath("c:\\temp"));
  Bytes record = DistinctRecord();
  const Bytes before = record;
  // Save reports 1, and the following load returns -1 without changing the record. Neither call
  // recreates the folder.
  EXPECT_EQ(SaveSettingsFiles(AsRecord(record)), 1);
  EXPECT_EQ(LoadSettingsFiles(AsRecord(record)), -1);
  EXPECT_EQ(record.vector(), before.vector());
  EXPECT_FALSE(std::filesystem::exists(HostPath("c:\\temp")));
}

TEST_F(SettingsFilesTest, ASecondFileThatCannotBeWrittenOnlyChangesTheResult) {
  FileWrite(PublicPath(), PublicFile(1, 1, 1, 1, 1, 1, 1));
  // The second file is made read-only so that only its write fails.
  std::filesystem::permissions(PublicPath(), std::filesystem::perms::owner_read);
  Bytes record = DistinctRecord();
  // The failed second write turns the result into 1, but the first file was still written from the
  // record.
  EXPECT_EQ(SaveSettingsFiles(AsRecord(record)), 1);
  EXPECT_EQ(FileRead(ExtPath()), record.Slice(kExtAt, kExtSize));
}

// --- Notes for a component that logs ---------------------------------------------------------

struct Noted {
  SettingsFileEvent event;
  // 1 or 2 names the file a note is about, and 0 marks the summary notes that end a load or a
  // save.
  int file;
  // TRUE for every note produced while saving, including the rewrite that a failed load triggers.
  BOOL writing;
  // For reads and writes, the number of whole items transferred (0 or 1). For failed opens, the
  // error code. The summary notes carry 0 here.
  int value;
  bool operator==(const Noted& other) const {
    return event == other.event && file == other.file && writing == other.writing && value == other.value;
  }
};

// Lets the test framework print mismatched notes readably when the vectors differ.
void PrintTo(const Noted& note, std::ostream* out) {
  *out << "{event " << note.event << ", file " << note.file << ", writing " << note.writing << ", value " << note.value << "}";
}

// Matches the callback slot of SettingsFileHooks. The context is the vector that the hooks' third
// member points at.
void NoteKeep(const SettingsFileNote* note, void* context) {
  static_cast<std::vector<Noted>*>(context)->push_back({note->event, note->file, note->writing, note->value});
}

TEST_F(SettingsFilesTest, HooksHearEveryReadWriteAndFailureInOrder) {
  std::vector<Noted> notes;
  // FALSE keeps copies out of the loads, so only the notes differ from a plain load.
  const SettingsFileHooks hooks = {FALSE, &NoteKeep, &notes};
  Bytes record = DistinctRecord();

  // No first file: the load fails, saves, and says how the save went.
  EXPECT_EQ(LoadSettingsFiles(AsRecord(record), &hooks), -1);
  // The failed open comes first, while still reading. Then both files are written, the save's
  // summary reports 0, and a final note marks file 1 as rewritten.
  const std::vector<Noted> rewrite = {{SETTINGS_FILE_OPEN_FAILED, 1, FALSE, ERROR_FILE_NOT_FOUND},
                                      {SETTINGS_FILE_WRITTEN, 1, TRUE, 1},
                                      {SETTINGS_FILE_WRITTEN, 2, TRUE, 1},
                                      {SETTINGS_FILES_SAVED, 0, TRUE, 0},
                                      {SETTINGS_FILE_REWRITTEN, 1, TRUE, 0}};
  EXPECT_EQ(notes, rewrite);

  // Both files now: two whole reads. A short second file: a read of no whole item.
  notes.clear();
  EXPECT_EQ(LoadSettingsFiles(AsRecord(record), &hooks), 0);
  // Ten bytes is less than the 66-byte item, so the read reports 0 whole items and the load still
  // returns 0.
  FileWrite(PublicPath(), std::vector<uint8_t>(10, 0));
  EXPECT_EQ(LoadSettingsFiles(AsRecord(record), &hooks), 0);
  std::filesystem::remove(PublicPath());
  // A missing second file is noted as a failed open but does not fail the load.
  EXPECT_EQ(LoadSettingsFiles(AsRecord(record), &hooks), 0);
  const std::vector<Noted> loads = {{SETTINGS_FILE_READ, 1, FALSE, 1},    {SETTINGS_FILE_READ, 2, FALSE, 1},
                                    {SETTINGS_FILES_LOADED, 0, FALSE, 0}, {SETTINGS_FILE_READ, 1, FALSE, 1},
                                    {SETTINGS_FILE_READ, 2, FALSE, 0},    {SETTINGS_FILES_LOADED, 0, FALSE, 0},
                                    {SETTINGS_FILE_READ, 1, FALSE, 1},    {SETTINGS_FILE_OPEN_FAILED, 2, FALSE, ERROR_FILE_NOT_FOUND},
                                    {SETTINGS_FILES_LOADED, 0, FALSE, 0}};
  EXPECT_EQ(notes, loads);
}

}  // namespace
